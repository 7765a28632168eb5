// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WordCounter.h"

#include <QHash>
#include <QString>
#include <QStringList>

// The terms of a vocabulary: its words less the English stop list, stemmed,
// so that the inflected forms of a word ("cell", "cells") are one term. A
// term is named by its most frequent word and counted as the sum of its
// words' counts.
class TermVocabulary
{
public:
    TermVocabulary() = default;
    // The terms of `words`, limited as WordCounter::kept limits words: the
    // `most` most common terms (0: all) counted more than `above` times.
    explicit TermVocabulary(const WordCounter &words, int most = 0, long long above = 0);

    // The kept terms by name, in most-common order (a term's column).
    const WordCounter &terms() const { return named; }
    QStringList names() const;
    // The column of every word of a kept term.
    const QHash<QString, int> &columns() const { return columnOf; }
    int size() const { return named.size(); }

private:
    WordCounter named;
    QHash<QString, int> columnOf;
};
