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

// Rows first .. first + count - 1 of `weighted` in the basis, at unit length.
void projectRows(const SparseRows &weighted, const DenseRows &basis, Eigen::Index first,
                 Eigen::Index count, DenseRows &vectors)
{
    vectors.middleRows(first, count).noalias() = weighted.middleRows(first, count) * basis;
    for (Eigen::Index row = first; row < first + count; ++row) {
        const double norm = vectors.row(row).norm();
        if (norm > 0) {
            vectors.row(row) /= norm;
        }
    }
}

} // namespace

DenseRows topic_vectors(const SparseRows &counts, int dims, const StopCheck &stop)
{
    const SparseRows weighted = tfidf(counts, TermFrequency::Sublinear);
    throw_if_stopped(stop);
    const TruncatedSvd svd(weighted, dims, stop);
    const DenseRows &basis = svd.components();
    DenseRows vectors(weighted.rows(), basis.cols());
    for (Eigen::Index first = 0; first < weighted.rows(); first += kRowsPerCheck) {
        throw_if_stopped(stop);
        const Eigen::Index last = std::min(first + kRowsPerCheck, weighted.rows());
        // Each thread projects blocks of rows of its own.
        ParallelFailure failure;
#pragma omp parallel for schedule(dynamic, 1)
        for (Eigen::Index from = first; from < last; from += kRowsPerBlock) {
            failure.run([&] {
                projectRows(weighted, basis, from, std::min(kRowsPerBlock, last - from), vectors);
            });
        }
        failure.rethrow();
    }
    return vectors;
}

} // namespace numeric
