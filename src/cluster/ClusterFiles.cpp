// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterFiles.h"

#include "ArticleIds.h"
#include "ClusterProfile.h"
#include "DecodedDocument.h"
#include "ExceptionHandler.h"
#include "Fail.h"
#include "FileIO.h"
#include "GetBaseNames.h"
#include "KMeans.h"
#include "LibsvmFile.h"
#include "NestedSeedings.h"
#include "ParallelFailure.h"
#include "Pca.h"
#include "Silhouette.h"
#include "TfIdf.h"
#include "Vectorizer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <omp.h>
#include <random>
#include <stdexcept>

namespace {

// The k search seeds every k-means with this, so its labels repeat.
constexpr std::uint64_t kSearchSeed = 10;
// Up to this many sentences the search keeps all pairwise squared distances
// (2 bytes a pair as a rule, 4 at most: 72 or 144 MiB at the limit, and 8
// bytes a pair while they are made); above it, distances are computed again
// for every k.

QString taggerFolder(const QString &given)
{
    return given.isEmpty() ? GetBaseNames(GetBaseNames::sourceFolderForThisProgram())
                                 .resource_path(QStringLiteral("en_tagger"))
                           : given;
}

// A name's suffix runs from its last dot; a name whose only dot leads has none.
bool isTextFileName(const QString &name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 && name.mid(dot).toLower() == QLatin1String(".txt");
}

// Larger source files are left out: a text that size is no corpus document.
// A larger document is skipped: reading, splitting and tagging hold a
// document many times over in memory.
constexpr qint64 kMaxDocumentBytes = qint64(64) << 20;

// The path with links resolved; a path that does not exist yet resolves
// through its folder.
QString resolved(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists()) {
        return info.canonicalFilePath();
    }
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                            : QDir(folder).filePath(info.fileName());
}

// Labels made elsewhere as 0 .. k-1, by rising value.
std::vector<int> numbered(const std::vector<qint64> &given)
{
    std::vector<qint64> values = given;
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    std::vector<int> labels;
    labels.reserve(given.size());
    for (const qint64 value : given) {
        labels.push_back(static_cast<int>(std::lower_bound(values.begin(), values.end(), value) -
                                          values.begin()));
    }
    return labels;
}

// Documents read, split and tagged at once, by the threads; what they yield
// is written and counted in document order.
int documentsPerBatch()
{
    return 8 * omp_get_max_threads();
}

} // namespace

namespace {

PartsOfSpeech partsOfSpeech(bool adj, bool adp, bool conj, bool noun, bool pronoun, bool adv,
                            bool verbs)
{
    return PartsOfSpeech()
        .set(CoarseTag::Adj, adj)
        .set(CoarseTag::Adp, adp)
        .set(CoarseTag::Conj, conj)
        .set(CoarseTag::Noun, noun)
        .set(CoarseTag::Pron, pronoun)
        .set(CoarseTag::Adv, adv)
        .set(CoarseTag::Verb, verbs);
}

} // namespace

ClusterFiles::ClusterFiles(QString source, std::optional<QStringList> sentences,
                           std::optional<WordCounter> words, QString target, bool adj, bool adp,
                           bool conj, bool noun, bool pronoun, bool adv, bool verbs, int clusters,
                           bool automatic, int features, int minimum, bool output,
                           const QString &tagger_folder)
    : ClusterFiles(
          Settings{std::move(source), std::move(sentences), std::move(words), std::move(target),
                   partsOfSpeech(adj, adp, conj, noun, pronoun, adv, verbs), clusters, automatic,
                   features, minimum, output, tagger_folder, std::nullopt, std::nullopt,
                   Weighting::Counts, std::nullopt, QString(), std::nullopt, QString()})
{}

