// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// Why a sentence is set aside from the clustering; None: it is prose and
// takes part.
enum class Fragment : std::uint8_t {
    None,
    Identifier, // a bare identifier, DOI or URL, or a list of them ("S1 Fig. S2 Fig.")
    Table,      // a row of numbers or table cells: most of its tokens are no words
    Short,      // a heading or a label: few words, and no sentence's end ("(TIFF)")
    FewTerms,   // with Topics: too few different terms to have a place of its own
    NoTopic,    // with Topics: clustered, but far from every cluster's centre
};

// The rules that tell a sentence of prose from what is not: what the text of
// real articles still holds after its figures and tables are left out
// (headings, supplementary file lists, rows of values, a DOI on a line of its
// own). A fragment takes no part in the k-means, the keywords, the
// representatives or the silhouettes; the report lists it with its reason.
class Fragments
{
public:
    // A sentence of fewer words is a fragment ("Data not shown." is not)...
    static constexpr int kLeastWords = 3;
    // ...and so is one of fewer words that does not end like a sentence: a
    // heading ("Materials and Methods", "Ethics statement"), a list's item,
    // a label.
    static constexpr int kHeadingWords = 8;

    static Fragment of(const QString &sentence);
    // The name the report gives a reason ("identifier", "table", "short",
    // "few terms", "no topic"); empty for None.
    static QString name(Fragment reason);
    // A token that names a file, figure, table or supplement rather than a
    // topic ("g001", "s1", "tif", "doi", "fig"): never a keyword. `word` is
    // lower case.
    static bool identifier_like(const QString &word);
    // How many of `reasons` are not None.
    static int count(const std::vector<Fragment> &reasons);
    // What a run's summary says of them: "1,204 fragments set aside", "310
    // sentences of no topic set aside", "1,204 fragments and 310 sentences of
    // no topic set aside"; empty for none.
    static QString summary(const std::vector<Fragment> &reasons);
    static QString summary(int fragments, int noTopic = 0);
};
