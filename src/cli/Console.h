// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdio>

class QCommandLineParser;
class QCoreApplication;

namespace cli {

// Writes `text` to `stream` in the local encoding, at once.
void print(FILE *stream, const QString &text);
// `text` with every control character written as an escape ("\x1B"): text
// from files and services must not steer the terminal it is shown on.
QString printable(const QString &text);
// Names the problem, shows the usage and ends the process with status 2.
[[noreturn]] void usageError(const QCommandLineParser &parser, const QString &problem);
// Adds --help and reads the command line: a wrong one ends the process with
// usageError, --help with the usage on standard output and status 0.
void parseOrExit(QCommandLineParser &parser, const QCoreApplication &app);

} // namespace cli
