// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Matrix.h"
#include "Rows.h"
#include "Stop.h"

namespace numeric {

// A principal component analysis fitted on rows, sparse or dense, without forming the
// centred matrix or the covariance of many columns: subspace iteration on
// the implicitly centred data (up to a few hundred columns, as in a topic
// space, the covariance is formed and solved whole). Each component's largest coordinate (by
// magnitude) is made positive, so that results repeat.
class Pca
{
public:
    // Fits `components` directions (at most the number of columns; missing
    // directions, as for one column or rows that do not vary, are zero).
    // Throws Stopped when `stop`, asked at the start and every iteration, says so.
    Pca(const Rows &data, int components = 2, const StopCheck &stop = {});
    Pca(const SparseRows &data, int components = 2, const StopCheck &stop = {})
        : Pca(Rows(data), components, stop)
    {}

    // Rows centred on the fitted column means and projected: rows x components.
    DenseRows transform(const Rows &rows) const;
    DenseRows transform(const SparseRows &rows) const { return transform(Rows(rows)); }
    // Centres and the like, rows of a matrix of their own.
    DenseRows transform(const DenseRows &rows) const;

    const Vector &mean() const { return columnMeans; }
    // columns x components, orthonormal where the data vary.
    const DenseRows &directions() const { return basis; }
    const Vector &variances() const { return explained; }

private:
    Vector columnMeans;
    DenseRows basis;
    Vector explained;
};

} // namespace numeric