ClusterFiles::ClusterFiles(Settings settings)
    : source_folder_path(std::move(settings.source_folder_path))
    , target_folder_path(std::move(settings.target_folder_path))
    , get_adj(settings.parts_of_speech.has(CoarseTag::Adj))
    , get_adp(settings.parts_of_speech.has(CoarseTag::Adp))
    , get_conj(settings.parts_of_speech.has(CoarseTag::Conj))
    , get_noun(settings.parts_of_speech.has(CoarseTag::Noun))
    , get_pronoun(settings.parts_of_speech.has(CoarseTag::Pron))
    , get_adv(settings.parts_of_speech.has(CoarseTag::Adv))
    , get_verbs(settings.parts_of_speech.has(CoarseTag::Verb))
    , no_of_clusters(settings.no_of_clusters)
    , auto_custer_size(settings.auto_custer_size)
    , no_of_features(settings.no_of_features < 0 ? 0 : settings.no_of_features)
    , min_freq(settings.min_freq)
    , create_output(settings.create_output)
    , weighting(settings.weighting)
    , report_folder_path(std::move(settings.report_folder_path))
    , given_labels(std::move(settings.labels))
    , matrix_path(std::move(settings.matrix_path))
    , spreadsheet_safe(settings.spreadsheet_safe)
    , max_cached_distances(settings.max_cached_distances)
    , sent_paths(settings.sent_paths.value_or(QStringList()))
    , vocabulary(settings.vocabulary.value_or(WordCounter()))
    , documents(settings.origins ? settings.origins->documents : QStringList())
    , sentence_places(settings.origins ? settings.origins->places : SentencePlaces())
    , tagger(PosTagger::load(taggerFolder(settings.tagger_folder)))
    , parts_of_speech(settings.parts_of_speech)
    , sentences_given(settings.sent_paths.has_value())
    , vocabulary_given(settings.vocabulary.has_value())
    , search_bound(settings.max_k)
    , final_seed(settings.seed)
{
    qRegisterMetaType<WordCounter>();
    qRegisterMetaType<ClusterData>();
    qRegisterMetaType<SentenceFolderHold>();
    qRegisterMetaType<SentenceOrigins>();
    qRegisterMetaType<ReportSentences>();
}

ClusterFiles::~ClusterFiles() = default;

void ClusterFiles::stop_running()
{
    stop_requested = true;
    still_running = false;
}

bool ClusterFiles::stopped(const char *where)
{
    if (stop_test_hook) {
        stop_test_hook(where);
    }
    return !still_running;
}

void ClusterFiles::endWithProgress()
{
    emit signal_processing_unknown(0, 1);
    emit signal_processing_exact(1, 1);
}

bool ClusterFiles::counts(const QString &tag) const
{
    return parts_of_speech.counts(tag);
}

bool ClusterFiles::target_inside_source(const QString &source, const QString &target)
{
    if (source.isEmpty() || target.isEmpty()) {
        return false;
    }
    const QString from = resolved(source);
    const QString to = resolved(target);
    return to == from || to.startsWith(from.endsWith(QLatin1Char('/')) ? from : from + '/');
}

void ClusterFiles::refuse_clearing_what_is_needed() const
{
    // The folder this run writes into loses the cluster folders of the run
    // recorded there: never the sentences this run reads, and never without
    // the folders' own report being replaced too.
    const QString folder = create_output ? target_folder_path : report_folder_path;
    if (folder.isEmpty()) {
        return;
    }
    for (const QString &earlier : ClusterReport::earlier_run_folders(folder)) {
        if (target_inside_source(source_folder_path, earlier) ||
            target_inside_source(earlier, source_folder_path)) {
            fail(QStringLiteral("The source folder %1 and the cluster folder %2 of an earlier run "
                                "overlap, and writing into %3 would remove that folder. Copy the "
                                "sentences elsewhere first, or choose another folder.")
                     .arg(source_folder_path, earlier, folder));
        }
        if (!create_output) {
            fail(QStringLiteral("%1 holds the cluster folders of an earlier run (%2, ...); a "
                                "report alone would leave them without their report. Write the "
                                "report into another folder, or write cluster folders there.")
                     .arg(folder, QFileInfo(earlier).fileName()));
        }
    }
}

