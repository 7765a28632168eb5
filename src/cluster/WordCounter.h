// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QMetaType>
#include <QString>

#include <utility>
#include <vector>

// Counts of words in the order in which each word was first added. Its
// most-common order is by count, descending, ties in first-added order.
class WordCounter
{
public:
    using Entry = std::pair<QString, long long>;

    void add(const QString &word, long long count = 1);
    long long count(const QString &word) const;
    bool contains(const QString &word) const { return index.contains(word); }
    int size() const { return static_cast<int>(entries.size()); }
    bool isEmpty() const { return entries.empty(); }

    // Entries in first-added order.
    const std::vector<Entry> &items() const { return entries; }
    std::vector<Entry> most_common() const;
    // The `most` most common words (0: all) that were counted more than
    // `above` times, in most-common order.
    WordCounter kept(int most, long long above) const;

    bool operator==(const WordCounter &other) const { return entries == other.entries; }

private:
    std::vector<Entry> entries;
    QHash<QString, int> index;
};

Q_DECLARE_METATYPE(WordCounter)
