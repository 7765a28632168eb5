// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterFiles.h"

#include "ArticleIds.h"
#include "ClusterOutput.h"
#include "ClusterProfile.h"
#include "ExceptionHandler.h"
#include "Fail.h"
#include "GetBaseNames.h"
#include "KMeans.h"
#include "KSearch.h"
#include "LibsvmFile.h"
#include "Pca.h"
#include "SentenceCorpus.h"
#include "TfIdf.h"
#include "Vectorizer.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <random>
#include <stdexcept>

namespace {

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

} // namespace

QString ClusterFiles::no_clusters_message(const QString &reason)
{
    return reason.isEmpty()
               ? QStringLiteral("The current settings could not produce clusters. Try increasing "
                                "the max features or decreasing the min frequency. ")
               : QStringLiteral("The current settings could not produce clusters: %1. ")
                     .arg(reason);
}

std::shared_ptr<const PosTagger> ClusterFiles::load_tagger(const QString &folder)
{
    return std::make_shared<const PosTagger>(
        PosTagger::load(folder.isEmpty() ? GetBaseNames(GetBaseNames::sourceFolderForThisProgram())
                                               .resource_path(QStringLiteral("en_tagger"))
                                         : folder));
}

ClusterFiles::ClusterFiles(Settings settings)
    : given(std::move(settings))
    , tagger(given.tagger ? given.tagger : load_tagger(given.tagger_folder))
    , sentence_files(given.sent_paths.value_or(QStringList()))
    , documents(given.origins ? given.origins->documents : QStringList())
    , sentence_places(given.origins ? given.origins->places : SentencePlaces())
    , vocabulary(given.vocabulary.value_or(WordCounter()))
{
    qRegisterMetaType<WordCounter>();
    qRegisterMetaType<ClusterData>();
    qRegisterMetaType<SentenceFolderHold>();
    qRegisterMetaType<SentenceOrigins>();
    qRegisterMetaType<ReportSentences>();
    qRegisterMetaType<RunRecord>();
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

bool ClusterFiles::makeSentences()
{
    const QString &source = given.source_folder_path;
    emit signal_processing_unknown(0, 0);
    QStringList skipped;
    documents = SentenceCorpus::documents_below(source, skipped);
    emit signal_processing_unknown(0, 1);
    if (documents.isEmpty()) {
        fail(QStringLiteral("There are no .txt files below %1").arg(source));
    }
    scratch = SentenceFolder::create();
    emit signal_sentence_folder(scratch);
    SentenceCorpus corpus(tagger, given.parts_of_speech);
    const SentenceCorpus::Hooks hooks{
        [this](const char *where) { return stopped(where); },
        [this] { return bool(still_running); },
        [this](int done, int total) { emit signal_processing_exact(done, total); }};
    if (!corpus.make(documents, scratch->path(), !given.vocabulary, hooks)) {
        emit signal_finished();
        return false;
    }
    skipped << corpus.skipped();
    if (!skipped.isEmpty()) {
        emit signal_skipped_files(skipped);
    }
    if (corpus.used() == 0) {
        fail(QStringLiteral("None of the .txt files below %1 could be read as text").arg(source));
    }
    sentence_files = corpus.files();
    sentence_texts = corpus.texts();
    sentence_places = corpus.places();
    if (!given.vocabulary) {
        vocabulary = corpus.take_counts();
    }
    emit signal_sent_paths(sentence_files);
    emit signal_sentence_origins(SentenceOrigins{documents, sentence_places});
    return true;
}

bool ClusterFiles::readHandedSentences()
{
    // Sentence files handed over by an earlier run: read once, tagged when the
    // vocabulary is to be counted.
    SentenceCorpus corpus(tagger, given.parts_of_speech);
    const SentenceCorpus::Hooks hooks{[this](const char *where) { return stopped(where); },
                                      [this] { return bool(still_running); }, [](int, int) {}};
    if (!corpus.read(sentence_files, !given.vocabulary, hooks)) {
        emit signal_finished();
        return false;
    }
    sentence_texts = corpus.texts();
    if (!given.vocabulary) {
        vocabulary = corpus.take_counts();
    }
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
    if (given.create_output &&
        ClusterOutput::target_inside_source(given.source_folder_path, given.target_folder_path)) {
        fail(QString::fromUtf8(ClusterOutput::kTargetInsideSource));
    }
    const ClusterOutput output(given.source_folder_path, given.target_folder_path,
                               given.create_output, given.report_folder_path);
    output.refuse_clearing_what_is_needed();
    if (given.sent_paths ? !readHandedSentences() : !makeSentences()) {
        return;
    }
    if (!given.vocabulary && stopped("in the vocabulary phase")) {
        emit signal_finished();
        return;
    }
    vocabulary = vocabulary.kept(std::max(0, given.no_of_features), given.min_freq);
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
        given.weighting == Weighting::TfIdf ? numeric::tfidf(counts) : numeric::SparseRows(counts);
    const int n = static_cast<int>(X.rows());
    seconds.emplace_back(QStringLiteral("sentences"), clock.elapsed() / 1000.0);

    if (!given.matrix_path.isEmpty()) {
        LibsvmFile::write(given.matrix_path, X, words);
    }

    int k = given.no_of_clusters;
    if (given.labels) {
        if (static_cast<int>(given.labels->size()) != n) {
            fail(QStringLiteral("%1 labels were given for %2 sentences")
                     .arg(given.labels->size())
                     .arg(n));
        }
        const std::vector<int> labels = numbered(*given.labels);
        k = labels.empty() ? 0 : *std::max_element(labels.begin(), labels.end()) + 1;
    } else if (given.auto_custer_size) {
        const qint64 searchStart = clock.elapsed();
        const std::optional<int> found =
            searchK(X, given.max_k ? std::min(*given.max_k, n - 1) : n - 1);
        if (!found) {
            return;
        }
        k = *found;
        seconds.emplace_back(QStringLiteral("search"), (clock.elapsed() - searchStart) / 1000.0);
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
    const RunRecord record = runRecord(data);
    emit signal_cluster_data(data);
    emit signal_report(reportSentences({}), record);
    // The folders and the report are written before the run counts as
    // finished, so that a write that fails ends it as failed.
    output.write(
        data, sentence_files, [this](const QStringList &files) { return reportSentences(files); },
        record, [this](const QString &warning) { emit signal_warning(warning); });
    emit signal_finished();
    endWithProgress();
}

std::optional<int> ClusterFiles::searchK(const numeric::SparseRows &X, int largest_k)
{
    std::optional<numeric::KSearch::Result> found = numeric::KSearch::run(
        X, largest_k, given.weighting == Weighting::Counts, given.max_cached_distances,
        [this](int k, int largest, int best_k, double best) {
            emit signal_search_progress(k, largest, best_k, best);
        },
        [this] { return stopped("in the k search"); });
    if (!found) {
        emit signal_finished();
        return std::nullopt;
    }
    search = std::move(*found);
    return search.best_k;
}

std::optional<ClusterData> ClusterFiles::cluster(const numeric::SparseRows &counts,
                                                 const numeric::SparseRows &rows, int k,
                                                 const QStringList &words)
{
    ClusterData data;
    if (given.auto_custer_size && !given.labels) {
        data.silhouette = search.best_silhouette;
        data.search = search.curve;
    }
    data.kmeans.seed = given.labels ? 0
                       : given.seed
                           ? *given.seed
                           : (std::uint64_t(std::random_device()()) << 32) ^ std::random_device()();
    qint64 from = clock.elapsed();
    const auto lap = [this, &from](const char *phase) {
        const qint64 now = clock.elapsed();
        seconds.emplace_back(QLatin1String(phase), (now - from) / 1000.0);
        from = now;
    };
    if (given.labels) {
        data.kmeans.labels = numbered(*given.labels);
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
    const ArticleIds ids = ArticleIds::forFolder(given.source_folder_path);
    const QDir source(given.source_folder_path);
    std::vector<ClusterReport::Sentence> sentences(static_cast<size_t>(sentence_files.size()));
    for (int i = 0; i < sentence_files.size(); ++i) {
        ClusterReport::Sentence &sentence = sentences[static_cast<size_t>(i)];
        sentence.file = files.value(i, QFileInfo(sentence_files[i]).fileName());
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

RunRecord ClusterFiles::runRecord(const ClusterData &data) const
{
    RunRecord run;
    run.source_folder = given.source_folder_path;
    run.target_folder = given.create_output ? given.target_folder_path : QString();
    for (const CoarseTag tag : PartsOfSpeech::kAll) {
        if (given.parts_of_speech.has(tag)) {
            run.parts_of_speech << PartsOfSpeech::nameOf(tag);
        }
    }
    run.weighting = given.weighting;
    run.auto_k = given.auto_custer_size;
    run.max_features = given.no_of_features > 0 ? given.no_of_features : -1;
    run.min_freq = given.min_freq;
    run.labels_given = given.labels.has_value();
    if (!given.auto_custer_size) {
        run.asked_k = given.no_of_clusters;
    }
    run.max_k = given.max_k;
    run.spreadsheet_safe = given.spreadsheet_safe;
    if (!given.labels) {
        run.seed = data.kmeans.seed;
    }
    run.sentences = static_cast<int>(data.kmeans.labels.size());
    run.vocabulary = static_cast<int>(vocabulary.items().size());
    run.k = static_cast<int>(data.kmeans.centers.rows());
    run.silhouette = data.silhouette;
    run.started = started;
    run.finished = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    run.seconds = seconds;
    return run;
}
