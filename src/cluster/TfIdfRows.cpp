// SPDX-License-Identifier: GPL-3.0-or-later
#include "TfIdfRows.h"

#include "TfIdf.h"
#include "Vectorizer.h"

// Counts the sentences' texts over their vocabulary, weights the counts and holds the result as
// sparse rows.
numeric::HeldRows TfIdfRows::rows(const Sentences &sentences, const numeric::StopCheck &) const
{
    return numeric::HeldRows::of_sparse(
        numeric::tfidf(Vectorizer(sentences.words).count_texts(sentences.texts)));
}
