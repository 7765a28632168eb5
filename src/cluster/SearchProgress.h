// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "KSearch.h"
#include "SearchEstimate.h"

#include <QString>

#include <optional>
#include <vector>

// Where a k search has got to, as the command line and the clustering tab
// tell it: "k = 5 of 30 (best so far k = 3, silhouette 0.214), 40 s elapsed,
// about 2 min left".
class SearchProgress
{
public:
    // The engine's report before each k of a search over k = 2 .. largest_k.
    void reached(int k, int largest_k, int best_k, double best_score,
                 SearchEstimate::Clock::time_point now);
    QString text(SearchEstimate::Clock::time_point now) const;
    // For the next search.
    void reset();

    // Why the search proposed `chosen` when its highest score lies at
    // another k (the knee of a rising curve, with Topics): "the knee of the
    // curve; the highest score was at k = 39 (0.110)". Empty when `chosen`
    // has the highest score.
    static QString choice_reason(const std::vector<numeric::KSearch::Point> &curve, int chosen);

    bool started() const { return estimate.has_value(); }
    int k() const { return current; }
    // 0 until a k has scored.
    int best_k() const { return bestK; }
    double best_score() const { return best; }

private:
    std::optional<SearchEstimate> estimate;
    int current = 0;
    int largest = 0;
    int bestK = 0;
    double best = 0;
};
