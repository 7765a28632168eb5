// SPDX-License-Identifier: GPL-3.0-or-later
#include "SentenceCorpus.h"

#include "DecodedDocument.h"
#include "Fail.h"
#include "NewFile.h"
#include "ParallelFailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <omp.h>
#include <stdexcept>

namespace {

// A name's suffix runs from its last dot; a name whose only dot leads has none.
bool isTextFileName(const QString &name)
{
    // ".txt" has its dot at 0 and is refused, "notes" gives -1, and "a.TXT" passes with its dot at
    // 1.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 && name.mid(dot).toLower() == QLatin1String(".txt");
}

// Lists a folder in two passes, first its files and then its subfolders by recursion. Links to
// folders are not followed, so a link back to a parent cannot make it run forever. A folder that
// cannot be read adds nothing to either list.
void walk(const QString &folder, QStringList &found, QStringList &skipped)
{
    const QDir dir(folder);
    if (!dir.isReadable()) {
        return;
    }
    // System entries are asked for so that pipes, devices and broken links named .txt reach the
    // check below and are reported in `skipped`. The order is the file system's own, and it sets
    // the document numbers of a run.
    const QFileInfoList entries = dir.entryInfoList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
        QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir() || !isTextFileName(entry.fileName())) {
            continue;
        }
        const QString path = QDir(folder).filePath(entry.fileName());
        // Regular files only, through links: a pipe or a device never ends.
        std::error_code error;
        // The form with an error code does not throw; a link whose target is gone simply counts as
        // not regular.
        if (!std::filesystem::is_regular_file(QFile::encodeName(path).toStdString(), error)) {
            skipped << QStringLiteral("%1: not a regular file").arg(path);
            continue;
        }
        found << path;
    }
    for (const QFileInfo &entry : entries) {
        if (entry.isDir() && !entry.isSymLink()) {
            walk(entry.filePath(), found, skipped);
        }
    }
}

// The sentence's file in `folder`, written there; with no folder, its bare
// name alone.
QString saveSentence(const QString &folder, int document, int index, const QString &sentence)
{
    const QString name = QStringLiteral("%1_%2.txt").arg(document).arg(index);
    if (folder.isEmpty()) {
        return name;
    }
    const QString path = QDir(folder).filePath(name);
    // The sentence folder is the run's own until the run hands it over:
    // written in place, not synced to disk.
    NewFile::write_text(path, sentence + QLatin1Char('\n'));
    return path;
}

