// SPDX-License-Identifier: GPL-3.0-or-later
#include "KMeansSeeding.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace numeric::detail {

Eigen::Index drawByWeight(const std::vector<double> &cumulative, Random &random)
{
    const double total = cumulative.back();
    if (!(total > 0)) {
        return static_cast<Eigen::Index>(random.below(cumulative.size()));
    }
    const double target = random.uniform() * total;
    const auto at = std::upper_bound(cumulative.begin(), cumulative.end(), target);
    Eigen::Index i = at == cumulative.end() ? static_cast<Eigen::Index>(cumulative.size()) - 1
                                            : static_cast<Eigen::Index>(at - cumulative.begin());
    // Rounding can land on a row of no weight: step back to one that has some.
    while (i > 0 && cumulative[static_cast<size_t>(i)] == cumulative[static_cast<size_t>(i - 1)]) {
        --i;
    }
    return i;
}

std::vector<Eigen::Index> seedCenters(const RowDistances &distances, Eigen::Index n, int k,
                                      Random &random, double &potential)
{
    std::vector<Eigen::Index> chosen{
        static_cast<Eigen::Index>(random.below(static_cast<std::uint64_t>(n)))};
    std::vector<double> scratch;
    const double *first = distances.toRow(chosen.front(), scratch);
    std::vector<double> closest(first, first + n);
    const int trials = 2 + static_cast<int>(std::log(k));
    std::vector<double> cumulative(static_cast<size_t>(n));
    std::vector<double> candidate(static_cast<size_t>(n));
    std::vector<double> bestClosest(static_cast<size_t>(n));
    for (int c = 1; c < k; ++c) {
        double running = 0;
        for (Eigen::Index i = 0; i < n; ++i) {
            running += closest[static_cast<size_t>(i)];
            cumulative[static_cast<size_t>(i)] = running;
        }
        Eigen::Index best = -1;
        double bestPotential = std::numeric_limits<double>::infinity();
        for (int t = 0; t < trials; ++t) {
            const Eigen::Index pick = drawByWeight(cumulative, random);
            const double sum = distances.nearer(pick, closest, candidate, scratch);
            if (sum < bestPotential) {
                bestPotential = sum;
                best = pick;
                bestClosest.swap(candidate);
            }
        }
        chosen.push_back(best);
        closest.swap(bestClosest);
    }
    potential = 0;
    for (const double d : closest) {
        potential += d;
    }
    return chosen;
}

} // namespace numeric::detail
