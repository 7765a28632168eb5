// SPDX-License-Identifier: GPL-3.0-or-later
#include "TopicVectors.h"

#include "TfIdf.h"
#include "TruncatedSvd.h"

#include <algorithm>

namespace numeric {

namespace {

// Rows projected between two questions of the stop check: at a million rows
// the whole projection takes seconds.
constexpr Eigen::Index kRowsPerCheck = 65536;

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
        const Eigen::Index count = std::min(kRowsPerCheck, weighted.rows() - first);
        vectors.middleRows(first, count).noalias() = weighted.middleRows(first, count) * basis;
        for (Eigen::Index row = first; row < first + count; ++row) {
            const double norm = vectors.row(row).norm();
            if (norm > 0) {
                vectors.row(row) /= norm;
            }
        }
    }
    return vectors;
}

} // namespace numeric
