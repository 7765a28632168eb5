// SPDX-License-Identifier: GPL-3.0-or-later
#include "KMeans.h"

#include "KernelLloyd.h"
#include "ParallelFailure.h"
#include "SparseLloyd.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <stdexcept>

namespace numeric {

using namespace detail;

namespace {

// One restart's seeding: its centres and the sum of the squared distances to
// the nearest of them.
struct RestartSeeds
{
    // Stays empty when the seedings were drawn on a distance table: the kernel iterations start
    // from `seedings.start` and never read it.
    std::vector<Eigen::Index> rows;
    double potential = 0;
};

// Runs the restarts in parallel and keeps the first of the lowest inertia.
// seedOf(restart) gives a restart's seeding, iterate(restart, seeds,
// iterations, workspace) its result from there. A restart whose seeding
// already puts every row on a centre has no inertia at all: no later restart
// can beat it, so they are skipped, and its labelling needs no iterations.
template <class SeedOf, class Iterate>
KMeansResult bestOfRestarts(int restarts, const KMeansOptions &options, const SeedOf &seedOf,
                            const Iterate &iterate)
{
    std::vector<KMeansResult> results(static_cast<size_t>(restarts));
    // Lowest restart known to have a perfect seeding. It starts at `restarts`, which no index
    // reaches, so nothing is skipped until one is found.
    std::atomic<int> firstPerfect{restarts};
    ParallelFailure failure;
#pragma omp parallel
    {
        // Declared inside the parallel region but outside the loop, so each thread has its own and
        // reuses it from one restart to the next.
        KernelWorkspace workspace;
        workspace.max_bytes = options.on_table.sums_bytes;
#pragma omp for schedule(dynamic, 1)
        for (int restart = 0; restart < restarts; ++restart) {
            // An exception must not leave an OpenMP loop body, so each restart runs inside
            // `failure.run`, and `rethrow` waits until the region has ended.
            failure.run([&] {
                KMeansResult &result = results[static_cast<size_t>(restart)];
                // Only higher indices are skipped: if restart 3 is perfect, 5 is skipped but 1
                // still runs, since on a tie the lower index wins. The infinity is needed because
                // a default result has inertia 0 and would win.
                if (restart > firstPerfect) {
                    result.inertia = std::numeric_limits<double>::infinity();
                    return;
                }
                throw_if_stopped(options.stop);
                RestartSeeds seeds = seedOf(restart);
                const bool onCenter = seeds.potential <= 0;
                if (onCenter) {
                    int first = firstPerfect;
                    // Lowers `firstPerfect` to this restart without ever raising it. A failed
                    // exchange reloads `first`, so the loop ends once another thread has stored a
                    // lower index: with 2 stored, restart 4 leaves it alone.
                    while (restart < first && !firstPerfect.compare_exchange_weak(first, restart)) {
                    }
                }
                result = iterate(restart, seeds, onCenter ? 0 : options.iterations.most, workspace);
            });
        }
    }
    failure.rethrow();
    size_t winner = 0;
    // The strict comparison keeps the earliest of equal results, whatever order the threads
    // finished in: inertias 5, 3, 3 give restart 1. `results[0]` is read unconditionally, so there
    // must be at least one restart.
    for (size_t r = 1; r < results.size(); ++r) {
        if (results[r].inertia < results[winner].inertia) {
            winner = r;
        }
    }
    // An element of a vector is not moved implicitly on return; without `std::move` the labels and
    // centres would be copied.
    return std::move(results[winner]);
}

// Leaves `centers` empty, as the kernel form has none; `kmeans` forms them from the winning labels
// if they are asked for.
KMeansResult fromKernelRun(KernelRun run)
{
    KMeansResult result;
    result.labels = std::move(run.labels);
    result.inertia = run.inertia;
    result.iterations = run.iterations;
    return result;
}

// Lloyd's iterations on sparse rows from centres on the given rows.
KMeansResult lloydFrom(const SparseRows &data, const Vector &rowNorms, const DenseView *denseRows,
                       const std::vector<Eigen::Index> &seedRows, int maxIterations,
                       double tolerance, const StopCheck &stop)
{
    DenseRows centers(static_cast<Eigen::Index>(seedRows.size()), data.cols());
    // Reads the seed rows through the dense view when there is one; a null `denseRows` means
    // sparse rows only.
    const Rows rows = denseRows ? Rows(data, *denseRows) : Rows(data);
    for (size_t j = 0; j < seedRows.size(); ++j) {
        centers.row(static_cast<Eigen::Index>(j)) = rows.row(seedRows[j]);
    }
    LloydRun run = bounded_lloyd(data, rowNorms, std::move(centers), maxIterations, tolerance,
                                 denseRows, stop);
    KMeansResult result;
    result.labels = std::move(run.labels);
    result.centers = std::move(run.centers);
    result.inertia = run.inertia;
    result.iterations = run.iterations;
    return result;
}

} // namespace

KMeansResult kmeans(const Rows &data, int k, const Seedings &seedings, const KMeansOptions &options)
{
    if (k < 1 || k > seedings.max_k() || k > data.rows()) {
        throw std::invalid_argument("k-means needs 1 <= k <= the seedings' largest k");
    }
    if (seedings.rows() != data.rows()) {
        throw std::invalid_argument("k-means: the seedings were drawn on other rows");
    }
    const SquaredDistances *table = seedings.table();
    // Relative to the data's spread: 1e-4 with a mean column variance of 2.5 stops at a squared
    // movement of 2.5e-4. The table path takes no tolerance, so the variance is not asked for
    // there.
    const double tolerance =
        table ? 0.0 : options.iterations.tolerance * seedings.column_variance();
    const auto seedOf = [&](int restart) {
        return RestartSeeds{table ? std::vector<Eigen::Index>() : seedings.centers(restart, k),
                            seedings.potential(restart, k)};
    };
    const auto iterate = [&](int restart, const RestartSeeds &start, int maxIterations,
                             KernelWorkspace &workspace) {
        if (table) {
            return fromKernelRun(
                kernel_lloyd(*table, k, seedings.start(restart, k), maxIterations, workspace));
        }
        // Kept in a local because its address is passed on; it must outlive the call to
        // `lloydFrom`.
        const std::optional<DenseView> dense = data.dense();
        return lloydFrom(data.sparse(), seedings.row_norms(), dense ? &*dense : nullptr, start.rows,
                         maxIterations, tolerance, options.stop);
    };
    KMeansResult best = bestOfRestarts(seedings.restarts(), options, seedOf, iterate);
    best.seed = seedings.seed();
    // Done once, for the winner alone, rather than in every restart. The path on the rows already
    // returns its centres.
    if (table && options.on_table.centers) {
        best.centers = cluster_means(data, best.labels, k);
    }
    return best;
}

// Checks `k` before the seedings are drawn from it; the other overload would check only
// afterwards.
KMeansResult kmeans(const Rows &data, int k, std::uint64_t seed, const KMeansOptions &options)
{
    if (k < 1 || k > data.rows()) {
        throw std::invalid_argument("k-means needs 1 <= k <= the number of rows");
    }
    return kmeans(data, k, Seedings::of_one_k(data, nullptr, k, seed, options), options);
}

DenseRows cluster_means(const Rows &data, const std::vector<int> &labels, int k)
{
    if (static_cast<Eigen::Index>(labels.size()) != data.rows() || k < 1) {
        throw std::invalid_argument("cluster means: one label per row is needed");
    }
    DenseRows means = DenseRows::Zero(k, data.cols());
    std::vector<Eigen::Index> sizes(static_cast<size_t>(k), 0);
    for (Eigen::Index row = 0; row < data.rows(); ++row) {
        const int label = labels[static_cast<size_t>(row)];
        // Must come before the label is used, since it indexes both `sizes` and `means`.
        if (label < 0 || label >= k) {
            throw std::invalid_argument("cluster means: a label is outside 0 .. k-1");
        }
        ++sizes[static_cast<size_t>(label)];
        data.each(row, [&](Eigen::Index col, double value) { means(label, col) += value; });
    }
    for (int c = 0; c < k; ++c) {
        // Turns sums into means: values 2 and 4 in a column add up to 6, and two rows make it 3.
        // Skipping an empty label avoids 0/0, which would fill its row with NaN.
        if (sizes[static_cast<size_t>(c)] > 0) {
            means.row(c) /= static_cast<double>(sizes[static_cast<size_t>(c)]);
        }
    }
    return means;
}

} // namespace numeric
