// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Matrix.h"
#include "Stop.h"

#include <vector>

namespace numeric {

// y = G x for the Gram matrix G = B'B of a row-major sparse B: the operator
// Spectra's Lanczos method multiplies by. One pass over B's rows gives both
// products: each row's dot with x, then that multiple of the row added to y,
// so that x and y stay in the cache while B streams past. The rows are cut
// into a fixed number of blocks, each summed into its own y on one thread,
// and the blocks' sums are added in their order: the numbers do not depend
// on the number of threads.
class GramProduct
{
public:
    using Scalar = double;

    GramProduct(const SparseRows &rows, StopCheck stop);
    Eigen::Index rows() const { return b.cols(); }
    Eigen::Index cols() const { return b.cols(); }
    void perform_op(const double *in, double *out) const;

    // Blocks of rows, whatever the number of threads.
    static constexpr int kBlocks = 16;

private:
    const SparseRows &b;
    const StopCheck stopCheck;
    // Row where each block starts, and one after the last.
    std::vector<Eigen::Index> starts;
    // Each block's sum: columns x blocks.
    mutable Eigen::MatrixXd sums;
};

} // namespace numeric