void ClusterFiles::walk(const QString &folder, QStringList &found)
{
    const QDir dir(folder);
    if (!dir.isReadable()) {
        return;
    }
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
        if (!std::filesystem::is_regular_file(QFile::encodeName(path).toStdString(), error)) {
            skipped << QStringLiteral("%1: not a regular file").arg(path);
            continue;
        }
        found << path;
    }
    for (const QFileInfo &entry : entries) {
        if (entry.isDir() && !entry.isSymLink()) {
            walk(entry.filePath(), found);
        }
    }
}

QStringList ClusterFiles::get_doc_paths(const QString &path)
{
    emit signal_processing_unknown(0, 0);
    QStringList found;
    if (!path.isEmpty() && QFileInfo(path).isDir()) {
        walk(path, found);
    }
    emit signal_processing_unknown(0, 1);
    return found;
}

QStringList ClusterFiles::get_doc_sentences(const QString &path) const
{
    QStringList found;
    for (const Prepared::Sentence &sentence : prepare(path, false).sentences) {
        found << sentence.text;
    }
    return found;
}

ClusterFiles::Prepared ClusterFiles::prepare(const QString &path, bool tag) const
{
    Prepared prepared;
    try {
        const DecodedDocument document = DecodedDocument::read(path, kMaxDocumentBytes);
        const QString &text = document.text();
        auto keep = [&](int begin, int end, QStringList words) {
            const DecodedDocument::Place place = document.place(begin, end);
            const int index = static_cast<int>(prepared.sentences.size());
            prepared.sentences.push_back({text.mid(begin, end - begin),
                                          QString(),
                                          {-1, index, place.offset, place.length},
                                          std::move(words)});
        };
        if (tag) {
            // A stop is seen between the sentences of a long document too.
            const auto goOn = [this] { return bool(still_running); };
            for (const PosTagger::Sentence &sentence : tagger.sentences(text, goOn)) {
                keep(sentence.begin, sentence.end, countedWords(sentence.tokens));
            }
        } else {
            for (const SentenceSplitter::Span &span : tagger.split(text)) {
                keep(span.begin, span.end, QStringList());
            }
        }
        prepared.usable = true;
    } catch (const DecodedDocument::Unusable &e) {
        prepared.unusable = QString::fromUtf8(e.what());
    }
    return prepared;
}

QStringList ClusterFiles::countedWords(const std::vector<PosTagger::Token> &tokens) const
{
    QStringList words;
    for (const PosTagger::Token &token : tokens) {
        if (counts(token.coarse)) {
            words << token.text.toLower();
        }
    }
    return words;
}

QString ClusterFiles::save_sent(const QString &temp_dir, int doc_id, int sent_id,
                                const QString &sentence) const
{
    const QString path =
        QDir(temp_dir).filePath(QStringLiteral("%1_%2.txt").arg(doc_id).arg(sent_id));
    // The sentence folder is the run's own until signal_sent_paths hands it
    // over: written in place, not synced to disk.
    FileIO::writeNewText(path, sentence + QLatin1Char('\n'));
    return path;
}

void ClusterFiles::append_vocabulary(const QString &sentence)
{
    for (const QString &word : countedWords(tagger.tag_text(sentence))) {
        vocabulary.add(word);
    }
}

void ClusterFiles::filter_vocabulary()
{
    std::vector<WordCounter::Entry> kept = vocabulary.most_common();
    if (no_of_features > 0 && kept.size() > static_cast<size_t>(no_of_features)) {
        kept.resize(static_cast<size_t>(no_of_features));
    }
    WordCounter filtered;
    for (const auto &[word, count] : kept) {
        if (count > min_freq) {
            filtered.add(word, count);
        }
    }
    vocabulary = filtered;
}

