// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Random.h"
#include "RowDistances.h"

#include <vector>

namespace numeric::detail {

// A row drawn with probability proportional to its weight, from the running
// sums of the weights (uniformly when they are all zero).
Eigen::Index drawByWeight(const std::vector<double> &cumulative, Random &random);

// Greedy k-means++: each new centre is the best of a few candidates drawn
// with probability proportional to the squared distance to the nearest centre.
// `potential` receives the sum of the squared distances to the nearest centre.
std::vector<Eigen::Index> seedCenters(const RowDistances &distances, Eigen::Index n, int k,
                                      Random &random, double &potential);

} // namespace numeric::detail
