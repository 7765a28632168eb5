// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Matrix.h"
#include "Rows.h"
#include "Stop.h"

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

// Lloyd's iterations from `centers` until they move, in sum of squares, by no
// more than `tolerance`, or for maxIterations: each iteration moves the
// centres to their rows' means (from sums carried over from the previous
// iteration, so that only the rows that changed cluster are added again; an
// empty cluster takes the row farthest from its centre, EmptyClusters.h)
// and then every row to its nearest centre.
// Hamerly's bounds spare most of the distances: a row keeps an upper bound on
// the distance to its centre and a lower bound on that to any other, both
// moved by how far the centres moved, and is measured again only when they no
// longer show its centre nearest. The labels are Lloyd's (up to rounding
// between centres at the same distance). `stop` is asked every iteration and
// every 65,536 rows measured (Stopped is thrown).
struct LloydRun
{
    std::vector<int> labels;
    DenseRows centers;
    double inertia = 0; // exact, to the final centres
    int iterations = 0;
};
LloydRun bounded_lloyd(const SparseRows &data, const Vector &rowNorms, DenseRows centers,
                       int maxIterations, double tolerance, const DenseView *dense = nullptr,
                       const StopCheck &stop = {});

// The mean of the columns' variances: the scale of the stopping tolerance.
double mean_column_variance(const Rows &data);

} // namespace numeric::detail
