// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSet>
#include <QString>

// The Snowball project's English stop list (the words of Lingua::StopWords::EN,
// read when the program is built): pronouns, auxiliaries, articles,
// prepositions, conjunctions and a few adverbs; with the modal verbs it lists
// only in their negations ("can", "may", "will", ...). None of them names a
// topic, so none is a term of the topic space or a keyword of a cluster.
class StopList
{
public:
    // Lower-case words; forms with an apostrophe are listed as written
    // ("don't"), though the tokens of a sentence never hold one.
    static const QSet<QString> &english();
    static bool contains(const QString &word) { return english().contains(word); }
};
