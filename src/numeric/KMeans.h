// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Matrix.h"
#include "Rows.h"
#include "SquaredDistances.h"
#include "Stop.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace numeric {

// Options of a k-means clustering.
struct KMeansOptions
{
    int restarts = 10;        // independent seedings; the lowest inertia wins
    int max_iterations = 300; // Lloyd iterations per restart
    // On sparse rows: stop once the centres move, in sum of squares, by no
    // more than this times the mean column variance (see kmeans).
    double tolerance = 1e-4;
    // Candidates per centre in the greedy k-means++ seeding; 0: 2 + ln k.
    int candidates = 0;
    // On a distance table: the memory a thread may hold for the sums over
    // clusters (up to k x rows); beyond it some sums are built again in each
    // iteration instead of kept.
    size_t sums_bytes = size_t(48) << 20;
    // With a distance table the centres (k x columns, dense) are only formed
    // when asked for; a search that needs the labels alone spares them.
    bool centers = true;
    // Asked before each restart, seeding round and iteration; when it says
    // yes, kmeans throws Stopped.
    StopCheck stop;
};

struct KMeansResult
{
    std::vector<int> labels; // 0 .. k-1, one per row
    DenseRows centers;       // k x columns
    double inertia = 0;      // sum of squared distances of rows to their centres
    int iterations = 0;      // of the winning restart
    std::uint64_t seed = 0;
};

// k-means with k-means++ seeding (greedy, options.candidates per centre) and
// Lloyd iterations; the distance is Euclidean. The same seed gives the same
// result. With k = 1 every row gets label 0; with k equal to the number of
// rows each distinct row may have its own cluster. Throws
// std::invalid_argument when k < 1 or k exceeds the number of rows.
//
// Two paths, one policy for empty clusters (EmptyClusters.h: the row farthest
// from its centre, of a cluster that keeps another row, moves to it):
// - on sparse rows with dense centres (SparseLloyd): the iterations stop
//   when the centres move by no more than the tolerance, or after
//   max_iterations;
// - given `squaredDistances`, the squared Euclidean distance between every
//   two rows (rows x rows, symmetric), the seeding reads it and the
//   iterations run in kernel form on it, whatever the number of columns
//   (KernelLloyd): they stop when no label changes, when the inertia no
//   longer falls (which ends relocations of empty clusters that would
//   cycle), or after max_iterations. The k search, which has the table
//   anyway, uses this path.
KMeansResult kmeans(const Rows &data, int k, std::uint64_t seed, const KMeansOptions &options = {},
                    const SquaredDistances *squaredDistances = nullptr);

class NestedSeedings;
class NestedRowSeedings;

// k-means with k clusters from the restarts' seedings of `seedings` on the
// table they were drawn on: the result of `kmeans` with the same table, seed
// and options. Throws std::invalid_argument unless 1 <= k <= seedings.max_k().
KMeansResult kmeans(const Rows &data, int k, const NestedSeedings &seedings,
                    const KMeansOptions &options);

// k-means with k clusters on the rows from the restarts' seedings of
// `seedings`, drawn on these rows: the result of `kmeans` without a table,
// with the same seed and options. Throws std::invalid_argument unless
// 1 <= k <= seedings.max_k().
KMeansResult kmeans(const Rows &data, int k, const NestedRowSeedings &seedings,
                    const KMeansOptions &options);

// The mean of the rows of each label 0 .. k-1 (k x columns); a label without
// rows gets a centre of zeros. Throws std::invalid_argument for a label
// outside 0 .. k-1 or a number of labels other than the rows'.
DenseRows cluster_means(const SparseRows &data, const std::vector<int> &labels, int k);

} // namespace numeric
