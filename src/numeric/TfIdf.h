// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Matrix.h"

namespace numeric {

// Count rows weighted by the smoothed inverse document frequency of their
// columns, idf(j) = ln((1 + rows) / (1 + rows holding j)) + 1, and scaled to
// unit length: the squared distance of two rows is then 2 - 2 cos of their
// angle. A row without counts stays empty.
SparseRows tfidf(const SparseRows &counts);

} // namespace numeric
