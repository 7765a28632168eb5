// SPDX-License-Identifier: GPL-3.0-or-later
#include "CountRows.h"

#include "Vectorizer.h"

// Counts words with a Vectorizer built from the sentences' own word list; the stop check is not
// consulted.
numeric::HeldRows CountRows::rows(const Sentences &sentences, const numeric::StopCheck &) const
{
    return numeric::HeldRows::of_sparse(Vectorizer(sentences.words).count_texts(sentences.texts));
}
