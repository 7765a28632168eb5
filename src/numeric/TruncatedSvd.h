// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Matrix.h"
#include "Stop.h"

namespace numeric {

// The leading singular values and right singular vectors of a sparse matrix:
// a partial eigen-decomposition of its Gram matrix (the smaller of A'A and
// AA') by the implicitly restarted Lanczos method of Spectra, which only
// multiplies the sparse matrix; an exact decomposition when the matrix is too
// small for Lanczos to pay. The signs are fixed as in Pca: each direction's
// largest coordinate is positive, so that results repeat.
class TruncatedSvd
{
public:
    // Fits min(dims, rows, columns) directions. Throws std::invalid_argument
    // when dims < 1, std::runtime_error when the iteration does not converge,
    // Stopped when `stop`, asked at the start and before each product, says
    // so.
    TruncatedSvd(const SparseRows &data, int dims, const StopCheck &stop = {});

    // Descending; a direction the data do not span has the value 0 and a
    // zero vector.
    const Vector &singular_values() const { return values; }
    // columns x directions, orthonormal where the values are positive.
    const DenseRows &components() const { return basis; }
    // Rows in the fitted directions: rows x directions (rows times components).
    DenseRows transform(const SparseRows &rows) const;

private:
    Vector values;
    DenseRows basis;
};

} // namespace numeric
