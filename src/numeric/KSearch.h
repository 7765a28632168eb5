// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Matrix.h"
#include "Rows.h"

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
        // The standard error of a silhouette scored on a sample; 0 when
        // every row was scored.
        double error = 0;
    };

    struct Result
    {
        int best_k = 0; // of the highest positive silhouette, the smaller k on a tie; 0: none
        double best_silhouette = 0;
        std::vector<Point> curve; // every k tried, in rising order
        Eigen::Index sample = 0;  // rows in the silhouette's sample; 0: every row
        std::uint64_t sample_seed = 0;
        // Rows the k-means clustered, drawn once from this seed; 0: every row.
        // The silhouette's sample is drawn from these rows.
        Eigen::Index fit = 0;
        std::uint64_t fit_seed = 0;
    };

    // Up to this many rows, by default, the search holds every pair's distance.
    static constexpr Eigen::Index kCachedRows = 6000;

    struct Options
    {
        // The rows hold whole numbers: their distance table may be narrow.
        bool whole_numbers = false;
        // Up to this many rows the table of every pair's squared distance is
        // held; above it, distances are computed for every k.
        Eigen::Index cached_rows = kCachedRows;
        // Above this many rows (0: never) every k is scored on one fixed
        // random sample of this many rows, the same for every k, whose
        // distance table is held; the k-means still cluster every row.
        Eigen::Index sample_above = 0;
        // Above this many rows (0: never) the k-means of every k cluster one
        // fixed random sample of this many rows, the same for every k, and
        // the search goes on as if those were all the rows; the inertias are
        // scaled up to all of them. The shape of the silhouette curve is set
        // by a few hundred thousand rows; more only cost time. Never fewer
        // than sample_above.
        Eigen::Index fit_above = 0;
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

    // The k-means of the search start from this seed, so its labels repeat;
    // the silhouette's sample is drawn from the other.
    static constexpr std::uint64_t kSeed = 10;
    static constexpr std::uint64_t kSampleSeed = 11;
    static constexpr std::uint64_t kFitSeed = 12;
    // Restarts of each k-means when the silhouette is sampled: on that many
    // rows one k-means++ seeding varies little from restart to restart, a
    // restart costs more than the scoring, and one seed for every k keeps
    // the curve comparing ks alike.
    static constexpr int kSampledRestarts = 1;

    // Searches k = 2 .. largest_k. Nothing when `stop` ended the search.
    static std::optional<Result> run(const Rows &X, int largest_k, const Options &options,
                                     const Progress &progress, const Stop &stop);

private:
    // The search on the sample of Options::fit_above rows.
    static std::optional<Result> fitted(const Rows &X, int largest_k, const Options &options,
                                        const Progress &progress, const Stop &stop);
};

} // namespace numeric
