// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Matrix.h"
#include "Stop.h"
#include "WordCounter.h"

#include <QHash>
#include <QString>
#include <QStringList>

// Counts a fixed vocabulary in text files: one sparse row per file, one
// column per word in vocabulary order. A file is read as UTF-8 and
// lower-cased; its tokens are the runs of two or more Unicode word characters
// (letters, marks, digits, connector punctuation).
class Vectorizer
{
public:
    explicit Vectorizer(const QStringList &vocabulary);
    // Many words to one column: `wordColumns` gives each counted word's
    // column, below `columnCount`.
    Vectorizer(QHash<QString, int> wordColumns, int columnCount);

    // Throws std::runtime_error naming a file that cannot be read.
    numeric::SparseRows count_files(const QStringList &paths) const;
    // Asks `stop` every so many texts, and throws numeric::Stopped when it
    // says so: ten million texts take half a minute.
    numeric::SparseRows count_texts(const QStringList &texts,
                                    const numeric::StopCheck &stop = {}) const;

    static QStringList tokens(const QString &text);
    // The words of `counted` it can find in a sentence: one of a single
    // letter (the pronoun "i") never is, and would take a place of the
    // vocabulary's limit with a column of zeros.
    static WordCounter matchable(const WordCounter &counted);

private:
    QHash<QString, int> columns;
    int width = 0;
};
