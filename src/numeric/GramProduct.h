// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Matrix.h"
#include "Stop.h"

namespace numeric {

// y = G x for the Gram matrix G = B'B of a row-major sparse B, as two
// row-major products (B and its transpose held as such), which Eigen runs on
// the threads: the operator Spectra's Lanczos method multiplies by.
class GramProduct
{
public:
    using Scalar = double;

    GramProduct(const SparseRows &outer, const SparseRows &inner, const StopCheck &stop)
        : b(outer), bt(inner), middle(outer.rows()), stopCheck(stop)
    {}
    Eigen::Index rows() const { return b.cols(); }
    Eigen::Index cols() const { return b.cols(); }
    void perform_op(const double *in, double *out) const
    {
        throw_if_stopped(stopCheck);
        const Eigen::Map<const Vector> x(in, b.cols());
        Eigen::Map<Vector> y(out, b.cols());
        middle.noalias() = b * x;
        y.noalias() = bt * middle;
    }

private:
    const SparseRows &b;
    const SparseRows &bt;
    mutable Vector middle;
    const StopCheck &stopCheck;
};

} // namespace numeric
