// SPDX-License-Identifier: GPL-3.0-or-later
#include "SearchProgressLine.h"

namespace cli {

// Feeds each report of the k search into the estimate first and then shows the text made from it,
// both with one clock reading.
SearchProgressLine::SearchProgressLine(bool terminal) : line(terminal)
{}

void SearchProgressLine::show(int k, int largest_k, int best_k, double best_score)
{
    const auto now = SearchEstimate::Clock::now();
    progress.reached(k, largest_k, best_k, best_score, now);
    line.show(QStringLiteral("trying ") + progress.text(now), now);
}

void SearchProgressLine::finish()
{
    line.finish();
}

} // namespace cli
