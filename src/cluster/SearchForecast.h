// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>

// A rough forecast, before any k is timed, of how long a k search of
// k = 2 .. largest_k will take, from the pace of this program on a two-core
// desktop; good to a factor of a few, which is enough to tell minutes from
// days. Up to the sample bound every k costs about the same, the square of
// the sentences (a table of all their distances); above it every k clusters
// all the sentences (up to the fit bound, at most that many), at a cost that
// grows with k, and scores a sample.
class SearchForecast
{
public:
    // How long a search may take before the user is asked to bound it.
    static constexpr std::chrono::hours kBudget{1};
    // How long a search may take before the command line will not start it
    // without a --max-k from the user.
    static constexpr std::chrono::hours kRefuseAbove{24};

    // `sample`: the bound above which a sample of that many is scored (0:
    // never); `fit`: the bound above which the k-means cluster a sample of
    // that many (0: never).
    SearchForecast(long long sentences, int sample, int fit);

    std::chrono::seconds of(int largest_k) const;
    bool over(int largest_k, std::chrono::seconds budget) const;
    // The largest k (at least 2) whose search the forecast keeps within
    // `budget`.
    int largest_within(std::chrono::seconds budget) const;

private:
    double seconds(int largest_k) const;

    const double rows;
    const double scored;
    const bool sampled;
};
