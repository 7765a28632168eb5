// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "KMeansOptions.h"
#include "Matrix.h"
#include "Rows.h"
#include "Seedings.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace numeric {

struct KMeansResult
{
    std::vector<int> labels; // 0 .. k-1, one per row
    DenseRows centers;       // k x columns
    double inertia = 0;      // sum of squared distances of rows to their centres
    int iterations = 0;      // of the winning restart
    std::uint64_t seed = 0;
};

// k-means with k-means++ seeding (greedy, options.seeding.candidates per
// centre) and Lloyd iterations; the distance is Euclidean. k clusters start
// from the restarts' seedings of `seedings`, drawn on these rows or on the
// table of their distances; the same seedings give the same result. With
// k = 1 every row gets label 0; with k equal to the number of rows each
// distinct row may have its own cluster. Throws std::invalid_argument unless
// 1 <= k <= seedings.max_k() and the seedings were drawn on as many rows.
//
// Two paths, one policy for empty clusters (EmptyClusters.h: the row farthest
// from its centre, of a cluster that keeps another row, moves to it):
// - seedings drawn on the rows: Lloyd's iterations on the rows with dense
//   centres (SparseLloyd), which stop when the centres move by no more than
//   the tolerance, or after options.iterations.most;
// - seedings drawn on the table of every two rows' squared distance: the
//   iterations run in kernel form on it, whatever the number of columns
//   (KernelLloyd), and stop when no label changes, when the inertia no
//   longer falls (which ends relocations of empty clusters that would
//   cycle), or after options.iterations.most. The k search, which has the
//   table anyway, uses this path.
KMeansResult kmeans(const Rows &data, int k, const Seedings &seedings,
                    const KMeansOptions &options);

// k-means of k clusters alone, seeded on the rows from `seed`.
KMeansResult kmeans(const Rows &data, int k, std::uint64_t seed, const KMeansOptions &options = {});

// The mean of the rows of each label 0 .. k-1 (k x columns); a label without
// rows gets a centre of zeros. Throws std::invalid_argument for a label
// outside 0 .. k-1 or a number of labels other than the rows'.
DenseRows cluster_means(const Rows &data, const std::vector<int> &labels, int k);

} // namespace numeric
