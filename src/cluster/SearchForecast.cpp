// SPDX-License-Identifier: GPL-3.0-or-later
#include "SearchForecast.h"

#include <algorithm>
#include <cmath>

namespace {

// Seconds per k of an exact search, per squared sentence (10,000 sentences:
// 5 s a k in TF-IDF, 18 s in the topic space, with the two cores at work).
constexpr double kExactPerPair = 1e-7;
// Seconds per sentence and cluster of the k-means of a sampled search
// (100,000 sentences, k = 2 .. 50: 60 s in TF-IDF, 83 s in the topic space).
constexpr double kSampledPerRowAndCluster = 7e-7;
// Seconds per k and squared sampled sentence of scoring the sample.
constexpr double kScoredPerPair = 1e-9;

} // namespace

SearchForecast::SearchForecast(long long sentences, int sample, int fit)
    : rows(static_cast<double>(fit > 0 ? std::min(std::max(0LL, sentences),
                                                  static_cast<long long>(std::max(fit, sample)))
                                       : std::max(0LL, sentences)))
    , scored(static_cast<double>(std::max(0, sample)))
    , sampled(sample > 0 && sentences > sample)
{}

double SearchForecast::seconds(int largest_k) const
{
    const double ks = std::max(0, largest_k - 1);
    if (!sampled) {
        return ks * kExactPerPair * rows * rows;
    }
    // The sum of k over 2 .. largest_k.
    const double clusters = ks * (2.0 + largest_k) / 2;
    return clusters * kSampledPerRowAndCluster * rows + ks * kScoredPerPair * scored * scored;
}

std::chrono::seconds SearchForecast::of(int largest_k) const
{
    return std::chrono::seconds(std::llround(seconds(largest_k)));
}

bool SearchForecast::over(int largest_k, std::chrono::seconds budget) const
{
    return seconds(largest_k) > static_cast<double>(budget.count());
}

int SearchForecast::largest_within(std::chrono::seconds budget) const
{
    const double allowed = static_cast<double>(budget.count());
    // seconds() rises with k: the largest k within the budget by bisection.
    int low = 2;
    int high = 2;
    while (high < (1 << 30) / 2 && seconds(high * 2) <= allowed) {
        high *= 2;
    }
    high *= 2;
    while (high - low > 1) {
        const int middle = low + (high - low) / 2;
        (seconds(middle) <= allowed ? low : high) = middle;
    }
    return low;
}
