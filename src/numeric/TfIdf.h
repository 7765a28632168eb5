// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Matrix.h"

namespace numeric {

// How a count enters its weight: as it is, or as 1 + ln(count), which
// lets a word said three times in a sentence weigh less than three words.
enum class TermFrequency { Raw, Sublinear };

// Count rows (their term frequencies as `frequency` says) weighted by the smoothed inverse document
// frequency of their columns, idf(j) = ln((1 + rows) / (1 + rows holding j)) + 1, and scaled to
// unit length: the squared distance of two rows is then 2 - 2 cos of their
// angle. A row without counts stays empty.
SparseRows tfidf(const SparseRows &counts, TermFrequency frequency = TermFrequency::Raw);

} // namespace numeric