// work(i) for i in 0 .. count-1 on the threads, a batch at a time; use(i,
// result) in order on this thread. False when use() ended it early. Work
// reads shared lists with at(): a non-const [] may detach them under the
// other threads.
template <class Work, class Use>
bool inBatches(int count, Work work, Use use)
{
    // Bounds the results held in memory at once: 8 threads give batches of 64, and the next batch
    // starts only when this one is used up.
    const int batch = 8 * omp_get_max_threads();
    for (int first = 0; first < count; first += batch) {
        const int last = std::min(count, first + batch);
        // Sized before the threads start, with one slot for each item, so that they store results
        // without a lock. The result type needs a default constructor.
        std::vector<decltype(work(0))> done(static_cast<size_t>(last - first));
        numeric::ParallelFailure failure;
#pragma omp parallel for schedule(dynamic, 1)
        for (int i = first; i < last; ++i) {
            // An exception must not leave an OpenMP loop: it is kept here and thrown again on the
            // calling thread below, before any result of the batch is used.
            failure.run([&] { done[static_cast<size_t>(i - first)] = work(i); });
        }
        failure.rethrow();
        for (int i = first; i < last; ++i) {
            // The rest of the batch is dropped unused, though its work is done, so sentence files
            // may exist that no list names.
            if (!use(i, done[static_cast<size_t>(i - first)])) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

SentenceCorpus::SentenceCorpus(std::shared_ptr<const PosTagger> model, PartsOfSpeech chosen)
    : tagger(std::move(model)), parts(chosen)
{}

QStringList SentenceCorpus::documents_below(const QString &folder, QStringList &skipped)
{
    QStringList found;
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        walk(folder, found, skipped);
    }
    return found;
}

SentenceCorpus::Prepared SentenceCorpus::prepare(const QString &path, bool tag,
                                                 const Hooks *hooks) const
{
    Prepared prepared;
    try {
        const DecodedDocument document = DecodedDocument::read(path, kMaxDocumentBytes);
        const QString &text = document.text();
        auto keep = [&](int begin, int end, const QStringList &words) {
            const DecodedDocument::Place place = document.place(begin, end);
            const int index = static_cast<int>(prepared.sentences.size());
            prepared.sentences.push_back({text.mid(begin, end - begin),
                                          QString(),
                                          {-1, index, place.offset, place.length},
                                          {}});
            // Counted in the document's order, as the run counts them.
            for (const QString &word : words) {
                prepared.words.add(word);
            }
        };
        if (tag) {
            // A stop is seen between the sentences of a long document too.
            const auto goOn = [hooks] { return !hooks || !hooks->going || hooks->going(); };
            // Each sentence's tokens go once its words are taken: a document
            // of 200,000 sentences held them all at once (0.5 GB).
            tagger->each_sentence(text, goOn, [&](const PosTagger::Sentence &sentence) {
                keep(sentence.begin, sentence.end, countedWords(sentence.tokens));
            });
        } else {
            for (const SentenceSplitter::Span &span : tagger->split(text)) {
                keep(span.begin, span.end, QStringList());
            }
        }
        prepared.usable = true;
    } catch (const DecodedDocument::Unusable &e) {
        prepared.unusable = QString::fromUtf8(e.what());
    }
    return prepared;
}

// Repeats are kept, since the counter needs each occurrence: "Cells" and "cells" give "cells"
// twice when their part of speech is chosen.
QStringList SentenceCorpus::countedWords(const std::vector<PosTagger::Token> &tokens) const
{
    QStringList words;
    for (const PosTagger::Token &token : tokens) {
        if (parts.counts(token.coarse)) {
            words << token.text.toLower();
        }
    }
    return words;
}

bool SentenceCorpus::make(const QStringList &documents, const QString &scratch_folder, bool tag,
                          const Hooks &hooks)
{
    sentenceFiles.clear();
    sentenceTexts.clear();
    sentencePlaces.clear();
    counted = WordCounter();
    usable = 0;
    const int total = documents.size();
    return inBatches(
        total,
        [&](int d) {
            Prepared document = prepare(documents.at(d), tag, &hooks);
            for (Sentence &sentence : document.sentences) {
                sentence.path =
                    saveSentence(scratch_folder, d, sentence.place.index, sentence.text);
            }
            return document;
        },
        [&](int d, Prepared &document) {
            if (hooks.stopped("before a document")) {
                return false;
            }
            if (!document.usable) {
                left << document.unusable;
            } else {
                ++usable;
            }
            for (Sentence &sentence : document.sentences) {
                if (hooks.stopped("before a sentence")) {
                    return false;
                }
                sentence.place.document = d;
                sentenceFiles << sentence.path;
                sentencePlaces.push_back(sentence.place);
                sentenceTexts << std::move(sentence.text);
            }
            // A word first met in this document comes after those of the
            // documents before, in the order met: as when counted one by one.
            for (const WordCounter::Entry &entry : document.words.items()) {
                counted.add(entry.first, entry.second);
            }
            hooks.progress(d + 1, total);
            return true;
        });
}

bool SentenceCorpus::read(const QStringList &sentence_files, bool tag, const Hooks &hooks)
{
    sentenceFiles = sentence_files;
    return gather(
        static_cast<int>(sentence_files.size()),
        [&sentence_files](int i) {
            const QString &path = sentence_files.at(i);
            // A sentence holds at most kLongestSentence characters: a larger
            // file is a document, which would become one huge "sentence".
            if (QFileInfo(path).size() > kMaxSentenceFileBytes) {
                fail(QStringLiteral("%1 is no sentence file (larger than %2 KiB); give the "
                                    "documents as the source folder instead")
                         .arg(path)
                         .arg(kMaxSentenceFileBytes / 1024));
            }
            return DecodedDocument::readUtf8(path, false);
        },
        tag, hooks);
}

bool SentenceCorpus::take(const QStringList &texts, const QStringList &sentence_files, bool tag,
                          const Hooks &hooks)
{
    sentenceFiles = sentence_files;
    return gather(
        static_cast<int>(texts.size()), [&texts](int i) { return texts.at(i); }, tag, hooks);
}

bool SentenceCorpus::gather(int count, const std::function<QString(int)> &textOf, bool tag,
                            const Hooks &hooks)
{
    sentenceTexts.clear();
    counted = WordCounter();
    return inBatches(
        count,
        [&](int i) {
            Sentence sentence;
            sentence.text = textOf(i);
            if (tag) {
                sentence.words = countedWords(tagger->tag_text(sentence.text));
            }
            return sentence;
        },
        [&](int i, Sentence &sentence) {
            // A million sentences take a while to read even when nothing is
            // counted: Stop holds between any two.
            if (hooks.stopped(tag ? "in the vocabulary phase" : "reading the sentence files")) {
                return false;
            }
            for (const QString &word : qAsConst(sentence.words)) {
                counted.add(word);
            }
            sentenceTexts << std::move(sentence.text);
            hooks.progress(i + 1, count);
            return true;
        });
}
