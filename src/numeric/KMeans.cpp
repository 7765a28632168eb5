// SPDX-License-Identifier: GPL-3.0-or-later
#include "KMeans.h"

#include "KMeansSeeding.h"
#include "KernelLloyd.h"
#include "ParallelFailure.h"
#include "Random.h"
#include "RowDistances.h"
#include "SparseLloyd.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <stdexcept>

namespace numeric {

using namespace detail;

KMeansResult kmeans(const SparseRows &data, int k, std::uint64_t seed, const KMeansOptions &options,
                    const SquaredDistances *squaredDistances)
{
    const SquaredDistances *rowDistances = squaredDistances;
    const Eigen::Index n = data.rows();
    if (k < 1 || k > n) {
        throw std::invalid_argument("k-means needs 1 <= k <= the number of rows");
    }
    if (rowDistances && rowDistances->size() != n) {
        throw std::invalid_argument("k-means: the distance table does not match the rows");
    }
    const Vector rowNorms = data.cwiseProduct(data) * Vector::Ones(data.cols());
    const RowDistances distances(data, rowNorms, rowDistances);
    const double tolerance = options.tolerance * meanColumnVariance(data);

    // Each restart draws from a generator of its own, seeded in order from
    // `seed`; restarts run in parallel and the first of the lowest inertia wins.
    Random random(seed);
    const int restarts = std::max(1, options.restarts);
    std::vector<std::uint64_t> restartSeeds(static_cast<size_t>(restarts));
    for (std::uint64_t &s : restartSeeds) {
        s = random.next();
    }
    std::vector<KMeansResult> results(static_cast<size_t>(restarts));
    // A restart whose seeding already puts every row on a centre has no
    // inertia at all: no later restart can beat it, so they are skipped.
    std::atomic<int> firstPerfect{restarts};
    ParallelFailure failure;
#pragma omp parallel
    {
        KernelWorkspace workspace;
#pragma omp for schedule(dynamic, 1)
        for (int restart = 0; restart < restarts; ++restart) {
            failure.run([&] {
                KMeansResult &result = results[static_cast<size_t>(restart)];
                if (restart > firstPerfect) {
                    result.inertia = std::numeric_limits<double>::infinity();
                    return;
                }
                Random own(restartSeeds[static_cast<size_t>(restart)]);
                double potential = 0;
                const std::vector<Eigen::Index> rows = seedCenters(distances, n, k, own, potential);
                // With more clusters than distinct rows every row can sit on a centre:
                // the seeding's labelling is then final.
                const bool onCentre = potential <= 0;
                if (onCentre) {
                    int first = firstPerfect;
                    while (restart < first && !firstPerfect.compare_exchange_weak(first, restart)) {
                    }
                }
                if (rowDistances) {
                    KernelRun run = kernelLloyd(*rowDistances, rows,
                                                onCentre ? 0 : options.max_iterations, workspace);
                    result.labels = std::move(run.labels);
                    result.inertia = run.inertia;
                    result.iterations = run.iterations;
                    return;
                }
                DenseRows centers(k, data.cols());
                for (int j = 0; j < k; ++j) {
                    centers.row(j) = Eigen::RowVectorXd(data.row(rows[static_cast<size_t>(j)]));
                }
                Assignment a = assign(data, rowNorms, centers);
                int iteration = 0;
                while (iteration < options.max_iterations) {
                    ++iteration;
                    DenseRows moved = updateCenters(data, a, k);
                    const double shift = (moved - centers).squaredNorm();
                    centers.swap(moved);
                    a = assign(data, rowNorms, centers);
                    if (shift <= tolerance) {
                        break;
                    }
                }
                result.labels = std::move(a.labels);
                result.centers = std::move(centers);
                result.inertia = a.inertia;
                result.iterations = iteration;
            });
        }
    }
    failure.rethrow();
    size_t winner = 0;
    for (size_t r = 1; r < results.size(); ++r) {
        if (results[r].inertia < results[winner].inertia) {
            winner = r;
        }
    }
    KMeansResult best = std::move(results[winner]);
    best.seed = seed;
    if (rowDistances && options.centers) {
        best.centers = meansOf(data, best.labels, k);
    }
    return best;
}

} // namespace numeric
