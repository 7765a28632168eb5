// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ProgressLine.h"
#include "SearchProgress.h"

namespace cli {

// The k search's progress on standard error, one ProgressLine: each report
// tells k, the best k so far, the time since the search began and the
// estimated time left.
class SearchProgressLine
{
public:
    explicit SearchProgressLine(bool terminal);

    // The engine's report before each k (the search tries k = 2 .. largest_k).
    void show(int k, int largest_k, int best_k, double best_score);
    // Ends a line left open on a terminal.
    void finish();

private:
    ProgressLine line;
    SearchProgress progress;
};

} // namespace cli
