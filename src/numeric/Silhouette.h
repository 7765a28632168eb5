// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Matrix.h"
#include "Rows.h"
#include "SquaredDistances.h"
#include "Stop.h"

#include <vector>

namespace numeric {

// The mean silhouette coefficient of a labelling (labels 0 .. k-1), from the
// table of the rows' squared distances, whose roots are taken row by row:
// for each row, (b - a) / max(a, b) with a its mean distance to the other
// rows of its cluster and b the smallest mean distance to the rows of
// another cluster; 0 for a row alone in its cluster. Fewer than two clusters
// in use give 0. Rows are scored in parallel. Throws std::invalid_argument
// for a number of labels other than the rows' or a label outside 0 .. k-1.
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

// The silhouette coefficient of every row (as above; all 0 when fewer than
// two clusters are in use), from distances computed a block of rows at a time.
// With `sums`, the distances' sums behind them are kept there as well (see
// distance_sums), so that a labelling changed later (clusters merged or split)
// is scored again from them. `stop` as for distance_sums.
std::vector<double> silhouette_samples(const Rows &rows, const std::vector<int> &labels, int k,
                                       DenseRows *sums = nullptr, const StopCheck &stop = {});

// For every row of `from`, the sums of its distances to the rows of `to` by
// their labels (0 .. k-1; a row labelled -1 counts in none): from.rows() x k.
// Both must lie in one space. `stop` is asked before every block of rows,
// from any thread (20,000 rows take seconds); Stopped is thrown when it
// says so.
DenseRows distance_sums(const Rows &from, const Rows &to, const std::vector<int> &toLabels, int k,
                        const StopCheck &stop = {});

// The silhouette of every row from its distances' sums by cluster (the rows'
// own distances to each other, summed by `labels`): as silhouette_samples.
std::vector<double> silhouettes_of_sums(const DenseRows &sums, const std::vector<int> &labels,
                                        int k);

} // namespace numeric
