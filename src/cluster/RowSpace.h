// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Rows.h"
#include "Stop.h"
#include "TermVocabulary.h"
#include "WordCounter.h"

#include <QString>
#include <QStringList>

#include <optional>

// What a weighting makes of the sentences, and what follows from it for the
// rest of a run: the vocabulary it counts, the rows it clusters (sparse, or
// dense as well), and how the k search, the fragments and an exported matrix
// treat those rows. One class a weighting; Weightings lists them.
class RowSpace
{
public:
    // The vocabulary a run clusters, and the terms that name its clusters
    // (the stemmed words, less stop words, whatever is clustered).
    struct Vocabulary
    {
        TermVocabulary terms;
        WordCounter clustered;
    };

    // What the rows are made of.
    struct Sentences
    {
        const QStringList &texts;
        const QStringList &words;         // of the clustered vocabulary, in its order
        const numeric::SparseRows &terms; // each sentence's count of each term
    };

    // A step of its own that makes the rows: the words the window shows while
    // it runs, and its name among the run's times.
    struct Step
    {
        QString phase;
        QString timed;
    };

    virtual ~RowSpace() = default;

    // The vocabulary of the `most` most common of `counted` (0: all) seen
    // more than `least` times: by default those words themselves.
    virtual Vocabulary vocabulary(const WordCounter &counted, int most, int least) const;
    // One row a sentence, in sentence order. Throws numeric::Stopped when
    // `stop` says so.
    virtual numeric::HeldRows rows(const Sentences &sentences,
                                   const numeric::StopCheck &stop) const = 0;
    virtual std::optional<Step> own_step() const { return std::nullopt; }

    // The rows hold whole numbers: their squared distances are exact.
    virtual bool whole_numbers() const { return false; }
    // The search's largest k when none is given; nothing: one less than the
    // sentences.
    virtual std::optional<int> largest_k() const { return std::nullopt; }
    // The search proposes the knee of its curve (KSearch::knee), not its
    // highest point.
    virtual bool proposes_knee() const { return false; }
    // After the k-means, sentences far from every cluster's centre (their
    // cosine to the nearest below this) are set aside as of no topic, when
    // the choices ask for it; 0: the space sets none aside so.
    virtual double least_topic_cosine() const { return 0; }
    // The fewest different terms that give a sentence a place of its own
    // (0: any row with a value has one).
    virtual int placed_terms() const { return 0; }
    // The name of each column in an exported matrix.
    virtual QStringList column_names(const QStringList &words, int columns) const;
};
