// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

// The statistics of the part-of-speech tagger: a Penn-style tag set, the
// probability of each tag after each tag, the tag counts of known word forms
// and of unknown-word classes, and our own data beside them (abbreviations
// that end no sentence, the map from fine to coarse tags).
//
// The folder holds words.yml, unknown.yml and tags.yml (Lingua::EN::Tagger's
// Penn Treebank statistics), abbreviations.txt and tagmap.txt.
class TaggerModel
{
public:
    using Tag = std::uint8_t;

    struct TagCount
    {
        Tag tag;
        float count;
    };

    // A run of TagCount entries in `counts`.
    struct Entry
    {
        std::uint32_t begin = 0;
        std::uint32_t size = 0;
    };

    // Loads every file of the folder; throws std::runtime_error naming the
    // folder (and the file and line of a damaged entry) when it cannot.
    static TaggerModel load(const QString &folder);

    // One line of a statistics file: its key and its tag: value pairs.
    using Values = std::vector<std::pair<std::string_view, double>>;
    using EntryReader = std::function<void(std::string_view key, const Values &values)>;
    // Reads a statistics file ("KEY: { tag: value, ... }" a line, the key
    // optionally in double quotes); throws naming the file and line of a
    // damaged entry.
    static void readStatistics(const QString &path, const EntryReader &entry);
    // The same for a file's bytes already in memory; the keys point into them.
    static void readStatistics(const QString &path, const QByteArray &bytes,
                               const EntryReader &entry);

    int tagCount() const { return static_cast<int>(tagNames.size()); }
    const QString &tagName(Tag tag) const { return tagNames[tag]; }
    int tagIndex(const QString &name) const { return tagIndexes.value(name, -1); }

    // P(next | previous).
    float transition(Tag previous, Tag next) const
    {
        return transitions[previous * tagNames.size() + next];
    }

    // The counts of a known word form or a class key ("*NUM*", "-ing-", ...); null when unknown.
    const Entry *lookup(const QString &form) const;
    const Entry *lookup(std::string_view utf8) const;
    const TagCount *begin(const Entry &entry) const { return counts.data() + entry.begin; }
    const TagCount *end(const Entry &entry) const
    {
        return counts.data() + entry.begin + entry.size;
    }

    const QStringList &abbreviations() const { return abbreviationList; }
    // The coarse tag of a fine tag, with word-specific exceptions (lower case word).
    QString coarse(Tag tag, const QString &lowerWord, bool nextIsVerb) const;

    Tag sentenceEnd = 0; // "pp": the start state of every sentence
    Tag nounTag = 0;     // "nn": the fallback tag

private:
    std::vector<QString> tagNames;
    QHash<QString, int> tagIndexes;
    std::vector<float> transitions;
    std::vector<TagCount> counts;
    // Word forms: an open-addressing table over keys that point into the
    // statistics files' bytes, kept here; no text is made per form.
    std::vector<QByteArray> sources;
    std::vector<std::pair<std::string_view, Entry>> forms;
    std::vector<std::uint32_t> formSlots; // index + 1 into forms; 0 is empty
    QStringList abbreviationList;
    std::vector<QString> coarseOfTag;
    QHash<QString, QString> coarseOfWord; // "in:because" -> "CONJ"
    QString coarseOfToBeforeVerb;

    Tag addTag(const QString &name);
    void addForm(std::string_view key, Entry entry);
    void buildIndex();
};