std::optional<int> ClusterFiles::find_optimal_k(const numeric::SparseRows &X, int max_k)
{
    const bool cache = X.rows() <= max_cached_distances;
    // The squared distances for the k-means and (their roots) the silhouette,
    // held in their narrowest exact form: counts make every one of them a
    // whole number.
    const numeric::SquaredDistances squared =
        cache && max_k > 2
            ? numeric::SquaredDistances::between_rows(X, weighting == Weighting::Counts)
            : numeric::SquaredDistances(numeric::DenseRows(), true);
    const int count = std::max(0, max_k - 2);
    numeric::KMeansOptions searchOptions;
    searchOptions.centers = false; // the search needs the labels only
    // A fixed number of seeding candidates makes the seeding of every k the
    // head of one seeding of the largest k: each restart's seeding is drawn
    // once for the whole search.
    searchOptions.candidates = 2 + static_cast<int>(std::log(static_cast<double>(X.rows())));
    const std::optional<numeric::NestedSeedings> seedings =
        squared.size() > 0 && count > 0
            ? std::optional<numeric::NestedSeedings>(std::in_place, squared, max_k - 1, kSearchSeed,
                                                     searchOptions)
            : std::nullopt;

    // Whole values of k are the threads' work, taken in rising order: a thread
    // that loses its core to another program delays only its own k, never a
    // barrier of the others (the k-means and silhouette inside run on the
    // thread that took k). Progress is reported in order of k by the
    // engine's own thread, as the values below each k are done.
    std::vector<double> scores(static_cast<size_t>(count), 0.0);
    std::vector<double> inertias(static_cast<size_t>(count), 0.0);
    std::vector<std::atomic<bool>> done(static_cast<size_t>(count));
    std::atomic<int> next{0};
    std::atomic<bool> stopping{false};
    int reported = 0; // k values announced, by the engine's thread only
    double best_score = 0;
    int best_k = 0;
    const auto report = [&] {
        while (reported < count && (reported == 0 || done[static_cast<size_t>(reported - 1)])) {
            if (reported > 0 && scores[static_cast<size_t>(reported - 1)] > best_score) {
                best_score = scores[static_cast<size_t>(reported - 1)];
                best_k = reported + 1;
            }
            emit signal_search_progress(reported + 2, max_k, best_k, best_score);
            ++reported;
        }
    };
    numeric::ParallelFailure failure;
#pragma omp parallel
    {
        const bool engineThread = omp_get_thread_num() == 0;
        for (;;) {
            if (engineThread) {
                report();
            }
            if (stopping || stopped("in the k search")) {
                stopping = true;
                break;
            }
            const int i = next++;
            if (i >= count) {
                break;
            }
            failure.run([&] {
                const int k = i + 2;
                const numeric::KMeansResult result =
                    seedings ? numeric::kmeans(X, k, *seedings, searchOptions)
                             : numeric::kmeans(X, k, kSearchSeed, searchOptions);
                scores[static_cast<size_t>(i)] =
                    squared.size() > 0 ? numeric::silhouette_score(squared, result.labels, k)
                                       : numeric::silhouette_score(X, result.labels, k);
                inertias[static_cast<size_t>(i)] = result.inertia;
            });
            done[static_cast<size_t>(i)] = true;
        }
    }
    failure.rethrow();
    if (stopping) {
        emit signal_finished();
        return std::nullopt;
    }
    report();
    best_score = 0;
    best_k = 0;
    for (int i = 0; i < count; ++i) {
        if (scores[static_cast<size_t>(i)] > best_score) {
            best_score = scores[static_cast<size_t>(i)];
            best_k = i + 2;
        }
    }
    search_best_score = best_score;
    search_curve.clear();
    for (int i = 0; i < count; ++i) {
        search_curve.push_back(
            {i + 2, scores[static_cast<size_t>(i)], inertias[static_cast<size_t>(i)]});
    }
    return best_k;
}

