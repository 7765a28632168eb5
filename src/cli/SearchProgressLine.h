// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SearchProgress.h"

#include <optional>

namespace cli {

// The k search's progress on standard error: on a terminal one line that is
// rewritten in place; elsewhere (a log file, a pipe) a line at most every
// five seconds. Each tells k, the best k so far, the time since the search
// began and the estimated time left.
class SearchProgressLine
{
public:
    explicit SearchProgressLine(bool terminal);

    // The engine's report before each k (the search tries k = 2 .. largest_k).
    void show(int k, int largest_k, int best_k, double best_score);
    // Ends a line left open on a terminal.
    void finish();

private:
    const bool terminal;
    SearchProgress progress;
    std::optional<SearchEstimate::Clock::time_point> lastPrinted;
    int shownWidth = 0;
};

} // namespace cli
