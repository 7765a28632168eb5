// SPDX-License-Identifier: GPL-3.0-or-later
#include "RowSpace.h"

// By default, the kept words both name the clusters and are clustered; `terms` is built before
// `kept` is moved.
RowSpace::Vocabulary RowSpace::vocabulary(const WordCounter &counted, int most, int least) const
{
    WordCounter kept = counted.kept(most, least);
    TermVocabulary terms(kept);
    return {std::move(terms), std::move(kept)};
}

QStringList RowSpace::column_names(const QStringList &words, int) const
{
    return words;
}