std::vector<std::pair<ClusterReport::Folder, QList<int>>>
ClusterFiles::cluster_folders(const ClusterData::KMeans &kmeans) const
{
    // Clusters in order of their labels' first occurrence, then by size.
    std::vector<int> order;
    std::map<int, QList<int>> members;
    for (int i = 0; i < static_cast<int>(kmeans.labels.size()); ++i) {
        const int label = kmeans.labels[static_cast<size_t>(i)];
        if (!members.count(label)) {
            order.push_back(label);
        }
        members[label] << i;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&members](int a, int b) { return members[a].size() > members[b].size(); });
    std::vector<std::pair<ClusterReport::Folder, QList<int>>> folders;
    for (const int label : order) {
        ClusterReport::Folder folder{
            QStringLiteral("%1_%2").arg(label + 1).arg(members[label].size()), QStringList()};
        for (const int i : members[label]) {
            folder.files << QFileInfo(sent_paths[i]).fileName();
        }
        folders.emplace_back(std::move(folder), members[label]);
    }
    return folders;
}

void ClusterFiles::output_clusters(const ClusterData::KMeans &kmeans)
{
    const QDir target(target_folder_path);
    if (!target.exists() && !QDir().mkdir(target_folder_path)) {
        fail(QStringLiteral("Cannot create the target folder %1").arg(target_folder_path));
    }
    for (const auto &[cluster, rows] : cluster_folders(kmeans)) {
        const QString &name = cluster.name;
        FileIO::removeLink(target.filePath(name)); // never copy through a link
        if (!target.exists(name) && !target.mkdir(name)) {
            fail(QStringLiteral("Cannot create the cluster folder %1").arg(target.filePath(name)));
        }
        const QDir folder(target.filePath(name));
        for (const int i : rows) {
            const QString source = sent_paths[i];
            const QString copy = folder.filePath(QFileInfo(source).fileName());
            if (QFileInfo::exists(copy)) {
                QFile::remove(copy);
            }
            QFile file(source);
            if (!file.copy(copy)) {
                fail(QStringLiteral("Cannot copy %1 to %2: %3")
                         .arg(source, copy, file.errorString()));
            }
            QFile::setPermissions(copy, QFile::permissions(source));
        }
    }
}

template <class Work, class Use>
bool ClusterFiles::inBatches(int count, Work work, Use use)
{
    const int batch = documentsPerBatch();
    for (int first = 0; first < count; first += batch) {
        const int last = std::min(count, first + batch);
        std::vector<decltype(work(0))> done(static_cast<size_t>(last - first));
        numeric::ParallelFailure failure;
#pragma omp parallel for schedule(dynamic, 1)
        for (int i = first; i < last; ++i) {
            failure.run([&] { done[static_cast<size_t>(i - first)] = work(i); });
        }
        failure.rethrow();
        for (int i = first; i < last; ++i) {
            if (!use(i, done[static_cast<size_t>(i - first)])) {
                return false;
            }
        }
    }
    return true;
}

bool ClusterFiles::buildSentences()
{
    skipped.clear();
    documents = get_doc_paths(source_folder_path);
    if (documents.isEmpty()) {
        fail(QStringLiteral("There are no .txt files below %1").arg(source_folder_path));
    }
    scratch = SentenceFolder::create();
    emit signal_sentence_folder(scratch);
    sent_paths.clear();
    sentence_texts.clear();
    sentence_places.clear();
    counted = WordCounter();
    const bool tag = !vocabulary_given;
    int used = 0;
    const int total = documents.size();
    const bool complete = inBatches(
        total,
        [this, tag](int d) {
            Prepared document = prepare(documents.at(d), tag);
            for (Prepared::Sentence &sentence : document.sentences) {
                sentence.path = save_sent(scratch->path(), d, sentence.place.index, sentence.text);
            }
            return document;
        },
        [&](int d, Prepared &document) {
            if (stopped("before a document")) {
                return false;
            }
            if (!document.usable) {
                skipped << document.unusable;
            } else {
                ++used;
            }
            for (Prepared::Sentence &sentence : document.sentences) {
                if (stopped("before a sentence")) {
                    return false;
                }
                sentence.place.document = d;
                sent_paths << sentence.path;
                sentence_places.push_back(sentence.place);
                sentence_texts << std::move(sentence.text);
                for (const QString &word : qAsConst(sentence.words)) {
                    counted.add(word);
                }
            }
            emit signal_processing_exact(d + 1, total);
            return true;
        });
    if (!complete) {
        emit signal_finished();
        return false;
    }
    if (!skipped.isEmpty()) {
        emit signal_skipped_files(skipped);
    }
    if (used == 0) {
        fail(QStringLiteral("None of the .txt files below %1 could be read as text")
                 .arg(source_folder_path));
    }
    emit signal_sent_paths(sent_paths);
    emit signal_sentence_origins(SentenceOrigins{documents, sentence_places});
    return true;
}

