// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How a sentence's words become the row that is clustered; Weightings tells
// each one's names and makes its RowSpace.
enum class Weighting {
    Counts, // the counts themselves
    TfIdf,  // weighted by inverse document frequency, scaled to unit length
    Topics, // stemmed terms less stop words, sublinear TF-IDF, truncated SVD, unit length
};
