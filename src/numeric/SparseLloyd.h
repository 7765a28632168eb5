// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Matrix.h"

#include <vector>

// Lloyd's iterations on sparse rows with dense centres: the path of a
// k-means without a distance table.
namespace numeric::detail {

struct Assignment
{
    std::vector<int> labels;
    std::vector<double> distances; // squared, to the assigned centre
    double inertia = 0;
};

// Each row's nearest centre and its squared distance; `dense`, when given,
// is `data` as a dense matrix (dense_copy).
Assignment assign(const SparseRows &data, const Vector &rowNorms, const DenseRows &centers,
                  const DenseRows *dense = nullptr);
// The means of the rows of each cluster; an empty cluster takes the row that
// lies farthest from its own centre (which then leaves its cluster).
DenseRows updateCenters(const SparseRows &data, Assignment &a, Eigen::Index k);
// The mean of the columns' variances: the scale of the stopping tolerance.
double meanColumnVariance(const SparseRows &data);

} // namespace numeric::detail
