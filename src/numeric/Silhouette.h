// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Matrix.h"
#include "Rows.h"
#include "SquaredDistances.h"

#include <vector>

namespace numeric {

// Euclidean distances between all rows (rows x rows, zero diagonal).
DenseRows pairwise_distances(const Rows &rows);
// Their squares, computed as such (never below 0); the square roots of these
// are pairwise_distances.
DenseRows pairwise_squared_distances(const Rows &rows);

// The mean silhouette coefficient of a labelling (labels 0 .. k-1), from the
// rows' pairwise distances: for each row, (b - a) / max(a, b) with a its mean
// distance to the other rows of its cluster and b the smallest mean distance
// to the rows of another cluster; 0 for a row alone in its cluster. Fewer
// than two clusters in use give 0. Rows are scored in parallel.
double silhouette_score(const DenseRows &distances, const std::vector<int> &labels, int k);

// The same from the table of squared distances, whose roots are taken row by
// row: the table of distances itself need not be held beside it.
double silhouette_score(const SquaredDistances &squares, const std::vector<int> &labels, int k);

// The mean silhouette of a population estimated from a simple random sample
// of its rows, scored among themselves (`squares` holds the sample's squared
// distances, `labels` their clusters), and the estimate's standard error: the
// sample's standard deviation over the root of its size, times the finite
// population correction sqrt(1 - sample / population). The mean is
// silhouette_score's; the error is 0 when the sample is the whole population.
struct SilhouetteEstimate
{
    double mean = 0;
    double standard_error = 0;
};
SilhouetteEstimate silhouette_estimate(const SquaredDistances &squares,
                                       const std::vector<int> &labels, int k,
                                       Eigen::Index population);
// The same from the silhouettes of the sample's rows, scored already.
SilhouetteEstimate silhouette_estimate(const std::vector<double> &values, Eigen::Index population);

// The same without a distance table: distances are computed row by row, for
// inputs too large to hold all of them.
double silhouette_score(const Rows &rows, const std::vector<int> &labels, int k);
inline double silhouette_score(const SparseRows &rows, const std::vector<int> &labels, int k)
{
    return silhouette_score(Rows(rows), labels, k);
}

// The silhouette coefficient of every row (as above; all 0 when fewer than
// two clusters are in use), from distances computed a block of rows at a time.
std::vector<double> silhouette_samples(const Rows &rows, const std::vector<int> &labels, int k);

} // namespace numeric
