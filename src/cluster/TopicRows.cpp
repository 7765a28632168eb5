// SPDX-License-Identifier: GPL-3.0-or-later
#include "TopicRows.h"

#include "TopicVectors.h"

// Builds dense rows for topic clustering out of stemmed terms and answers what a RowSpace is asked
// about them. The vocabulary gives the terms together with their counts; rows() then works on the
// sentences' terms, not their words.
RowSpace::Vocabulary TopicRows::vocabulary(const WordCounter &counted, int most, int least) const
{
    // The limits apply to the terms themselves.
    TermVocabulary terms(counted, most, least);
    // Copied before the next line moves `terms` away, since terms() is a reference into it.
    WordCounter named = terms.terms();
    return {std::move(terms), std::move(named)};
}

numeric::HeldRows TopicRows::rows(const Sentences &sentences, const numeric::StopCheck &stop) const
{
    numeric::HeldRows held =
        numeric::HeldRows::of_dense(numeric::topic_vectors(sentences.terms, dims, stop));
    // A stop that came during the computation throws here, before rows are handed on.
    numeric::throw_if_stopped(stop);
    return held;
}

std::optional<RowSpace::Step> TopicRows::own_step() const
{
    return Step{QStringLiteral("Building the topic space"), QStringLiteral("topic space")};
}

QStringList TopicRows::column_names(const QStringList &, int columns) const
{
    QStringList names;
    for (int j = 0; j < columns; ++j) {
        // A direction stands for no single word, so columns are numbered from 1: column 0 is
        // "dimension 1".
        names << QStringLiteral("dimension %1").arg(j + 1);
    }
    return names;
}

double TopicRows::least_topic_cosine() const
{
    return kLeastTopicCosine;
}
