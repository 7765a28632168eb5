// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PartsOfSpeech.h"
#include "PosTagger.h"
#include "SentencePlace.h"
#include "WordCounter.h"

#include <QStringList>

#include <functional>
#include <memory>

// The sentences of a clustering run and the words counted in them: made from
// the .txt files below a folder (read, split, written one file each into a
// scratch folder and, when asked, tagged) or read back from the sentence
// files of an earlier run. Documents are worked on by the threads a batch at
// a time and taken in document order, so the result never depends on them.
class SentenceCorpus
{
public:
    struct Hooks
    {
        // Asked between documents and sentences, with its place; true ends
        // the reading.
        std::function<bool(const char *where)> stopped;
        // Asked by the threads inside a long document: false ends it there.
        std::function<bool()> going;
        // After each document made, or each sentence file read.
        std::function<void(int done, int total)> progress;
    };

    SentenceCorpus(std::shared_ptr<const PosTagger> tagger, PartsOfSpeech parts);

    // The .txt files below `folder` (any case of the suffix, hidden ones
    // too, not through links to folders): a folder's files before its
    // subfolders'. Entries that are no regular files go to `skipped`.
    static QStringList documents_below(const QString &folder, QStringList &skipped);

    // Splits `documents` into sentence files in `scratch_folder` (named
    // document_sentence.txt), counting the chosen words when `tag`. With no
    // folder nothing is written and files() holds the bare names. False
    // when the hooks stopped it.
    bool make(const QStringList &documents, const QString &scratch_folder, bool tag,
              const Hooks &hooks);
    // Reads back sentence files, counting the chosen words when `tag`.
    bool read(const QStringList &sentence_files, bool tag, const Hooks &hooks);
    // Takes sentences in memory (a report's, say) named as `sentence_files`,
    // counting the chosen words when `tag`.
    bool take(const QStringList &texts, const QStringList &sentence_files, bool tag,
              const Hooks &hooks);

    const QStringList &files() const { return sentenceFiles; }
    const QStringList &texts() const { return sentenceTexts; }
    const SentencePlaces &places() const { return sentencePlaces; }
    // Documents left out ("path: reason" or the reason in full), in order.
    const QStringList &skipped() const { return left; }
    // Documents that yielded text (even none): zero means nothing was readable.
    int used() const { return usable; }
    // The chosen words' counts, when tagged; moved out once.
    WordCounter take_counts() { return std::move(counted); }

    // Documents larger than this are left out: reading, splitting and
    // tagging hold a document many times over in memory.
    static constexpr qint64 kMaxDocumentBytes = qint64(64) << 20;
    // A sentence file read back is at most this large: a sentence of
    // SentenceSplitter::kLongestSentence characters takes up to 15,000 bytes.
    static constexpr qint64 kMaxSentenceFileBytes = qint64(64) << 10;

private:
    // The sentences of textOf(0 .. count-1), read (and tagged when `tag`)
    // on the threads a batch at a time, taken in order.
    bool gather(int count, const std::function<QString(int)> &textOf, bool tag, const Hooks &hooks);

    struct Sentence
    {
        QString text;
        QString path; // of its sentence file
        SentencePlace place;
        QStringList words; // lower-cased, of the parts of speech counted
    };
    struct Prepared
    {
        std::vector<Sentence> sentences; // their words counted in `words`, not kept
        WordCounter words;
        bool usable = false;
        QString unusable;
    };

    Prepared prepare(const QString &path, bool tag, const Hooks *hooks) const;
    QStringList countedWords(const std::vector<PosTagger::Token> &tokens) const;

    const std::shared_ptr<const PosTagger> tagger;
    const PartsOfSpeech parts;
    QStringList sentenceFiles;
    QStringList sentenceTexts;
    SentencePlaces sentencePlaces;
    QStringList left;
    WordCounter counted;
    int usable = 0;
};
