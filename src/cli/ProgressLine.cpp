// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgressLine.h"

#include "Console.h"

namespace cli {

namespace {

// Prints progress on standard error, either rewriting one terminal line, whose width is remembered
// until finish() ends it, or appending whole lines at least this far apart, the first and the last
// excepted.
constexpr std::chrono::seconds kLogInterval(5);

} // namespace

ProgressLine::ProgressLine(bool onTerminal) : terminal(onTerminal)
{}

void ProgressLine::show(const QString &text, Clock::time_point now, bool last)
{
    if (terminal) {
        // Blanks wipe what a longer earlier line left behind.
        const int width = static_cast<int>(text.size());
        // After a report of 20 characters, one of 12 gets 8 blanks.
        print(stderr, QLatin1Char('\r') + text.leftJustified(std::max(width, shownWidth)));
        shownWidth = width;
        return;
    }
    if (last || !lastPrinted || now - *lastPrinted >= kLogInterval) {
        print(stderr, text + QLatin1Char('\n'));
        lastPrinted = now;
    }
}

void ProgressLine::finish()
{
    if (terminal && shownWidth > 0) {
        print(stderr, QStringLiteral("\n"));
        shownWidth = 0;
    }
}

} // namespace cli
