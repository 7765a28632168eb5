// SPDX-License-Identifier: GPL-3.0-or-later
#include "TopicVectors.h"

#include "TfIdf.h"
#include "TruncatedSvd.h"

namespace numeric {

DenseRows topic_vectors(const SparseRows &counts, int dims, const StopCheck &stop)
{
    const SparseRows weighted = tfidf(counts, TermFrequency::Sublinear);
    DenseRows vectors = TruncatedSvd(weighted, dims, stop).transform(weighted);
    for (Eigen::Index row = 0; row < vectors.rows(); ++row) {
        const double norm = vectors.row(row).norm();
        if (norm > 0) {
            vectors.row(row) /= norm;
        }
    }
    return vectors;
}

} // namespace numeric
