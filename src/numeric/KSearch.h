// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Matrix.h"

#include <functional>
#include <optional>
#include <vector>

namespace numeric {

// The silhouette search for the number of clusters: a k-means for every k of
// 2 .. largest_k, each scored by its mean silhouette, on the threads.
struct KSearch
{
    // One k tried: the silhouette and the inertia of its k-means.
    struct Point
    {
        int k = 0;
        double silhouette = 0;
        double inertia = 0;
    };

    struct Result
    {
        int best_k = 0; // of the highest positive silhouette, the smaller k on a tie; 0: none
        double best_silhouette = 0;
        std::vector<Point> curve; // every k tried, in rising order
    };

    // Before each k, in rising order, on the calling thread: the k about to
    // be tried, the largest k, and the best k and score of the ks done so far
    // (0 when none scored yet).
    using Progress = std::function<void(int k, int largest_k, int best_k, double best)>;
    // Asked often, from every thread at once; true ends the search.
    using Stop = std::function<bool()>;

    // The k where the silhouette stops rising fast: on the curve smoothed by
    // a moving mean of three (the ends as they are), the point farthest above
    // the straight line from its first point to its last (scaled to the unit
    // square); the last k when none lies above the line, the first of a
    // curve of fewer than three, 0 for an empty curve. A curve that falls
    // clearly after its highest point (by a tenth of its rise or more) has a
    // peak, and the k of its best score is the answer, as in the plain
    // search. Where the silhouette keeps rising with k, as it does in a topic
    // space, the highest score only says that more clusters are tighter; the
    // knee is where they stop being worth their number.
    static int knee(const std::vector<Point> &curve);

    // The k-means of the search start from this seed, so its labels repeat.
    static constexpr std::uint64_t kSeed = 10;

    // Searches k = 2 .. largest_k. Up to `cached_rows` rows the table of every
    // pair's squared distance is held (in its narrowest exact form: whole
    // numbers when `whole_numbers`); above it, distances are computed for
    // every k. Nothing when `stop` ended the search.
    static std::optional<Result> run(const SparseRows &X, int largest_k, bool whole_numbers,
                                     Eigen::Index cached_rows, const Progress &progress,
                                     const Stop &stop);
};

} // namespace numeric