bool ClusterFiles::readHandedSentences()
{
    // Sentence files handed over by an earlier run: read once, tagged when the
    // vocabulary is to be counted.
    sentence_texts.clear();
    counted = WordCounter();
    const bool tag = !vocabulary_given;
    const bool complete = inBatches(
        sent_paths.size(),
        [this, tag](int i) {
            Prepared::Sentence sentence;
            sentence.text = DecodedDocument::readUtf8(sent_paths.at(i), false);
            if (tag) {
                sentence.words = countedWords(tagger.tag_text(sentence.text));
            }
            return sentence;
        },
        [this](int, Prepared::Sentence &sentence) {
            if (!vocabulary_given && stopped("in the vocabulary phase")) {
                return false;
            }
            for (const QString &word : qAsConst(sentence.words)) {
                counted.add(word);
            }
            sentence_texts << std::move(sentence.text);
            return true;
        });
    if (!complete) {
        emit signal_finished();
    }
    return complete;
}

bool ClusterFiles::buildVocabulary()
{
    if (stopped("in the vocabulary phase")) {
        emit signal_finished();
        return false;
    }
    vocabulary = std::move(counted);
    counted = WordCounter();
    return true;
}

void ClusterFiles::main()
{
    if (const std::optional<QString> failure =
            ExceptionHandler::attempt([this] { run(); }, QStringLiteral("a clustering run"))) {
        emit signal_failed(*failure);
    }
}

void ClusterFiles::run()
{
    // A stop asked for between the start of the thread and this point holds.
    still_running = !stop_requested;
    clock.start();
    started = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    if (create_output && target_inside_source(source_folder_path, target_folder_path)) {
        fail(QStringLiteral("The target folder must not lie inside the source folder. "));
    }
    refuse_clearing_what_is_needed();
    if (sentences_given ? !readHandedSentences() : !buildSentences()) {
        return;
    }
    if (!vocabulary_given && !buildVocabulary()) {
        return;
    }
    filter_vocabulary();
    emit signal_vocabulary(vocabulary);
    emit signal_processing_unknown(0, 0);
    if (vocabulary.isEmpty()) {
        emit signal_error(QString());
        return;
    }

    QStringList words;
    for (const auto &entry : vocabulary.items()) {
        words << entry.first;
    }
    const numeric::SparseRows counts = Vectorizer(words).count_texts(sentence_texts);
    const numeric::SparseRows X =
        weighting == Weighting::TfIdf ? numeric::tfidf(counts) : numeric::SparseRows(counts);
    const int n = static_cast<int>(X.rows());
    seconds.insert(QStringLiteral("sentences"), clock.elapsed() / 1000.0);

    if (!matrix_path.isEmpty()) {
        LibsvmFile::write(matrix_path, X, words);
    }

    int k = no_of_clusters;
    if (given_labels) {
        if (static_cast<int>(given_labels->size()) != n) {
            fail(QStringLiteral("%1 labels were given for %2 sentences")
                     .arg(given_labels->size())
                     .arg(n));
        }
        const std::vector<int> labels = numbered(*given_labels);
        k = labels.empty() ? 0 : *std::max_element(labels.begin(), labels.end()) + 1;
    } else if (auto_custer_size) {
        const qint64 searchStart = clock.elapsed();
        // The bound is cut to the sentences before any sum: a bound near the
        // largest int must not wrap round.
        const int max_k = (search_bound ? std::min(*search_bound, n - 1) : n - 1) + 1;
        const std::optional<int> found = find_optimal_k(X, max_k);
        if (!found) {
            return;
        }
        k = *found;
        seconds.insert(QStringLiteral("search"), (clock.elapsed() - searchStart) / 1000.0);
        emit signal_cluster_size(k);
    }
    if (stopped("after the count matrix")) {
        endWithProgress();
        emit signal_finished();
        return;
    }
    if (k > n && n > 0) {
        emit signal_error(QStringLiteral("%1 clusters were asked for, but there are only %2 "
                                         "sentences; choose at most %3")
                              .arg(k)
                              .arg(n)
                              .arg(std::max(1, n - 1)));
        return;
    }
    if (k <= 0 || k > n) {
        emit signal_error(QString());
        return;
    }

    std::optional<ClusterData> clustered;
    try {
        clustered = cluster(counts, X, k, words);
    } catch (const std::invalid_argument &) {
        emit signal_error(QString());
        return;
    }
    if (!clustered) {
        emit signal_finished();
        return;
    }
    const ClusterData &data = *clustered;
    if (stopped("after the projection")) {
        endWithProgress();
        emit signal_finished();
        return;
    }
    emit signal_cluster_data(data);
    emit signal_report(reportSentences({}), runRecord(data));
    // The folders and the report are written before the run counts as
    // finished, so that a write that fails ends it as failed.
    writeOutput(data);
    emit signal_finished();
    endWithProgress();
}

