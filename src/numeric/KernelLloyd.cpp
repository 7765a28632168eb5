// SPDX-License-Identifier: GPL-3.0-or-later
#include "KernelLloyd.h"

#include "ClusterSums.h"
#include "EmptyClusters.h"
#include "VectorClones.h"

#include <algorithm>
#include <limits>

namespace numeric::detail {

// Table holds the squared distances, Sum their sums over a cluster.
template <class Table, class Sum>
APP_INLINE_INTO_CLONES KernelRun kernelLloydOn(const Table &squares, const Eigen::Index k,
                                               KernelStart start, int maxIterations,
                                               std::vector<Sum> &storage, std::vector<Sum> &chunk,
                                               size_t maxBytes)
{
    const Eigen::Index n = squares.rows();
    KernelRun run;
    run.labels = std::move(start.labels);
    std::vector<double> distance = std::move(start.distances);
    // With no iterations allowed, the inertia is just the sum of the start's own distances, so
    // they must already belong to its labels; distances of 1, 0 and 4 give 5.
    if (maxIterations <= 0) {
        // The start is final: no sums to build.
        run.iterations = 0;
        for (const double d : distance) {
            run.inertia += d;
        }
        return run;
    }
    ClusterSums<Table, Sum> sums(squares, k, run.labels, storage, chunk, maxBytes);
    // Infinity lets the first pass through the test for a falling inertia, whatever finite value
    // it measures.
    double previousInertia = std::numeric_limits<double>::infinity();
    std::vector<std::pair<Eigen::Index, int>> moves;
    std::vector<double> best(static_cast<size_t>(n));
    std::vector<double> chosen(static_cast<size_t>(n));
    for (run.iterations = 1; run.iterations <= maxIterations; ++run.iterations) {
        // Runs before the nearest centres are sought, since a cluster without rows has no mean to
        // compare with. The distances it gets are those of the pass before, or of the start in the
        // first pass. Rows are relocated through sums.move, so that the sums follow.
        fill_empty_clusters(k, run.labels, sums.all_sizes(), distance,
                            [&sums](Eigen::Index row, int to) { sums.move(row, to); });
        // Gives every row its smallest distance and the cluster it belongs to; the cluster number
        // comes back as a double, hence the cast below.
        sums.nearest(best.data(), chosen.data());
        moves.clear();
        run.inertia = 0;
        for (Eigen::Index x = 0; x < n; ++x) {
            const int to = static_cast<int>(chosen[static_cast<size_t>(x)]);
            if (to != run.labels[static_cast<size_t>(x)]) {
                // Moves are only noted here, because the test below may end the run before any of
                // them is applied.
                moves.emplace_back(x, to);
            }
            // The distance is a difference of means, which rounding can push slightly below 0.
            distance[static_cast<size_t>(x)] = std::max(0.0, best[static_cast<size_t>(x)]);
            run.inertia += distance[static_cast<size_t>(x)];
        }
        // Stable labels end the run; so does an inertia that no longer falls,
        // which stops relocations of empty clusters from cycling forever.
        if (moves.empty() || !(run.inertia < previousInertia * (1 - 1e-12))) {
            break;
        }
        // Reached only when the inertia fell by more than a 1e-12 share: after 100, a pass must
        // measure less than 100 - 1e-10 to go on.
        previousInertia = run.inertia;
        for (const auto &[y, to] : moves) {
            sums.move(y, to);
        }
    }
    // A loop that uses up its limit leaves the counter one too high: with a limit of 10 it ends at
    // 11, cut back to 10. A break in pass 4 leaves 4 as it is.
    run.iterations = std::min(run.iterations, maxIterations);
    return run;
}

// Whole 16-bit distances sum exactly in 32 bits (up to
// SquaredDistances::kMaxNarrowRows rows).
APP_VECTOR_CLONES KernelRun kernel_lloyd(const SquaredDistances &squares, int k, KernelStart start,
                                         int maxIterations, KernelWorkspace &workspace)
{
    // Only the branch taken is evaluated, so `start` is moved from once. Each kind of table has
    // its own pair of buffers in the workspace, of the type its sums are held in.
    return squares.is_narrow()
               ? kernelLloydOn<SquaredDistances::Narrow, std::int32_t>(
                     squares.narrow_table(), k, std::move(start), maxIterations,
                     workspace.narrowSums, workspace.narrowChunk, workspace.max_bytes)
               : kernelLloydOn<DenseRowsF, float>(squares.wide_table(), k, std::move(start),
                                                  maxIterations, workspace.wideSums,
                                                  workspace.wideChunk, workspace.max_bytes);
}

} // namespace numeric::detail
