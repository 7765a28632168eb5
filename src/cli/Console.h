// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdio>

class QCommandLineParser;

namespace cli {

// Writes `text` to `stream` in the local encoding, at once.
void print(FILE *stream, const QString &text);
// Names the problem, shows the usage and ends the process with status 2.
[[noreturn]] void usageError(const QCommandLineParser &parser, const QString &problem);

} // namespace cli
