// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Random.h"
#include "RowDistances.h"
#include "Stop.h"

#include <cstdint>
#include <vector>

namespace numeric::detail {

// A row drawn with probability proportional to its weight, from the running
// sums of the weights (uniformly when they are all zero).
Eigen::Index draw_by_weight(const std::vector<double> &cumulative, Random &random);

// One generator seed for each restart of a k-means, drawn in order from `seed`.
std::vector<std::uint64_t> restart_seeds(std::uint64_t seed, int restarts);

// The candidates per centre of the greedy seeding: `candidates`, or 2 + ln k
// when that is 0.
int seeding_trials(int candidates, int k);

// What a greedy k-means++ seeding chose.
struct Seeding
{
    std::vector<Eigen::Index> rows; // the centres, in the order drawn
    // potentials[c]: the sum of the squared distances to the nearest of the
    // first c + 1 centres.
    std::vector<double> potentials;
    // With the history only: the centres (by their place in `rows`) that
    // were, when drawn, strictly nearer to row x than every earlier one are
    // nearerCenters[nearerFrom[x] .. nearerFrom[x + 1]), in rising order.
    std::vector<int> nearerFrom;
    std::vector<int> nearerCenters;
};

// Greedy k-means++: each new centre is the best of `trials` candidates drawn
// with probability proportional to the squared distance to the nearest
// centre. The trials do not depend on k, so the first j centres of a seeding
// of k are the seeding of j with the same generator state. `stop` is asked
// before each round (Stopped is thrown).
Seeding seed_centers(const RowDistances &distances, Eigen::Index n, int k, int trials,
                     Random &random, bool history = false, const StopCheck &stop = {});

} // namespace numeric::detail
