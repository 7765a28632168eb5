// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Matrix.h"
#include "Stop.h"

namespace numeric {

// Latent semantic analysis of term counts: sublinear TF-IDF rows
// ((1 + ln tf) x idf, unit length), a truncated SVD to `dims` directions, and
// each row of the result scaled to unit length again, so that Euclidean
// distances order rows as their cosines do. Rows without counts stay zero.
// Fewer directions than `dims` when the counts span fewer. Throws Stopped
// when `stop` says so during the SVD or the projection. Computed in double,
// held in single precision.
DenseRowsF topic_vectors(const SparseRows &counts, int dims, const StopCheck &stop = {});

} // namespace numeric
