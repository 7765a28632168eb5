// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

// How long the rest of a k search will take, from the times the ks tried so
// far took. The time of one k rises over the first ks and then holds or falls
// as more clusters are single rows, so the estimate takes the pace of the
// latest quarter of the ks timed (at least three) for every k still to come:
// a line through the first ks would run far too high. The command line and
// the clustering tab show it.
class SearchEstimate
{
public:
    using Clock = std::chrono::steady_clock;

    // A search over k = first .. last.
    SearchEstimate(int first, int last);

    // k is about to be tried, at `now`.
    void reached(int k, Clock::time_point now);
    // The time the ks from the one under way to the last will take; nothing
    // until three ks have been timed.
    std::optional<std::chrono::seconds> left() const;
    // Since the first k.
    std::chrono::seconds elapsed(Clock::time_point now) const;

    // "40 s", "3 min 5 s", "2 h 35 min".
    static QString duration(std::chrono::seconds span);

private:
    const int first;
    const int last;
    std::optional<Clock::time_point> start;
    std::optional<Clock::time_point> previous;
    int previousK = 0;
    std::vector<double> samples; // seconds each k took, in order of k
};
