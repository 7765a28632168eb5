// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

namespace numeric {

// How well a labelling's clusters come back in other labellings of the same
// rows (k-means from other seeds, say).
struct ClusterStability
{
    // Per cluster of the reference, in label order: the mean over the other
    // labellings of its best Jaccard overlap with one of their clusters (1:
    // it came back whole every time). Empty clusters score 0.
    std::vector<double> clusters;
    // The mean adjusted Rand index over every pair of labellings, the
    // reference among them (1: all alike; about 0: no more alike than
    // chance).
    double mean_adjusted_rand = 1;
};

// Labels are 0 .. k-1, one per row, the same rows in every labelling.
// Throws std::invalid_argument when the labellings differ in length or a
// label is negative.
ClusterStability cluster_stability(const std::vector<int> &reference,
                                   const std::vector<std::vector<int>> &others);

// The adjusted Rand index of two labellings of the same rows (Hubert and
// Arabie): 1 for the same partition; 1 too when both put every row in one
// cluster or each row in its own.
double adjusted_rand_index(const std::vector<int> &a, const std::vector<int> &b);

} // namespace numeric
