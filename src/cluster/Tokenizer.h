// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// Cuts a sentence into Penn Treebank-style tokens, so that the tagger's
// lexicon knows them: punctuation split off, contractions ("n't", "'s",
// "'re", ...) separated, double quotes turned into the opening and closing
// quote tokens `` and '', numbers with decimal points and thousands
// separators kept whole, hyphenated words kept whole, and known
// abbreviations keeping their full stop.
class Tokenizer
{
public:
    explicit Tokenizer(const QStringList &abbreviations = {});

    QStringList tokenize(const QString &sentence) const;

private:
    void splitWord(QString word, QStringList &out) const;
    bool isAbbreviation(const QString &word) const;

    QSet<QString> abbreviations;
};
