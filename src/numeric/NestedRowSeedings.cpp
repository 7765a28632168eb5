// SPDX-License-Identifier: GPL-3.0-or-later
#include "NestedRowSeedings.h"

#include "Random.h"
#include "RowDistances.h"
#include "SparseLloyd.h"

#include <stdexcept>

namespace numeric {

using namespace detail;

// Draws each restart's greedy seeding once, to max_k centres, and reads every smaller k off the
// head of that result. The constructor makes the row norms before anything is drawn, since the
// distances are computed from them, and gives each restart a generator of its own. Afterwards
// potential and centres only look up what was stored.
NestedRowSeedings::NestedRowSeedings(const Rows &rows, int max_k, std::uint64_t seed,
                                     const KMeansOptions &options)
    : generatorSeed(seed), largest(max_k)
{
    const SparseRows &data = rows.sparse();
    const Eigen::Index n = data.rows();
    // With no rows every max_k is refused, as even 1 exceeds n.
    if (max_k < 1 || max_k > n) {
        throw std::invalid_argument("nested seedings need 1 <= k <= the number of rows");
    }
    if (options.candidates < 1) {
        throw std::invalid_argument("nested seedings need a fixed number of candidates");
    }
    rowNorms = squared_row_norms(data);
    variance = meanColumnVariance(data);
    const RowDistances distances(data, rowNorms, nullptr, rows.dense());
    for (const std::uint64_t restartSeed : restartSeeds(seed, options.restarts)) {
        Random own(restartSeed);
        seedings.push_back(
            seedCenters(distances, n, max_k, options.candidates, own, false, options.stop));
    }
}

double NestedRowSeedings::potential(int restart, int k) const
{
    // Entry k - 1 belongs to k centres, so k = 1 reads entry 0.
    return seedings.at(static_cast<size_t>(restart)).potentials.at(static_cast<size_t>(k - 1));
}

std::vector<Eigen::Index> NestedRowSeedings::centres(int restart, int k) const
{
    const std::vector<Eigen::Index> &rows = seedings.at(static_cast<size_t>(restart)).rows;
    return {rows.begin(), rows.begin() + k};
}

} // namespace numeric
