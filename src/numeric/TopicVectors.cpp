// SPDX-License-Identifier: GPL-3.0-or-later
#include "TopicVectors.h"

#include "ParallelFailure.h"
#include "TfIdf.h"
#include "TruncatedSvd.h"

#include <algorithm>

namespace numeric {

namespace {

// Rows projected between two questions of the stop check: at a million rows
// the whole projection takes seconds.
constexpr Eigen::Index kRowsPerCheck = 65536;
constexpr Eigen::Index kRowsPerBlock = 2048;

// Rows first .. first + count - 1 of the counts, weighted, in the basis, at
// unit length.
void projectRows(const SparseRows &counts, const TfIdfWeights &weights, const DenseRows &basis,
                 Eigen::Index first, Eigen::Index count, DenseRowsF &vectors)
{
    const SparseRows weighted = weights.weighted(counts.middleRows(first, count));
    DenseRows block = weighted * basis;
    for (Eigen::Index row = 0; row < count; ++row) {
        const double norm = block.row(row).norm();
        if (norm > 0) {
            block.row(row) /= norm;
        }
    }
    vectors.middleRows(first, count) = block.cast<float>();
}

} // namespace

DenseRowsF topic_vectors(const SparseRows &counts, int dims, const StopCheck &stop)
{
    const TfIdfWeights weights(counts, TermFrequency::Sublinear);
    DenseRows basis;
    {
        // The weighted rows, and the decomposition's work space, go before
        // the vectors are made: they are weighted again a block at a time.
        const SparseRows weighted = weights.weighted(counts);
        throw_if_stopped(stop);
        basis = TruncatedSvd(weighted, dims, stop).components();
    }
    DenseRowsF vectors(counts.rows(), basis.cols());
    for (Eigen::Index first = 0; first < counts.rows(); first += kRowsPerCheck) {
        throw_if_stopped(stop);
        const Eigen::Index last = std::min(first + kRowsPerCheck, counts.rows());
        // Each thread projects blocks of rows of its own.
        ParallelFailure failure;
#pragma omp parallel for schedule(dynamic, 1)
        for (Eigen::Index from = first; from < last; from += kRowsPerBlock) {
            failure.run([&] {
                projectRows(counts, weights, basis, from, std::min(kRowsPerBlock, last - from),
                            vectors);
            });
        }
        failure.rethrow();
    }
    return vectors;
}

} // namespace numeric
