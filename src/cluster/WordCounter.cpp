// SPDX-License-Identifier: GPL-3.0-or-later
#include "WordCounter.h"

#include <algorithm>

// Keeps counts in a vector in first-added order, with a hash from each word to its position there.
// Positions stay valid because entries are only appended or raised in place; sorting and filtering
// work on copies.
void WordCounter::add(const QString &word, long long count)
{
    const auto found = index.constFind(word);
    if (found != index.constEnd()) {
        entries[static_cast<size_t>(*found)].second += count;
        return;
    }
    index.insert(word, static_cast<int>(entries.size()));
    entries.emplace_back(word, count);
}

long long WordCounter::count(const QString &word) const
{
    // An absent word gives 0 and is not added by the lookup.
    const auto found = index.constFind(word);
    return found == index.constEnd() ? 0 : entries[static_cast<size_t>(*found)].second;
}

std::vector<WordCounter::Entry> WordCounter::most_common() const
{
    std::vector<Entry> sorted = entries;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Entry &a, const Entry &b) { return a.second > b.second; });
    return sorted;
}

WordCounter WordCounter::kept(int most, long long above) const
{
    std::vector<Entry> common = most_common();
    if (most > 0 && common.size() > static_cast<size_t>(most)) {
        // Cutting before the threshold test loses nothing, as counts descend: 9, 5, 1 with `most`
        // 2 and `above` 5 leave just 9.
        common.resize(static_cast<size_t>(most));
    }
    WordCounter filtered;
    for (const auto &[word, count] : common) {
        if (count > above) {
            filtered.add(word, count);
        }
    }
    return filtered;
}
