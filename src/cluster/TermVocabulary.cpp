// SPDX-License-Identifier: GPL-3.0-or-later
#include "TermVocabulary.h"

#include "EnglishStemmer.h"
#include "StopList.h"

#include <vector>

namespace {

// Turns a word count into stemmed terms and gives each kept term a column. The constructor gathers
// the words that are not stop words into one Stem per stemmer result, then counts the stems by
// name in a second WordCounter, whose kept() orders and limits them. That order sets the column
// numbers, and each word of a kept stem is mapped to its stem's column.
struct Stem
{
    QString name;        // its most frequent word; the first met on a tie
    long long best = -1; // that word's count
    long long total = 0; // of all its words
    QStringList words;
};

} // namespace

TermVocabulary::TermVocabulary(const WordCounter &words, int most, long long above)
{
    EnglishStemmer stemmer;
    std::vector<Stem> stems;
    QHash<QString, int> stemAt;
    for (const auto &[word, count] : words.items()) {
        if (StopList::contains(word)) {
            continue;
        }
        const QString key = stemmer.stem(word);
        auto found = stemAt.constFind(key);
        if (found == stemAt.constEnd()) {
            found = stemAt.insert(key, static_cast<int>(stems.size()));
            stems.emplace_back();
        }
        // Taken only after emplace_back, which may move the elements and would leave an earlier
        // reference dangling.
        Stem &stem = stems[static_cast<size_t>(*found)];
        // Starting from -1 lets even a word counted 0 name its stem. With "cell" 3 and then
        // "cells" 5, the name becomes "cells" and the total 8.
        if (count > stem.best) {
            stem.best = count;
            stem.name = word;
        }
        stem.total += count;
        stem.words << word;
    }
    WordCounter all;
    QHash<QString, int> stemNamed;
    for (size_t i = 0; i < stems.size(); ++i) {
        all.add(stems[i].name, stems[i].total);
        // Each word belongs to one stem, so no two stems share a name and this lookup leads back
        // to the right one.
        stemNamed.insert(stems[i].name, static_cast<int>(i));
    }
    named = all.kept(most, above);
    for (size_t column = 0; column < named.items().size(); ++column) {
        const Stem &stem = stems[static_cast<size_t>(stemNamed.value(named.items()[column].first))];
        for (const QString &word : stem.words) {
            columnOf.insert(word, static_cast<int>(column));
        }
    }
}

QStringList TermVocabulary::names() const
{
    QStringList found;
    for (const auto &entry : named.items()) {
        found << entry.first;
    }
    return found;
}
