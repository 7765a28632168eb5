// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <chrono>
#include <optional>

namespace cli {

// A progress report on standard error that stays one line: on a terminal the
// line is rewritten in place; elsewhere (a log file, a pipe) the first report
// is written, then one at most every five seconds and the last one asked
// for, so that a run over thousands of documents logs a handful of lines.
class ProgressLine
{
public:
    using Clock = std::chrono::steady_clock;

    explicit ProgressLine(bool terminal);

    // `last`: the final report of its kind, always written.
    void show(const QString &text, Clock::time_point now, bool last = false);
    // Ends a line left open on a terminal.
    void finish();

private:
    const bool terminal;
    std::optional<Clock::time_point> lastPrinted;
    int shownWidth = 0;
};

} // namespace cli