std::optional<ClusterData> ClusterFiles::cluster(const numeric::SparseRows &counts,
                                                 const numeric::SparseRows &rows, int k,
                                                 const QStringList &words)
{
    ClusterData data;
    if (auto_custer_size && !given_labels) {
        data.silhouette = search_best_score;
        data.search = search_curve;
    }
    data.kmeans.seed = given_labels ? 0
                       : final_seed
                           ? *final_seed
                           : (std::uint64_t(std::random_device()()) << 32) ^ std::random_device()();
    qint64 from = clock.elapsed();
    const auto lap = [this, &from](const char *phase) {
        const qint64 now = clock.elapsed();
        seconds.insert(QLatin1String(phase), (now - from) / 1000.0);
        from = now;
    };
    if (given_labels) {
        data.kmeans.labels = numbered(*given_labels);
        data.kmeans.centers = numeric::cluster_means(rows, data.kmeans.labels, k);
    } else {
        numeric::KMeansResult result = numeric::kmeans(rows, k, data.kmeans.seed);
        lap("kmeans");
        data.kmeans.labels = std::move(result.labels);
        data.kmeans.centers = std::move(result.centers);
    }
    if (stopped("after the final k-means")) {
        return std::nullopt;
    }
    const numeric::Pca pca(rows, 2);
    data.data2D = pca.transform(rows);
    data.centers2D = pca.transform(data.kmeans.centers);
    lap("projection");
    std::vector<double> tagged;
    tagged.reserve(vocabulary.items().size());
    for (const auto &entry : vocabulary.items()) {
        tagged.push_back(static_cast<double>(entry.second));
    }
    ClusterProfile::describe(data, counts, rows, words, tagged, sentence_texts);
    lap("profile");
    return data;
}

std::vector<ClusterReport::Sentence> ClusterFiles::reportSentences(const QStringList &files) const
{
    const ArticleIds ids = ArticleIds::forFolder(source_folder_path);
    const QDir source(source_folder_path);
    std::vector<ClusterReport::Sentence> sentences(static_cast<size_t>(sent_paths.size()));
    for (int i = 0; i < sent_paths.size(); ++i) {
        ClusterReport::Sentence &sentence = sentences[static_cast<size_t>(i)];
        sentence.file = files.value(i, QFileInfo(sent_paths[i]).fileName());
        sentence.text = sentence_texts.value(i).trimmed();
        // A file's byte-order mark is no part of its first sentence.
        if (sentence.text.startsWith(QChar(0xFEFF))) {
            sentence.text = sentence.text.mid(1).trimmed();
        }
        const SentencePlace place = static_cast<size_t>(i) < sentence_places.size()
                                        ? sentence_places[static_cast<size_t>(i)]
                                        : SentencePlace();
        if (place.document >= 0 && place.document < documents.size()) {
            sentence.place = place;
            sentence.source = source.relativeFilePath(documents[place.document]);
            sentence.article = ids.idOf(documents[place.document]);
        }
    }
    return sentences;
}

