// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Matrix.h"

#include <vector>

namespace numeric {

// How a count enters its weight: as it is, or as 1 + ln(count), which
// lets a word said three times in a sentence weigh less than three words.
enum class TermFrequency { Raw, Sublinear };

// Count rows (their term frequencies as `frequency` says) weighted by the smoothed inverse document
// frequency of their columns, idf(j) = ln((1 + rows) / (1 + rows holding j)) + 1, and scaled to
// unit length: the squared distance of two rows is then 2 - 2 cos of their
// angle. A row without counts stays empty.
SparseRows tfidf(const SparseRows &counts, TermFrequency frequency = TermFrequency::Raw);

// The same weighting, its column weights taken from `counts` once and then
// applied to any of their rows: a million rows can be weighted a block at a
// time, never all at once.
class TfIdfWeights
{
public:
    TfIdfWeights(const SparseRows &counts, TermFrequency frequency);
    // `rows` (rows of the counts given) weighted and scaled as tfidf() does.
    SparseRows weighted(SparseRows rows) const;

private:
    std::vector<double> idf;
    TermFrequency frequency;
};

} // namespace numeric
