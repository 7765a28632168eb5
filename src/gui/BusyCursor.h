// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>

// Shows the busy cursor while it lives: around requests that block the window.
class BusyCursor
{
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};
