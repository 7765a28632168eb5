// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Matrix.h"

#include <vector>

// The family tree of a run's clusters: Ward's agglomeration of their
// centres, each weighted by its cluster's size, so that the two clusters
// merged first are those whose merge adds least to the spread of their
// sentences around their centre. Leaves are the clusters 0 .. k-1; the i-th
// merge makes node k + i.
class ClusterTree
{
public:
    struct Merge
    {
        int left = 0;
        int right = 0;
        // sqrt(2 x the rise in the sum of squared distances to the centres),
        // as scipy's ward linkage gives it: rising from merge to merge.
        double height = 0;
        int size = 0; // sentences under it
    };

    // Throws std::invalid_argument unless there is one size per centre.
    ClusterTree(const numeric::DenseRows &centers, const std::vector<int> &sizes);

    int leaves() const { return k; }
    const std::vector<Merge> &merges() const { return joined; }
    // The clusters in the order the tree draws them, side by side.
    std::vector<int> leaf_order() const;
    // The clusters under node `node` (a leaf, or k + a merge's place), rising.
    std::vector<int> leaves_under(int node) const;
    // Cut into `groups` branches (1 .. k): the branches of two or more
    // clusters, each rising, by their lowest cluster.
    std::vector<std::vector<int>> cut(int groups) const;

private:
    void collect(int node, std::vector<int> &into) const;

    int k = 0;
    std::vector<Merge> joined;
};
