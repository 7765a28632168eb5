// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QLabel;
class QWidget;

// A section heading of a tab: a label in the default font, bold.
QLabel *boldLabel(const QString &text, QWidget *parent);
