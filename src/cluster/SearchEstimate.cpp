// SPDX-License-Identifier: GPL-3.0-or-later
#include "SearchEstimate.h"

#include "DurationText.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>

// Times a k search by the gaps between successive calls of reached: a call closes the previous k
// and opens its own, so three timings take four calls. The caller supplies the clock readings,
// which must not run backwards. The remaining time is the mean of recent gaps multiplied by the ks
// still to finish.
SearchEstimate::SearchEstimate(int firstK, int lastK) : first(firstK), last(lastK)
{}

void SearchEstimate::reached(int k, Clock::time_point now)
{
    if (previous) {
        samples.push_back(std::chrono::duration<double>(now - *previous).count());
    } else {
        start = now;
    }
    previous = now;
    previousK = k;
}

std::optional<std::chrono::seconds> SearchEstimate::left() const
{
    if (samples.size() < 3) {
        return std::nullopt;
    }
    // Up to 15 timings the last 3 are averaged; with 20, the last 5.
    const size_t recent = std::max<size_t>(3, samples.size() / 4);
    const double seconds =
        std::accumulate(samples.end() - static_cast<std::ptrdiff_t>(recent), samples.end(), 0.0);
    // The k under way counts in full: at k = 5 of 30, 26 remain.
    const int ks = std::max(0, last - std::max(previousK, first) + 1);
    return std::chrono::seconds(
        std::llround(seconds / static_cast<double>(recent) * static_cast<double>(ks)));
}

std::chrono::seconds SearchEstimate::elapsed(Clock::time_point now) const
{
    return start ? std::chrono::duration_cast<std::chrono::seconds>(now - *start)
                 : std::chrono::seconds(0);
}

QString SearchEstimate::duration(std::chrono::seconds span)
{
    return DurationText::of(span);
}
