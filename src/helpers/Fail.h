// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <stdexcept>

// Ends the operation under way with `message`, the words a user reads: the
// engines' runs turn the exception into their failure signal, and anything
// else that catches it into a message box or a line on standard error.
[[noreturn]] inline void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}
