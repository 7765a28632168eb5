// SPDX-License-Identifier: GPL-3.0-or-later
#include "TfIdf.h"

#include <cmath>
#include <vector>

namespace numeric {

// Weights counts by how few rows hold their column, then scales each row to unit length. The
// constructor passes over all the counts once for the column weights; weighted() only reads those,
// so blocks of rows weighted separately agree with the whole.
SparseRows tfidf(const SparseRows &counts, TermFrequency frequency)
{
    return TfIdfWeights(counts, frequency).weighted(counts);
}

TfIdfWeights::TfIdfWeights(const SparseRows &counts, TermFrequency given) : frequency(given)
{
    std::vector<Eigen::Index> holding(static_cast<size_t>(counts.cols()), 0);
    for (Eigen::Index row = 0; row < counts.outerSize(); ++row) {
        for (SparseRows::InnerIterator cell(counts, row); cell; ++cell) {
            // A zero that is stored explicitly does not count as holding the term.
            if (cell.value() != 0) {
                ++holding[static_cast<size_t>(cell.col())];
            }
        }
    }
    const double rows = static_cast<double>(counts.rows());
    idf.resize(holding.size());
    for (size_t j = 0; j < holding.size(); ++j) {
        // With 3 rows, a column held by one weighs ln(4/2) + 1 = 1.69, one held by all weighs 1.
        idf[j] = std::log((1 + rows) / (1 + static_cast<double>(holding[j]))) + 1;
    }
}

SparseRows TfIdfWeights::weighted(SparseRows weighted) const
{
    weighted.makeCompressed();
    for (Eigen::Index row = 0; row < weighted.outerSize(); ++row) {
        double squares = 0;
        for (SparseRows::InnerIterator cell(weighted, row); cell; ++cell) {
            if (frequency == TermFrequency::Sublinear && cell.value() > 0) {
                // Taken before the idf factor: a count of 1 stays 1, 3 becomes 2.10.
                cell.valueRef() = 1 + std::log(cell.value());
            }
            cell.valueRef() *= idf[static_cast<size_t>(cell.col())];
            squares += cell.value() * cell.value();
        }
        if (squares > 0) {
            const double scale = 1 / std::sqrt(squares);
            for (SparseRows::InnerIterator cell(weighted, row); cell; ++cell) {
                cell.valueRef() *= scale;
            }
        }
    }
    return weighted;
}

} // namespace numeric
