// SPDX-License-Identifier: GPL-3.0-or-later
#include "GramProduct.h"

#include <utility>

namespace numeric {

// Applies B'B to a vector without ever forming that matrix. The constructor fixes the block
// boundaries once, and perform_op reuses them with the same scratch sums on every call, so two
// calls on one object must not overlap. The matrix is held by reference and has to outlive the
// object.
GramProduct::GramProduct(const SparseRows &rows, StopCheck stop)
    : b(rows), stopCheck(std::move(stop)), sums(rows.cols(), kBlocks)
{
    // Blocks of about equal numbers of stored cells, so that the threads
    // share the work evenly.
    const Eigen::Index cells = b.nonZeros();
    const int *outer = b.outerIndexPtr();
    starts.push_back(0);
    Eigen::Index row = 0;
    for (int block = 1; block < kBlocks; ++block) {
        // A block ends at the first row that starts at or past its share, so rows are never split.
        // With 160 cells and rows starting at 0 and 100, blocks 2 to 10 are empty.
        const Eigen::Index until = cells * block / kBlocks;
        while (row < b.rows() && outer[row] < until) {
            ++row;
        }
        starts.push_back(row);
    }
    starts.push_back(b.rows());
}

void GramProduct::perform_op(const double *in, double *out) const
{
    throw_if_stopped(stopCheck);
    const Eigen::Map<const Vector> x(in, b.cols());
#pragma omp parallel for schedule(dynamic, 1)
    for (int block = 0; block < kBlocks; ++block) {
        auto y = sums.col(block);
        y.setZero();
        for (Eigen::Index row = starts[static_cast<size_t>(block)];
             row < starts[static_cast<size_t>(block) + 1]; ++row) {
            double dot = 0;
            for (SparseRows::InnerIterator cell(b, row); cell; ++cell) {
                dot += cell.value() * x[cell.index()];
            }
            if (dot != 0) {
                for (SparseRows::InnerIterator cell(b, row); cell; ++cell) {
                    y[cell.index()] += dot * cell.value();
                }
            }
        }
    }
    Eigen::Map<Vector>(out, b.cols()) = sums.rowwise().sum();
}

} // namespace numeric