QJsonObject ClusterFiles::runRecord(const ClusterData &data) const
{
    QJsonArray parts;
    for (const CoarseTag tag : PartsOfSpeech::kAll) {
        if (parts_of_speech.has(tag)) {
            parts.append(PartsOfSpeech::nameOf(tag));
        }
    }
    QJsonObject settings{
        {QStringLiteral("source_folder"), source_folder_path},
        {QStringLiteral("target_folder"), create_output ? target_folder_path : QString()},
        {QStringLiteral("parts_of_speech"), parts},
        {QStringLiteral("weighting"), weightingName(weighting)},
        {QStringLiteral("auto_k"), auto_custer_size},
        {QStringLiteral("max_features"), no_of_features > 0 ? no_of_features : -1},
        {QStringLiteral("min_freq"), min_freq},
    };
    if (given_labels) {
        settings.insert(QStringLiteral("labels_given"), true);
    } else if (!auto_custer_size) {
        settings.insert(QStringLiteral("k"), no_of_clusters);
    }
    if (search_bound) {
        settings.insert(QStringLiteral("max_k"), *search_bound);
    }
    if (spreadsheet_safe) {
        settings.insert(QStringLiteral("spreadsheet_safe"), true);
    }
    return QJsonObject{
        {QStringLiteral("program"), QStringLiteral("Morvane")},
        {QStringLiteral("version"), QStringLiteral(APP_VERSION)},
        {QStringLiteral("settings"), settings},
        {QStringLiteral("seed"),
         given_labels ? QJsonValue() : QJsonValue(QString::number(data.kmeans.seed))},
        {QStringLiteral("sentences"), static_cast<int>(data.kmeans.labels.size())},
        {QStringLiteral("vocabulary"), static_cast<int>(vocabulary.items().size())},
        {QStringLiteral("k"), static_cast<int>(data.kmeans.centers.rows())},
        {QStringLiteral("silhouette"),
         data.silhouette ? QJsonValue(*data.silhouette) : QJsonValue()},
        {QStringLiteral("started"), started},
        {QStringLiteral("finished"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
        {QStringLiteral("seconds"), seconds},
    };
}

void ClusterFiles::writeOutput(const ClusterData &data)
{
    const QString folder = create_output ? target_folder_path : report_folder_path;
    if (folder.isEmpty()) {
        return;
    }
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        fail(QStringLiteral("Cannot create the folder %1").arg(folder));
    }
    for (const QString &warning : ClusterReport::clear_earlier_run(folder)) {
        emit signal_warning(warning);
    }
    std::vector<ClusterReport::Folder> folders;
    // Each sentence's file as the report names it: inside its cluster folder
    // when there are folders.
    QStringList files;
    if (create_output) {
        std::vector<QString> placed(static_cast<size_t>(sent_paths.size()));
        for (auto &[cluster, rows] : cluster_folders(data.kmeans)) {
            for (int r = 0; r < rows.size(); ++r) {
                placed[static_cast<size_t>(rows[r])] = cluster.name + '/' + cluster.files[r];
            }
            folders.push_back(std::move(cluster));
        }
        files = QStringList(placed.begin(), placed.end());
    }
    const ClusterReport report(data, reportSentences(files), runRecord(data));
    report.write_record(folder, folders);
    if (create_output) {
        output_clusters(data.kmeans);
    }
    report.write(folder, folders);
}
