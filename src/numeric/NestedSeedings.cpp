// SPDX-License-Identifier: GPL-3.0-or-later
#include "NestedSeedings.h"

#include "Random.h"
#include "RowDistances.h"

#include <algorithm>
#include <stdexcept>

namespace numeric {

using namespace detail;

// Draws the seedings of all restarts from a table of squared distances, then rebuilds the start of
// any smaller k without drawing again. `potential` reads a stored sum, while `start` finds each
// row's label in the list of centres that came nearer to it and looks up the distance in the
// table. The table is held by reference and must outlive this object.
NestedSeedings::NestedSeedings(const SquaredDistances &distanceTable, int max_k, std::uint64_t seed,
                               const KMeansOptions &options)
    : squares(distanceTable), generatorSeed(seed), largest(max_k)
{
    const Eigen::Index n = squares.size();
    if (max_k < 1 || max_k > n) {
        throw std::invalid_argument("nested seedings need 1 <= k <= the number of rows");
    }
    if (options.candidates < 1) {
        throw std::invalid_argument("nested seedings need a fixed number of candidates");
    }
    const std::vector<std::uint64_t> seeds = restartSeeds(seed, options.restarts);
    // Sized before the parallel loop, so each thread fills its own slot and the restarts keep
    // their order whichever finishes first.
    seedings.resize(seeds.size());
    // The rows themselves are not needed: every distance comes from the table.
    const SparseRows noRows;
    const Vector noNorms;
    const RowDistances distances(noRows, noNorms, &squares);
#pragma omp parallel for schedule(dynamic, 1)
    for (size_t r = 0; r < seeds.size(); ++r) {
        // A generator per restart keeps the draws independent of how threads share the work.
        Random own(seeds[r]);
        seedings[r] = seedCenters(distances, n, max_k, options.candidates, own, true);
    }
}

double NestedSeedings::potential(int restart, int k) const
{
    return seedings.at(static_cast<size_t>(restart)).potentials.at(static_cast<size_t>(k - 1));
}

KernelStart NestedSeedings::start(int restart, int k) const
{
    const Seeding &seeding = seedings.at(static_cast<size_t>(restart));
    const Eigen::Index n = squares.size();
    KernelStart start;
    start.labels.resize(static_cast<size_t>(n));
    start.distances.resize(static_cast<size_t>(n));
    for (Eigen::Index x = 0; x < n; ++x) {
        // The last centre among the first k that came nearer to x.
        const auto first =
            seeding.nearerCentres.begin() + seeding.nearerFrom[static_cast<size_t>(x)];
        const auto last =
            seeding.nearerCentres.begin() + seeding.nearerFrom[static_cast<size_t>(x) + 1];
        // The search needs the row's centres in rising order, starting with centre 0, and k of at
        // least 1; otherwise stepping back would leave the row's range. With centres 0, 3, 7 and k
        // = 5 it stops at 7 and steps back to 3; with k = 3 it stops at 3 and gives 0.
        const int label = *(std::lower_bound(first, last, k) - 1);
        const Eigen::Index centre = seeding.rows[static_cast<size_t>(label)];
        start.labels[static_cast<size_t>(x)] = label;
        start.distances[static_cast<size_t>(x)] =
            squares.is_narrow() ? static_cast<double>(squares.narrow_table()(x, centre))
                                : static_cast<double>(squares.wide_table()(x, centre));
    }
    return start;
}

} // namespace numeric
