// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterFiles.h"
#include "ClusterOutput.h"
#include "CsvTable.h"
#include "ReportRecorder.h"
#include "RunLines.h"
#include "StopList.h"
#include "TestFiles.h"
#include "Weightings.h"

#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <cmath>
#include <set>
#include <sys/stat.h>
#include <sys/time.h>

namespace {

// Runs the clustering engine from source folder to written report on tiny corpora and checks what
// it signals, writes and refuses. A test fills the local Settings, engine() turns them into the
// engine's own and connects its signals, and the test then calls main() and compares the events,
// which are kept as short lines of text in the order they came. Where the contents matter, Handed
// or a connection made in the test keeps them. Stops are made from a hook the engine calls at
// named places, so they do not depend on timing.
const QString kModel = QStringLiteral(APP_TAGGER_MODEL);

// A file that cannot be opened reads as "<missing>", so a failed comparison tells a file that is
// not there from an empty one.
QString read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll())
                                          : QStringLiteral("<missing>");
}

// Two documents on two topics, three sentences each.
void writeCorpus(const QString &folder)
{
    // The documents are taken with cats.txt first, so its sentences are 0 to 2 and the market's 3
    // to 5, with files named 0_0 to 0_2 and 1_0 to 1_2. The second lies in a subfolder, which the
    // engine must search too.
    writeFile(folder + "/cats.txt",
              "The cat chased the mouse. The cat slept on the mat.\nThe cat drank the milk.");
    writeFile(folder + "/sub/market.txt",
              "The market fell today. Investors sold the stocks. The market recovered.");
}

// The settings the tests vary, with defaults that suit a handful of sentences. engine() copies
// them field by field, so a field added here does nothing until it is copied there as well.
struct Settings
{
    QString source;
    // Unset, the engine cuts the documents below the source into sentences; set, it reads these
    // sentence files and leaves the source alone.
    std::optional<QStringList> sentences;
    std::optional<WordCounter> vocabulary;
    QString target;
    int k = 2;
    // True lets the run search for k, with maxK as the upper bound; k counts only when this is
    // false.
    bool automatic = true;
    // Bounds the number of words in the vocabulary. At -1 there is no cut: the test with 60
    // documents gets all of its 62 words.
    int features = -1;
    int minFreq = 1;
    bool output = false;
    std::optional<int> maxK;
    Weighting weighting = Weighting::Counts;
    std::optional<std::uint64_t> seed;
    int silhouetteSample = ClusterChoices::kDefaultSilhouetteSample;
    int searchFitSample = ClusterChoices::kDefaultSearchFitSample;
    // True keeps each sentence as a file in a temporary folder, false keeps the sentences in
    // memory. The output has to be the same both ways.
    bool scratch = true;
    int stabilityRuns = ClusterChoices::kDefaultStabilityRuns;
    bool includeFragments = false;
    // The bound below which a sentence counts as of no topic. Only the test of that feature sets
    // it, and a value of 0 sets no sentence aside.
    std::optional<double> noTopicBelow;
    std::shared_ptr<const ClusterData> previewed;
    QString matrix;
};

// What a run handed out besides its events.
struct Handed
{
    SentenceFolderHold folder; // keeps the sentence files
    QStringList sentences;
    SentenceOrigins origins;
    WordCounter vocabulary;
};

// Builds an engine and connects it but does not start it, so a test can add connections, a hook or
// an early stop before it calls main(). The lambdas keep a reference to events and the pointer
// handed, and both must outlive the engine's run.
std::unique_ptr<ClusterFiles> engine(const Settings &s, QStringList &events,
                                     Handed *handed = nullptr)
{
    // The tagger is loaded at the first call and then shared by all engines, which saves loading
    // the model for each run.
    static const std::shared_ptr<const PosTagger> tagger = ClusterFiles::load_tagger(kModel);
    ClusterFiles::Settings settings;
    settings.source_folder_path = s.source;
    settings.sent_paths = s.sentences;
    settings.vocabulary = s.vocabulary;
    settings.target_folder_path = s.target;
    settings.no_of_clusters = s.k;
    settings.auto_custer_size = s.automatic;
    settings.no_of_features = s.features;
    settings.min_freq = s.minFreq;
    settings.create_output = s.output;
    settings.max_k = s.maxK;
    settings.weighting = s.weighting;
    settings.seed = s.seed;
    settings.silhouette_sample = s.silhouetteSample;
    settings.search_fit_sample = s.searchFitSample;
    settings.scratch_files = s.scratch;
    settings.stability_runs = s.stabilityRuns;
    settings.include_fragments = s.includeFragments;
    settings.no_topic_below = s.noTopicBelow;
    settings.previewed = s.previewed;
    settings.matrix_path = s.matrix;
    settings.tagger = tagger;
    auto e = std::make_unique<ClusterFiles>(settings);
    // The pointer stays good after the unique_ptr is moved out to the caller. As the engine is
    // also the receiver of its own connections, they end with it.
    ClusterFiles *raw = e.get();
    if (handed) {
        QObject::connect(raw, &ClusterFiles::signal_sentence_folder, raw,
                         [handed](const SentenceFolderHold &f) { handed->folder = f; });
        QObject::connect(raw, &ClusterFiles::signal_sent_paths, raw,
                         [handed](const QStringList &p) { handed->sentences = p; });
        QObject::connect(raw, &ClusterFiles::signal_sentence_origins, raw,
                         [handed](const SentenceOrigins &o) { handed->origins = o; });
        QObject::connect(raw, &ClusterFiles::signal_vocabulary, raw,
                         [handed](const WordCounter &v) { handed->vocabulary = v; });
    }
    QObject::connect(raw, &ClusterFiles::signal_processing_unknown, raw, [&events](int a, int b) {
        events << QStringLiteral("unknown %1 %2").arg(a).arg(b);
    });
    QObject::connect(raw, &ClusterFiles::signal_processing_exact, raw, [&events](int a, int b) {
        events << QStringLiteral("exact %1 %2").arg(a).arg(b);
    });
    // Only the number of sentences becomes an event. The paths differ from run to run, so they
    // could not stand in a list of expected events.
    QObject::connect(raw, &ClusterFiles::signal_sent_paths, raw, [&events](const QStringList &p) {
        events << QStringLiteral("sentences %1").arg(p.size());
    });
    QObject::connect(raw, &ClusterFiles::signal_vocabulary, raw,
                     [&events](const WordCounter &) { events << QStringLiteral("vocabulary"); });
    QObject::connect(raw, &ClusterFiles::signal_cluster_size, raw,
                     [&events](int k) { events << QStringLiteral("size %1").arg(k); });
    QObject::connect(raw, &ClusterFiles::signal_cluster_data, raw,
                     [&events](const ClusterData &) { events << QStringLiteral("data"); });
    QObject::connect(raw, &ClusterFiles::signal_finished, raw,
                     [&events] { events << QStringLiteral("finished"); });
    QObject::connect(raw, &ClusterFiles::signal_error, raw, [&events](const QString &reason) {
        // An error without a reason is the bare word "error", with no blank after it, so tests can
        // compare it whole.
        events << (reason.isEmpty() ? QStringLiteral("error") : QStringLiteral("error ") + reason);
    });
    QObject::connect(raw, &ClusterFiles::signal_skipped_files, raw,
                     [&events](const QStringList &files) {
                         // The files are joined with a bar, so n skipped files show as n - 1 bars
                         // in one event.
                         events << QStringLiteral("skipped ") + files.join(QLatin1Char('|'));
                     });
    QObject::connect(raw, &ClusterFiles::signal_failed, raw,
                     [&events](const QString &m) { events << QStringLiteral("failed ") + m; });
    return e;
}

QStringList names(const QStringList &paths)
{
    QStringList found;
    for (const QString &p : paths) {
        found << QFileInfo(p).fileName();
    }
    return found;
}

} // namespace

// Each slot is a test with a temporary folder of its own, so none needs another to have run first.
class ClusterFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void sentence_files_and_document_indexes();
    void many_documents_keep_their_order();
    // Qt Test calls this before endings, found by the suffix _data, and then runs endings once for
    // each row.
    void endings_data();
    void endings();
    void search_over_its_sample_bound_says_so();
    void stop_before_the_run_starts_holds();
    void k_out_of_range_is_an_error();
    void one_cluster_one_folder_reused();
    void sentences_in_memory_give_the_same_output();
    void clusters_carry_their_stability();
    void stop_in_the_cluster_folders_leaves_their_record();
    void cluster_folders_in_most_common_order();
    void run_handed_sentences_and_vocabulary();
    void unusable_sources_are_skipped();
    void sources_without_text_fail_clearly();
    void target_inside_source_is_refused();
    void sentence_folder_lives_while_held();
    void topics_follow_the_subject();
    void fragments_are_set_aside_and_reported();
    void sentences_of_no_topic_are_set_aside();
    void words_never_matched_take_no_place();
    void a_second_run_into_one_folder_fails();
    void create_clusters_writes_the_previewed_clusters();
};

void ClusterFilesTest::sentence_files_and_document_indexes()
{
    QTemporaryDir dir;
    // The literal is in two parts because a hex escape takes in every hex digit that follows:
    // written together, the F of "First" would become part of the last byte.
    writeFile(dir.path() + "/a.txt", "\xEF\xBB\xBF"
                                     "First one. Second one.");
    // A document with nothing but blanks gives no sentence but keeps its number, which is why the
    // sentence files go from 0_1 straight to 2_0.
    writeFile(dir.path() + "/s/empty.txt", "   \n\n ");
    writeFile(dir.path() + "/s/t/c.txt", "Third\r\ndocument \xF0\x9F\x98\x80 here. And its end");
    QStringList events;
    Settings s;
    s.source = dir.path();
    s.minFreq = 100; // stop after the vocabulary
    Handed handed;
    engine(s, events, &handed)->main();
    const QStringList &paths = handed.sentences;
    QCOMPARE(names(paths), (QStringList{"0_0.txt", "0_1.txt", "2_0.txt", "2_1.txt"}));
    QFile first(paths[0]);
    QVERIFY(first.open(QIODevice::ReadOnly));
    QCOMPARE(first.readAll(), QByteArray("\xEF\xBB\xBF"
                                         "First one.\n")); // the mark stays in the first sentence
    QCOMPARE(read(paths[2]), QString::fromUtf8("Third\ndocument \xF0\x9F\x98\x80 here.\n"));
    QCOMPARE(read(paths[3]), QStringLiteral("And its end\n"));
    // Places count code points of the file's text: "\r\n" as two, the
    // surrogate pair as one, the byte-order mark not at all.
    QCOMPARE(names(handed.origins.documents), (QStringList{"a.txt", "empty.txt", "c.txt"}));
    // Each entry is document, sentence, start and length. "First one." is 10 long, so after the
    // blank the next starts at 11. In c.txt, "Third" is 5, the line end 2, "document" 8, the emoji
    // with its blanks 3 and "here." 5, together 23, so the next sentence starts at 24.
    QCOMPARE(handed.origins.places,
             (SentencePlaces{{0, 0, 0, 10}, {0, 1, 11, 11}, {2, 0, 0, 23}, {2, 1, 24, 11}}));
    // Three documents are counted, the empty one included. No word occurs 100 times, so the
    // vocabulary comes out empty and the run ends in an error with no reason given.
    QCOMPARE(events,
             (QStringList{"unknown 0 0", "unknown 0 1", "exact 1 3", "exact 2 3", "exact 3 3",
                          "sentences 4", "vocabulary", "unknown 0 0", "error"}));
}

void ClusterFilesTest::many_documents_keep_their_order()
{
    // More documents than the threads take at once: sentences and words
    // still come in the order of the documents.
    QTemporaryDir dir;
    QHash<QString, QString> wordOf; // file name -> its own word
    for (int d = 0; d < 60; ++d) {
        // Two letters make a word of its own for each document: document 0 gets "waa", 27 gets
        // "wbb" and 59 gets "wch".
        const QString word = QStringLiteral("w") + QChar('a' + d / 26) + QChar('a' + d % 26);
        const QString name = QStringLiteral("%1.txt").arg(d);
        writeFile(dir.filePath(name), QStringLiteral("%1 beta. Gamma %1.").arg(word).toUtf8());
        wordOf.insert(name, word);
    }
    QStringList events;
    Settings s;
    s.source = dir.path();
    s.minFreq = 0;
    s.automatic = false;
    s.includeFragments = true; // sentences of two words each
    Handed handed;
    engine(s, events, &handed)->main();
    QVERIFY(events.contains(QStringLiteral("data")));
    QCOMPARE(handed.origins.documents.size(), 60);
    QStringList expectedNames;
    // The two shared words come first with 60 each, then the documents' own words with 2 each.
    // Words of equal count keep the order in which they were met, so beta stands before gamma and
    // the rest follow the documents.
    QStringList expectedWords{"beta:60", "gamma:60"};
    for (int d = 0; d < 60; ++d) {
        // The word is looked up by file name and not by d, since the test takes the order of the
        // documents from the engine: 10.txt may well come before 2.txt.
        const QString word = wordOf.value(QFileInfo(handed.origins.documents[d]).fileName());
        expectedNames << QStringLiteral("%1_0.txt").arg(d) << QStringLiteral("%1_1.txt").arg(d);
        expectedWords << word + ":2";
        // Each document gives two sentences, so the second one of document d is at 2d + 1. Were
        // the results of two threads swapped, the word in it would belong to another document.
        QCOMPARE(read(handed.sentences[2 * d + 1]), "Gamma " + word + ".\n");
    }
    QCOMPARE(names(handed.sentences), expectedNames);
    QStringList words;
    for (const auto &[word, count] : handed.vocabulary.items()) {
        words << QStringLiteral("%1:%2").arg(word).arg(count);
    }
    QCOMPARE(words, expectedWords);
}

// Each row names the place to stop at, the weighting and the events expected. The places must be
// spelled as the engine passes them to the hook: a misspelt one never stops the run, and the row
// then sees the events of a full run.
void ClusterFilesTest::endings_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("weighting");
    QTest::addColumn<QStringList>("expected");
    const QStringList sentences{"unknown 0 0", "unknown 0 1", "exact 1 2", "exact 2 2",
                                "sentences 6"};
    const QStringList counted = sentences + QStringList{"vocabulary", "unknown 0 0"};
    // Ends a run stopped while a progress of unknown length is shown: the progress is closed with
    // "unknown 0 1" and "exact 1 1" before "finished" is sent.
    const QStringList ended{"unknown 0 1", "exact 1 1", "finished"};
    const QString counts = QStringLiteral("counts");
    QTest::newRow("before a document")
        << "before a document" << counts << QStringList{"unknown 0 0", "unknown 0 1", "finished"};
    QTest::newRow("before a sentence")
        << "before a sentence" << counts << QStringList{"unknown 0 0", "unknown 0 1", "finished"};
    // The sentences have been handed out by now but the vocabulary has not, so a stop here must
    // not send a half-counted one.
    QTest::newRow("in the vocabulary phase")
        << "in the vocabulary phase" << counts << sentences + QStringList{"finished"};
    // Computations that give up midway end the run as stopped.
    QTest::newRow("in the word counts") << "in the word counts" << counts << counted + ended;
    // This place is reached only with the topics weighting, so this row alone asks for it.
    QTest::newRow("in the topic space") << "in the topic space"
                                        << "topics" << counted + ended;
    // Stopped before a k was found, so there is no "size" event. The places after the search do
    // have one.
    QTest::newRow("in the k search")
        << "in the k search" << counts << counted + QStringList{"finished"};
    QTest::newRow("after the count matrix")
        << "after the count matrix" << counts << counted + QStringList{"size k"} + ended;
    QTest::newRow("in the final k-means")
        << "in the final k-means" << counts << counted + QStringList{"size k"} + ended;
    QTest::newRow("in the stability runs")
        << "in the stability runs" << counts << counted + QStringList{"size k"} + ended;
    QTest::newRow("after the final k-means")
        << "after the final k-means" << counts << counted + QStringList{"size k", "finished"};
    QTest::newRow("in the projection")
        << "in the projection" << counts << counted + QStringList{"size k"} + ended;
    QTest::newRow("in the description")
        << "in the description" << counts << counted + QStringList{"size k"} + ended;
    QTest::newRow("after the projection")
        << "after the projection" << counts << counted + QStringList{"size k"} + ended;
    // Stopped while the report rows are made: no cluster data half shown.
    QTest::newRow("in the report")
        << "in the report" << counts << counted + QStringList{"size k"} + ended;
    // A full run sends "data" and "finished" first and closes the progress after them, the other
    // way round from a stopped run.
    QTest::newRow("success") << "" << counts
                             << counted + QStringList{"size k", "data", "finished", "unknown 0 1",
                                                      "exact 1 1"};
}

void ClusterFilesTest::endings()
{
    QFETCH(QString, place);
    QFETCH(QString, weighting);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    writeCorpus(dir.path());
    // A search that scores every sentence, and one that scores a sample.
    for (const int sample : {ClusterChoices::kDefaultSilhouetteSample, 4}) {
        QStringList events;
        Settings s;
        s.source = dir.path();
        s.silhouetteSample = sample;
        // The name in the data row must be a known weighting, since the result of the lookup is
        // used without a check.
        s.weighting = Weightings::named(weighting)->weighting;
        auto e = engine(s, events);
        ClusterFiles *raw = e.get();
        // Stops the run from inside, on the engine's own call, so the place is the same on every
        // machine and no second thread or waiting is needed.
        e->set_stop_test_hook([raw, place](const char *where) {
            if (place == QLatin1String(where)) {
                raw->stop_running();
            }
        });
        e->main();
        // Which k the search finds is the clustering's business here.
        events.replaceInStrings(QRegularExpression(QStringLiteral("^size \\d+$")),
                                QStringLiteral("size k"));
        QCOMPARE(events, expected);
    }
}

// Above the bound the search scores a sample, and above the other its k-means
// cluster one: their sizes and seeds reach the run record and the curve
// carries each score's error; at or below them, nothing of a sample is said.
void ClusterFilesTest::search_over_its_sample_bound_says_so()
{
    QTemporaryDir dir;
    writeCorpus(dir.path());
    // The corpus has six sentences: a bound of 4 makes the search score a sample, a bound of 6 is
    // just met and scores them all.
    for (const int bound : {4, 6}) {
        QStringList events;
        Settings s;
        s.source = dir.path();
        s.maxK = 3;
        s.silhouetteSample = bound;
        // Five is below the six sentences, but this bound has an effect only when the scores are
        // sampled too: with the bound of 6, no search_fit is recorded.
        s.searchFitSample = 5;
        const std::unique_ptr<ClusterFiles> e = engine(s, events);
        std::optional<ClusterData> data;
        QJsonObject record;
        QObject::connect(e.get(), &ClusterFiles::signal_cluster_data, e.get(),
                         [&data](const ClusterData &d) { data = d; });
        QObject::connect(e.get(), &ClusterFiles::signal_report, e.get(),
                         [&record](const auto &, const RunRecord &r) { record = r.toJson(); });
        e->main();
        QVERIFY2(data, qPrintable(events.join(QLatin1Char('\n'))));
        QCOMPARE(record.value(QStringLiteral("settings"))
                     .toObject()
                     .value(QStringLiteral("silhouette_sample"))
                     .toInt(),
                 bound);
        const QJsonValue sample = record.value(QStringLiteral("search_sample"));
        // The search tries k = 2 and k = 3, as maxK is 3, and its curve has one entry for each.
        QCOMPARE(data->search.size(), size_t(2));
        // The clusters made are scored on every sentence at this size,
        // whatever the search scored.
        const QJsonObject fit = record.value(QStringLiteral("final_silhouette")).toObject();
        QCOMPARE(fit.value(QStringLiteral("sentences")).toInt(),
                 static_cast<int>(data->kmeans.labels.size()));
        QCOMPARE(fit.value(QStringLiteral("standard_error")).toDouble(), 0.0);
        QCOMPARE(fit.value(QStringLiteral("mean")).toDouble(), data->final_silhouette.mean);
        const QJsonValue fitted = record.value(QStringLiteral("search_fit"));
        if (bound == 6) {
            QCOMPARE(data->search_sample, 0);
            QVERIFY(sample.isUndefined());
            QVERIFY(fitted.isUndefined());
            continue;
        }
        QCOMPARE(data->search_fit, 5);
        // The seed is kept as text in the record. A JSON number is read as a double, which holds
        // whole numbers exactly only up to 2 to the 53rd, and a seed may be larger.
        QCOMPARE(fitted.toObject().value(QStringLiteral("seed")).toString(),
                 QString::number(numeric::KSearch::kFitSeed));
        QCOMPARE(RunRecord::from_json(record)->summary.search_fit, 5);
        QCOMPARE(data->search_sample, 4);
        const QJsonObject drawn = sample.toObject();
        QCOMPARE(drawn.value(QStringLiteral("sentences")).toInt(), 4);
        QCOMPARE(drawn.value(QStringLiteral("seed")).toString(),
                 QString::number(numeric::KSearch::kSampleSeed));
        // Only the presence of the error is checked, as its value depends on the sentences drawn.
        QVERIFY(drawn.value(QStringLiteral("silhouette_error")).isDouble());
    }
}

void ClusterFilesTest::stop_before_the_run_starts_holds()
{
    QTemporaryDir dir;
    writeCorpus(dir.path());
    QStringList events;
    Settings s;
    s.source = dir.path();
    auto e = engine(s, events);
    // main() must not clear a stop that came before it. The events are then those of a stop before
    // the first document.
    e->stop_running(); // Stop pressed before the worker thread reached the run
    e->main();
    QCOMPARE(events, (QStringList{"unknown 0 0", "unknown 0 1", "finished"}));
}

void ClusterFilesTest::k_out_of_range_is_an_error()
{
    QTemporaryDir dir;
    writeFile(dir.path() + "/two.txt", "The cat sat. The cat ran.");
    QStringList events;
    Settings s;
    s.source = dir.path();
    s.minFreq = 0;
    // The clusters must be fewer than the sentences, so two sentences leave no k from 2 upwards to
    // try: the search reports size 0 and the run ends in an error.
    engine(s, events)->main(); // two sentences: nothing to search
    QCOMPARE(events.mid(events.size() - 2), (QStringList{"size 0", "error"}));

    writeFile(dir.path() + "/two.txt", "The cat sat. The cat ran. The cat slept.");
    events.clear();
    s.automatic = false;
    s.k = 4;
    // Asks for the matrix file in a run that has to fail, so that the test can see that the check
    // of k comes before the writing.
    s.matrix = dir.path() + "/rows.libsvm";
    engine(s, events)->main();
    QCOMPARE(events.back(),
             QStringLiteral("error 4 clusters were asked for, but there are only 3 sentences; "
                            "choose at most 2"));
    QVERIFY(!events.contains(QStringLiteral("data")));
    // Refused before anything was written.
    QVERIFY(!QFileInfo::exists(s.matrix));
    s.matrix.clear();

    // A bound on the search near the largest int is cut to the sentences
    // before any sum: the search tries k = 2 and 3 of four sentences.
    writeFile(dir.path() + "/two.txt",
              "The cat sat. The cat sat. The market fell. The market fell.");
    events.clear();
    s.automatic = true;
    s.maxK = std::numeric_limits<int>::max();
    auto bounded = engine(s, events);
    QList<int> searched;
    // Puts k and the largest k of each step into one flat list, so 2, 3, 3, 3 reads as "2 of 3"
    // and "3 of 3". Four sentences allow at most k = 3.
    QObject::connect(bounded.get(), &ClusterFiles::signal_search_progress, bounded.get(),
                     [&searched](int k, int largest, int, double) { searched << k << largest; });
    bounded->main();
    QCOMPARE(searched, (QList<int>{2, 3, 3, 3}));
    QVERIFY2(events.contains(QStringLiteral("data")), qPrintable(events.join('|')));
}

void ClusterFilesTest::one_cluster_one_folder_reused()
{
    QTemporaryDir dir;
    writeCorpus(dir.path() + "/src");
    // Puts a foreign file into a folder with the very name the run will need: cluster folders are
    // named by number and size, and one cluster of six sentences is 1_6. The file must still be
    // there afterwards.
    writeFile(dir.path() + "/out/1_6/old.txt", "from an earlier run");
    QStringList events;
    Settings s;
    s.source = dir.path() + "/src";
    s.target = dir.path() + "/out";
    s.automatic = false;
    s.k = 1;
    s.output = true;
    auto e = engine(s, events);
    e->main();
    QCOMPARE(events.mid(events.size() - 4),
             (QStringList{"data", "finished", "unknown 0 1", "exact 1 1"}));
    QStringList files = QDir(dir.path() + "/out/1_6").entryList(QDir::Files);
    files.sort();
    QCOMPARE(files, (QStringList{"0_0.txt", "0_1.txt", "0_2.txt", "1_0.txt", "1_1.txt", "1_2.txt",
                                 "old.txt"}));
    // The existing folder is used as it is; a second one under another name would show here.
    QCOMPARE(QDir(dir.path() + "/out").entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{"1_6"});
}

void ClusterFilesTest::sentences_in_memory_give_the_same_output()
{
    // Every file below `folder` with its bytes, and the report's sentence rows.
    const auto tree = [](const QString &folder) {
        QStringList found;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // JSON files are left out because run.json holds the times of its run, which differ
            // between any two runs.
            if (!path.endsWith(QLatin1String(".json"))) {
                found << QDir(folder).relativeFilePath(path) + '=' + read(path);
            }
        }
        // A directory iterator promises no order, so the list is sorted before two folders are
        // compared.
        found.sort();
        return found;
    };
    QTemporaryDir dir;
    writeCorpus(dir.path() + "/src");
    QStringList trees;
    for (const bool scratch : {true, false}) {
        QStringList events;
        Settings s;
        s.source = dir.path() + "/src";
        s.target = dir.path() + (scratch ? "/files" : "/memory");
        s.automatic = false;
        s.output = true;
        // Both runs need the same seed, or a difference in the clusters could be taken for a
        // difference between files and memory.
        s.seed = 5;
        s.scratch = scratch;
        Handed handed;
        engine(s, events, &handed)->main();
        QCOMPARE(handed.sentences.size(), 6);
        // Kept in memory: no folder, and the list names the files alone.
        QCOMPARE(bool(handed.folder), scratch);
        QCOMPARE(QFileInfo(handed.sentences.first()).isAbsolute(), scratch);
        QCOMPARE(names(handed.sentences).first(), QStringLiteral("0_0.txt"));
        trees << tree(s.target).join(QLatin1Char('\n'));
    }
    // Makes sure the sentence files and the report were written at all, since two empty folders
    // would compare as equal too.
    QVERIFY(trees[0].contains(QStringLiteral("0_0.txt=The cat chased the mouse.\n")));
    QVERIFY(trees[0].contains(QStringLiteral("sentences.csv=")));
    QCOMPARE(trees[1], trees[0]);
}

// Two clear topics come back whole from every seed; the measure reaches the
// clusters, the record and clusters.csv, and is not taken when not asked for.
void ClusterFilesTest::clusters_carry_their_stability()
{
    QTemporaryDir dir;
    writeCorpus(dir.path() + "/src");
    for (const int runs : {ClusterChoices::kDefaultStabilityRuns, 0}) {
        QStringList events;
        Settings s;
        s.source = dir.path() + "/src";
        // Both rounds write into one folder, so the second, without the measure, must also replace
        // the stability the first one left in clusters.csv and run.json.
        s.target = dir.path() + "/out";
        s.automatic = false;
        s.output = true;
        s.seed = 3;
        s.stabilityRuns = runs;
        auto e = engine(s, events);
        std::optional<ClusterData> data;
        QObject::connect(e.get(), &ClusterFiles::signal_cluster_data, e.get(),
                         [&data](const ClusterData &d) { data = d; });
        e->main();
        QVERIFY2(data, qPrintable(events.join('\n')));
        const QJsonObject record =
            QJsonDocument::fromJson([&] {
                QFile file(dir.path() + "/out/run.json");
                return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            }())
                .object();
        const QStringList table =
            read(dir.path() + "/out/clusters.csv").split(QStringLiteral("\r\n"));
        QVERIFY(table.first().endsWith(QStringLiteral(",stability,name")));
        if (runs == 0) {
            QCOMPARE(data->stability_runs, 0);
            QVERIFY(!data->clusters[0].stability);
            QVERIFY(record.value(QStringLiteral("stability")).isUndefined());
            // The last two columns are stability and name. Neither is set here, so the row ends in
            // two commas; with a stability of 1 and no name it ends in ",1,".
            QVERIFY(table[1].endsWith(QStringLiteral(",,")));
            continue;
        }
        QCOMPARE(data->stability_runs, runs);
        QCOMPARE(data->stability_rows, 6);
        // An adjusted Rand of 1 means that the runs put the same sentences together, whatever
        // numbers they gave the clusters.
        QCOMPARE(*data->stability_rand, 1.0);
        for (const ClusterData::Cluster &cluster : data->clusters) {
            QCOMPARE(*cluster.stability, 1.0);
        }
        const QJsonObject stability = record.value(QStringLiteral("stability")).toObject();
        QCOMPARE(stability.value(QStringLiteral("runs")).toInt(), runs);
        QCOMPARE(stability.value(QStringLiteral("mean_adjusted_rand")).toDouble(), 1.0);
        QVERIFY(table[1].endsWith(QStringLiteral(",1,")));
    }
}

// Stop while the cluster folders are written: the run ends as stopped, the
// folder holds the record of what it began (no report, so nobody takes it
// for complete), and the next run into it replaces everything.
void ClusterFilesTest::stop_in_the_cluster_folders_leaves_their_record()
{
    QTemporaryDir dir;
    writeCorpus(dir.path() + "/src");
    const QString out = dir.path() + "/out";
    // The stopped run comes first, so that the full run finds its leftovers in the folder and has
    // to deal with them.
    for (const bool stop : {true, false}) {
        QStringList events;
        Settings s;
        s.source = dir.path() + "/src";
        s.target = out;
        s.automatic = false;
        s.output = true;
        s.scratch = !stop; // both ways of writing them
        auto e = engine(s, events);
        ClusterFiles *raw = e.get();
        QList<QPair<int, int>> written;
        QStringList warnings;
        QObject::connect(raw, &ClusterFiles::signal_writing, raw,
                         [&written](int done, int total) { written << qMakePair(done, total); });
        QObject::connect(raw, &ClusterFiles::signal_warning, raw,
                         [&warnings](const QString &w) { warnings << w; });
        int files = 0;
        e->set_stop_test_hook([raw, stop, &files](const char *where) {
            if (stop && QLatin1String(where) == QLatin1String("in the cluster folders") &&
                ++files == 4) {
                raw->stop_running();
            }
        });
        e->main();
        QCOMPARE(events.mid(events.size() - 3),
                 (stop ? QStringList{"unknown 0 1", "exact 1 1", "finished"}
                       : QStringList{"finished", "unknown 0 1", "exact 1 1"}));
        QCOMPARE(written.first(), qMakePair(0, 6));
        QCOMPARE(written.last(), stop ? qMakePair(3, 6) : qMakePair(6, 6));
        QVERIFY(QFileInfo::exists(out + "/run.json"));
        // sentences.csv is what marks a complete report: after the stop run.json is there and
        // sentences.csv is not.
        QCOMPARE(QFileInfo::exists(out + "/sentences.csv"), !stop);
        // The record says whether the run got to its end.
        const QJsonObject run = QJsonDocument::fromJson(read(out + "/run.json").toUtf8()).object();
        QCOMPARE(run.value("complete").toBool(), !stop);
        QCOMPARE(run.contains("finished"), !stop);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }
    int sentenceFiles = 0;
    for (const QString &folder : QDir(out).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        sentenceFiles += QDir(out + "/" + folder).entryList(QDir::Files).size();
    }
    // Three files of the stopped run were in the folder before. Six in all after the full run
    // means they were replaced and not added to.
    QCOMPARE(sentenceFiles, 6);
}

void ClusterFilesTest::cluster_folders_in_most_common_order()
{
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < 5; ++i) {
        paths << dir.filePath(QStringLiteral("0_%1.txt").arg(i));
        writeFile(paths.back(), QByteArray::number(i) + '\n');
    }
    QFile::setPermissions(paths[4], QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Label 1 has files 0 and 3, label 0 has files 1 and 2, label 2 has file 4. A folder is named
    // by label + 1 and size, so these are 2_2, 1_2 and 3_1. On a tie in size the label met first
    // goes first, here label 1.
    const std::vector<int> labels{1, 0, 0, 1, 2};
    ClusterOutput::copy_into(dir.filePath("out"), labels, paths);
    QDir out(dir.filePath("out"));
    QStringList folders = out.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    folders.sort();
    QCOMPARE(folders, (QStringList{"1_2", "2_2", "3_1"}));
    QCOMPARE(read(out.filePath("2_2/0_3.txt")), QStringLiteral("3\n"));
    QCOMPARE(read(out.filePath("1_2/0_2.txt")), QStringLiteral("2\n"));
    // The copy keeps the file's permissions: the execute bit set on file 4 above must be on its
    // copy too.
    QVERIFY(QFile::permissions(out.filePath("3_1/0_4.txt")) & QFile::ExeOwner);

    // A copy that fails is a failure naming the file; the output stops there:
    // 2_2 first, then 1_2.
    QVERIFY(out.removeRecursively());
    // File 1 belongs to label 0, whose folder is the second to be written. So 2_2 is complete by
    // then, 1_2 has been made, and 3_1 has not been started.
    QFile::remove(paths[1]);
    try {
        ClusterOutput::copy_into(dir.filePath("out"), labels, paths);
        // Reached only if nothing was thrown. QFAIL returns from the test, so the checks below run
        // only after a failure of the right type.
        QFAIL("a failed copy must fail the output");
    } catch (const std::runtime_error &ex) {
        const QString message = QString::fromUtf8(ex.what());
        QVERIFY2(
            message.startsWith(QStringLiteral("Cannot copy ") + paths[1] + QStringLiteral(" to ")),
            ex.what());
    }
    folders = out.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    folders.sort();
    QCOMPARE(folders, (QStringList{"1_2", "2_2"}));
    QCOMPARE(QDir(out.filePath("2_2")).entryList(QDir::Files).size(), 2);
}

void ClusterFilesTest::run_handed_sentences_and_vocabulary()
{
    QTemporaryDir dir;
    writeCorpus(dir.path());
    QStringList first;
    Settings s;
    s.source = dir.path();
    s.automatic = false;
    // Keeps the folder of the first run's sentence files alive. The later runs read those very
    // files, and two of them are spoilt on purpose further down.
    Handed earlier;
    engine(s, first, &earlier)->main();
    QVERIFY(first.contains(QStringLiteral("data")));

    QStringList second;
    Settings again;
    // This folder does not exist, so the run can succeed only if it takes the handed sentences and
    // never looks for documents.
    again.source = dir.filePath("nowhere");
    again.sentences = earlier.sentences;
    again.vocabulary = earlier.vocabulary;
    again.automatic = false;
    // The bound applies to a handed vocabulary as well: only its most common word is left, and the
    // run still makes clusters from it.
    again.features = 1;
    Handed handed;
    engine(again, second, &handed)->main();
    QVERIFY(!second.contains(QStringLiteral("sentences 6")));
    QCOMPARE(second.front(), QStringLiteral("vocabulary"));
    QCOMPARE(handed.vocabulary.size(), 1);
    QCOMPARE(handed.vocabulary.items().front(), earlier.vocabulary.most_common().front());
    QVERIFY(second.contains(QStringLiteral("data")));

    // Stop holds while the handed files are read, counted or not.
    for (const bool count : {false, true}) {
        QStringList stopped;
        if (count) {
            again.vocabulary.reset();
        }
        auto e = engine(again, stopped);
        ClusterFiles *raw = e.get();
        e->set_stop_test_hook([raw](const char *where) {
            if (QByteArray(where) == "reading the sentence files" ||
                QByteArray(where) == "in the vocabulary phase") {
                raw->stop_running();
            }
        });
        e->main();
        // Nothing but "finished" may come: the stop falls before the vocabulary, and handed
        // sentences are not announced again.
        QCOMPARE(stopped, QStringList{"finished"});
    }

    // A handed sentence file that is no longer UTF-8 ends the run clearly.
    const ReportRecorder recorder;
    // The byte C3 opens a character of two bytes, but 28 is a plain "(" and cannot be its second
    // byte, so the text is not valid UTF-8.
    writeFile(earlier.sentences[1], "Broken \xC3\x28 text.");
    QStringList third;
    again.vocabulary.reset();
    engine(again, third)->main();
    QCOMPARE(third.back(), "failed " + earlier.sentences[1] + " is not valid UTF-8 text");
    // Nor is a document handed as a sentence file taken for one sentence.
    writeFile(earlier.sentences[1], QByteArray(100 << 10, 'a'));
    QStringList fourth;
    engine(again, fourth)->main();
    QCOMPARE(fourth.back(), "failed " + earlier.sentences[1] +
                                " is no sentence file (larger than 64 KiB); give the documents "
                                "as the source folder instead");
}

void ClusterFilesTest::unusable_sources_are_skipped()
{
    QTemporaryDir dir;
    writeCorpus(dir.path());
    // E9 is é in Latin-1. In UTF-8 it would open a character of three bytes, and the blank after
    // it cannot continue one.
    writeFile(dir.path() + "/latin1.txt", "Valid start \xE9 broken.");
    // The length is given because the string holds a zero byte: taken as a plain C string it would
    // end after "A cat".
    writeFile(dir.path() + "/binary.txt", QByteArray("A cat\0sat.", 10));
    // Opening a pipe for reading waits until someone writes to it, so the engine has to look at
    // the type of the file first. Reading it would hang this test.
    QVERIFY(mkfifo(QFile::encodeName(dir.path() + "/fifo.txt").constData(), 0600) == 0);
    // A link to a device that never comes to an end. It must be refused by the type of what it
    // points to, while the link to cats.txt below is an ordinary source.
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), dir.path() + "/zero.txt"));
    QVERIFY(QFile::link(dir.path() + "/cats.txt", dir.path() + "/linked.txt"));
    QFile huge(dir.path() + "/huge.txt"); // sparse: no disk space taken
    // One byte over the limit: 64 x 1,048,576 + 1 = 67,108,865 bytes.
    QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize((qint64(64) << 20) + 1));
    huge.close();

    QStringList events;
    Settings s;
    s.source = dir.path();
    s.automatic = false;
    engine(s, events)->main();
    QVERIFY(events.contains(QStringLiteral("data")));
    // Three sentences from cats.txt, three more through the link to it and three from the market
    // make nine. None comes from the skipped files, not even the readable start of latin1.txt.
    QVERIFY(events.contains(QStringLiteral("sentences 9"))); // cats twice, market
    const QString skipped = events.filter(QRegularExpression(QStringLiteral("^skipped "))).value(0);
    for (const QString &expected : QStringList{dir.path() + "/binary.txt holds binary data",
                                               dir.path() + "/fifo.txt: not a regular file",
                                               dir.path() + "/huge.txt is larger than 64 MiB",
                                               dir.path() + "/latin1.txt is not valid UTF-8 text",
                                               dir.path() + "/zero.txt: not a regular file"}) {
        QVERIFY2(skipped.contains(expected), qPrintable(skipped));
    }
    // Four bars separate five entries, so together with the checks above no other file was
    // skipped.
    QCOMPARE(skipped.count(QLatin1Char('|')), 4);
}

void ClusterFilesTest::sources_without_text_fail_clearly()
{
    QTemporaryDir dir;
    // Collects the error reports made while it lives. Each of the two failing runs below must add
    // one.
    const ReportRecorder recorder;
    QStringList events;
    Settings s;
    s.source = dir.path();
    engine(s, events)->main();
    QCOMPARE(events.back(), "failed There are no .txt files below " + dir.path());

    writeFile(dir.path() + "/bad.txt", "Valid start \xC3\x28 broken.");
    events.clear();
    engine(s, events)->main();
    QVERIFY2(events.back().startsWith(QStringLiteral("failed None of the .txt files below ")),
             qPrintable(events.back()));
    // The skipped file is named with its reason as well, so the user learns why nothing was left
    // to cluster.
    QVERIFY(events.contains("skipped " + dir.path() + "/bad.txt is not valid UTF-8 text"));
    QCOMPARE(recorder.reports().size(), 2);
}

void ClusterFilesTest::target_inside_source_is_refused()
{
    QTemporaryDir dir;
    writeCorpus(dir.path() + "/src");
    // The name begins with that of the source, so a plain comparison of the starts of the paths
    // would take src2 for a folder inside src.
    QDir().mkpath(dir.path() + "/src2");
    QVERIFY(QFile::link(dir.path() + "/src", dir.path() + "/link"));
    const QString src = dir.path() + "/src";
    QVERIFY(ClusterOutput::target_inside_source(src, src));
    QVERIFY(ClusterOutput::target_inside_source(src, src + "/"));
    QVERIFY(ClusterOutput::target_inside_source(src, src + "/sub"));
    QVERIFY(ClusterOutput::target_inside_source(src, src + "/new")); // not made yet
    // The link leads to src, so a target below it lies inside the source although its path does
    // not show it.
    QVERIFY(ClusterOutput::target_inside_source(src, dir.path() + "/link/new"));
    QVERIFY(!ClusterOutput::target_inside_source(src, dir.path() + "/src2"));
    // The other way round is allowed: a target that contains the source passes.
    QVERIFY(!ClusterOutput::target_inside_source(src, dir.path()));

    const ReportRecorder recorder;
    QStringList events;
    Settings s;
    s.source = src;
    s.target = src + "/out";
    s.output = true;
    s.automatic = false;
    engine(s, events)->main();
    // The refusal is the only event, so the check comes before any document is read, and the next
    // line makes sure the folder was not even created.
    QCOMPARE(events, QStringList{QStringLiteral(
                         "failed The target folder must not lie inside the source folder. ")});
    QVERIFY(!QFileInfo::exists(src + "/out"));
}

// Follows a sentence folder from its making to its removal: first by its holders, then by what
// removeStale finds left over from other processes.
void ClusterFilesTest::sentence_folder_lives_while_held()
{
    QTemporaryDir dir;
    writeCorpus(dir.path());
    Settings s;
    s.source = dir.path();
    s.automatic = false;
    QString kept;
    QString dropped;
    {
        QStringList events;
        // A shared hold on the folder. It keeps the files after the engine that made them has been
        // destroyed.
        SentenceFolderHold holder;
        auto held = engine(s, events);
        QObject::connect(held.get(), &ClusterFiles::signal_sentence_folder, held.get(),
                         [&holder](const SentenceFolderHold &f) { holder = f; });
        held->main();
        auto unheld = engine(s, events);
        // Takes down only the path from this run and no hold, so nothing keeps its folder once the
        // engine is gone.
        QObject::connect(unheld.get(), &ClusterFiles::signal_sent_paths, unheld.get(),
                         [&dropped](const QStringList &p) { dropped = QFileInfo(p[0]).path(); });
        unheld->main();
        kept = holder->path();
        held.reset();
        unheld.reset();
        QVERIFY(QFileInfo::exists(kept + "/0_0.txt"));
        QVERIFY(!QFileInfo::exists(dropped)); // nobody held it
    }
    // The holder went at the end of the block above, and the folder with it.
    QVERIFY(!QFileInfo::exists(kept));

    // Folders left by a killed process go at the next start once a day old.
    QTemporaryDir old(QDir::tempPath() + "/morvane-sentences-XXXXXX");
    QTemporaryDir fresh(QDir::tempPath() + "/morvane-sentences-XXXXXX");
    // removeStale is to delete this folder, so the object must not try to do so itself when it
    // goes.
    old.setAutoRemove(false);
    // The file is written before the time is set back, since making a file in a folder sets the
    // folder's time to now.
    writeFile(old.path() + "/0_0.txt", "x");
    // The first entry is the time of access and the second that of change, both 2 x 86,400 seconds
    // ago.
    const struct timeval twoDaysAgo[2] = {{time(nullptr) - 2 * 86400, 0},
                                          {time(nullptr) - 2 * 86400, 0}};
    QVERIFY(utimes(QFile::encodeName(old.path()).constData(), twoDaysAgo) == 0);
    // At least one and not exactly one, because the system's temporary folder may hold leftovers
    // of other processes too.
    QVERIFY(SentenceFolder::removeStale() >= 1);
    QVERIFY(!QFileInfo::exists(old.path()));
    QVERIFY(QFileInfo::exists(fresh.path()));

    // A folder whose owner still lives stays, however old; one whose owner
    // is gone (its lock file no longer held) goes at once.
    const SentenceFolderHold inUse = SentenceFolder::create();
    QVERIFY(utimes(QFile::encodeName(inUse->path()).constData(), twoDaysAgo) == 0);
    QTemporaryDir orphan(QDir::tempPath() + "/morvane-sentences-XXXXXX");
    orphan.setAutoRemove(false);
    // A lock file that no process holds marks a folder whose owner is gone. The folder is new, so
    // its age cannot be the reason for removing it.
    writeFile(orphan.path() + "/" + SentenceFolder::kLockFile, "");
    SentenceFolder::removeStale();
    QVERIFY(QFileInfo::exists(inUse->path()));
    QVERIFY(!QFileInfo::exists(orphan.path()));
}

// Two subjects told in inflected forms ("cell", "cells", "divided") among
// stop words, with captions of one term each. In the topic space the
// clusters are the subjects; a caption is set aside (and, fragments
// included, it has no place of its own there: all of them would sit on one
// point and make a cluster, so it joins the cluster of the sentence after
// it); it is not scored; the keywords are the subjects'.
void ClusterFilesTest::topics_follow_the_subject()
{
    QTemporaryDir dir;
    writeFile(dir.path() + "/cells.txt",
              "The cells divided in the dish.\n\n(TIFF)\n\nA cell divides when it is grown. "
              "These cells were dividing for hours. Cell division was seen in every dish.");
    writeFile(dir.path() + "/markets.txt",
              "The markets fell on Monday.\n\n(TIFF)\n\nA market falls when traders sell. "
              "Those markets were falling for weeks. Market prices were low in every week.");
    // Three cases: two clusters with the captions set aside, a search for k up to 4 with them set
    // aside, and two clusters with the captions taking part.
    for (const auto &[automatic, fragments] :
         {std::pair{false, false}, {true, false}, {false, true}}) {
        QStringList events;
        Settings s;
        s.source = dir.path();
        s.weighting = Weighting::Topics;
        s.automatic = automatic;
        s.includeFragments = fragments;
        s.maxK = 4;
        s.seed = 3;
        const std::unique_ptr<ClusterFiles> e = engine(s, events);
        std::optional<ClusterData> data;
        WordCounter terms;
        QObject::connect(e.get(), &ClusterFiles::signal_cluster_data, e.get(),
                         [&data](const ClusterData &d) { data = d; });
        QObject::connect(e.get(), &ClusterFiles::signal_vocabulary, e.get(),
                         [&terms](const WordCounter &v) { terms = v; });
        QStringList phases;
        QObject::connect(e.get(), &ClusterFiles::signal_phase, e.get(),
                         [&phases](const QString &phase) { phases << phase; });
        e->main();
        QVERIFY2(data, qPrintable(events.join(QLatin1Char('\n'))));
        // Each step without a count of its own is named as it begins.
        QCOMPARE(phases, (QStringList{
                             "Building the topic space", "Clustering the sentences (k-means)",
                             "Measuring how stable the clusters are",
                             "Projecting the sentences onto the plot", "Describing the clusters"}));
        // Sentences 0-4 are the cells' (1 the caption), 5-9 the markets'.
        const std::vector<int> &labels = data->kmeans.labels;
        QCOMPARE(labels.size(), size_t(10));
        if (fragments) {
            // Sentence 1 is the caption and 2 the sentence after it; in the markets' document
            // these are 6 and 7.
            QCOMPARE(labels[1], labels[2]);
            QCOMPARE(labels[6], labels[7]);
            QVERIFY(data->set_aside.empty());
        } else {
            QCOMPARE(labels[1], -1);
            QCOMPARE(labels[6], -1);
            // The captions, and a sentence of one term ("fell" and "Monday"
            // are no terms of the topic space).
            QCOMPARE(Fragments::count(data->set_aside), 3);
            QCOMPARE(data->set_aside.at(1), Fragment::Identifier);
            QCOMPARE(data->set_aside.at(5), Fragment::FewTerms);
            int sized = 0;
            for (const ClusterData::Cluster &cluster : data->clusters) {
                sized += cluster.size;
            }
            // Ten sentences less the three set aside. The sizes count only the sentences that are
            // in a cluster.
            QCOMPARE(sized, 7);
        }
        // A caption has no score, which is marked as NaN, even when it was included and has a
        // cluster.
        QVERIFY(std::isnan(data->sentence_silhouettes.at(1)));
        QVERIFY(!std::isnan(data->sentence_silhouettes.at(0)));
        if (automatic) {
            // The search may settle on any k it was allowed to try, so only the range is checked;
            // the checks below hold for two clusters.
            QVERIFY(data->clusters.size() >= 2 && data->clusters.size() <= 4);
            continue;
        }
        QCOMPARE(data->clusters.size(), size_t(2));
        std::set<int> cells(labels.begin(), labels.begin() + 5);
        std::set<int> markets(labels.begin() + 5, labels.end());
        // The sentences set aside have the label -1 in both documents. Without them, each document
        // must be left with a single cluster.
        cells.erase(-1);
        markets.erase(-1);
        QCOMPARE(cells.size(), size_t(1));
        QCOMPARE(markets.size(), size_t(1));
        QVERIFY(labels[0] != labels[7]);
        // One term a stem, named by its most frequent word; no stop word.
        QCOMPARE(terms.count("cells"), 2 + 2LL); // cells x2, cell x2
        QVERIFY(!terms.contains("cell") && !terms.contains("the") && !terms.contains("were"));
        const QStringList &cellWords = data->clusters[size_t(labels[0])].keywords;
        QVERIFY2(cellWords.contains("cells") && cellWords.contains("dish") &&
                     !cellWords.contains("market"),
                 qPrintable(cellWords.join(' ')));
        for (const ClusterData::Cluster &cluster : data->clusters) {
            for (const QString &word : cluster.keywords) {
                QVERIFY2(!StopList::contains(word), qPrintable(word));
            }
            QVERIFY(cluster.representatives.size() == 3);
        }
    }

    // Too few words of any sentence left to place it: a clear reason.
    QTemporaryDir sparse;
    writeCorpus(sparse.path());
    QStringList events;
    Settings s;
    s.source = sparse.path();
    s.weighting = Weighting::Topics;
    // These sentences share hardly any words, so none has two terms with which to place it. The
    // run must say so instead of building an empty space.
    engine(s, events)->main();
    QVERIFY2(events.contains("error no sentence holds two different terms of the vocabulary"),
             qPrintable(events.join(QLatin1Char('\n'))));
}

// With Topics, sentences far from every cluster's centre leave their
// clusters after the k-means as of no topic: no keywords, representatives or
// silhouettes of theirs, "no topic" in the report, said in the summary; a
// bound of 0 keeps every one, and the other weightings set none aside.
void ClusterFilesTest::sentences_of_no_topic_are_set_aside()
{
    QTemporaryDir dir;
    writeFile(dir.path() + "/cells.txt",
              "The cells divided in the dish. A cell divides when it is grown. These cells were "
              "dividing for hours. Cell division was seen in every dish. Dividing cells filled "
              "the dish.");
    writeFile(dir.path() + "/markets.txt",
              "The markets fell in the week. A market falls when traders sell. Those markets "
              "were falling for weeks. Market prices were low in every week. Falling markets "
              "worried the traders.");
    // Two sentences with words of both subjects: these lie between the two centres and are the
    // likeliest to fall below a high bound.
    writeFile(dir.path() + "/both.txt",
              "Traders grew cells for the market. Dish prices fell for traders of cells.");
    // A bound above every cosine but one cluster's own: some sentence goes.
    for (const auto &[weighting, below] : {std::pair{Weighting::Topics, std::optional<double>(0.9)},
                                           {Weighting::Topics, std::optional<double>(0.0)},
                                           {Weighting::TfIdf, std::optional<double>()}}) {
        QStringList events;
        Settings s;
        s.source = dir.path();
        s.weighting = weighting;
        s.automatic = false;
        s.seed = 3;
        s.noTopicBelow = below;
        const std::unique_ptr<ClusterFiles> e = engine(s, events);
        std::optional<ClusterData> data;
        QObject::connect(e.get(), &ClusterFiles::signal_cluster_data, e.get(),
                         [&data](const ClusterData &d) { data = d; });
        e->main();
        QVERIFY2(data, qPrintable(events.join(QLatin1Char('\n'))));
        const int far = static_cast<int>(
            std::count(data->set_aside.begin(), data->set_aside.end(), Fragment::NoTopic));
        if (below && *below > 0) {
            QVERIFY(far > 0);
            // The bound may not empty the clusters: at least one sentence has to stay.
            QVERIFY(far < static_cast<int>(data->kmeans.labels.size()));
            int sized = 0;
            for (const ClusterData::Cluster &cluster : data->clusters) {
                sized += cluster.size;
                for (const int row : cluster.representatives) {
                    QVERIFY(data->set_aside.at(static_cast<size_t>(row)) != Fragment::NoTopic);
                }
            }
            // No sentence is lost: the clusters' sizes and the sentences set aside for any reason
            // add up to all of them.
            QCOMPARE(sized + Fragments::count(data->set_aside),
                     static_cast<int>(data->kmeans.labels.size()));
            for (size_t i = 0; i < data->set_aside.size(); ++i) {
                if (data->set_aside[i] == Fragment::NoTopic) {
                    QCOMPARE(data->kmeans.labels[i], -1);
                    QVERIFY(std::isnan(data->sentence_silhouettes.at(i)));
                }
            }
            // The summary uses the singular for one sentence, so the text expected here has to
            // follow the count as well.
            QVERIFY2(RunLines::clustered(*data).contains(
                         far == 1 ? QStringLiteral("1 sentence of no topic set aside")
                                  : QStringLiteral("%1 sentences of no topic set aside").arg(far)),
                     qPrintable(RunLines::clustered(*data)));
        } else {
            QCOMPARE(far, 0);
        }
    }
}

// A heading, a figure's DOI and a row of values take no part: no cluster,
// no folder, a reason in the report; included, they are clustered.
void ClusterFilesTest::fragments_are_set_aside_and_reported()
{
    QTemporaryDir dir;
    writeCorpus(dir.path() + "/src");
    // Blank lines part the heading, the identifier and the row of numbers from one real sentence.
    // With the six of the corpus that makes seven sentences of prose, or ten when the fragments
    // are included.
    writeFile(dir.path() + "/src/extra.txt",
              "Materials and Methods\n\n10.1371/journal.pone.0185809.g002\n\n"
              "1989 12 0.53 14.7 3 81\n\nThe cat chased the market.");
    for (const bool include : {false, true}) {
        const QString out = dir.path() + (include ? "/all" : "/prose");
        QStringList events;
        Settings s;
        s.source = dir.path() + "/src";
        s.target = out;
        s.automatic = false;
        s.output = true;
        s.includeFragments = include;
        engine(s, events)->main();
        QVERIFY2(events.contains(QStringLiteral("finished")), qPrintable(events.join(' ')));
        int copied = 0;
        for (const QString &folder : QDir(out).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            copied += QDir(out + '/' + folder).entryList(QDir::Files).size();
        }
        QCOMPARE(copied, include ? 10 : 7);
        const std::vector<QStringList> rows =
            CsvTable::parse(read(out + "/sentences.csv").toUtf8());
        QCOMPARE(rows.front().last(), QStringLiteral("set_aside"));
        QStringList reasons;
        for (size_t r = 1; r < rows.size(); ++r) {
            // The first column is the cluster and the last the reason. Exactly one of them is
            // filled: a sentence has a cluster, or it has been set aside with a reason.
            QCOMPARE(rows[r].front().isEmpty(), !rows[r].last().isEmpty());
            if (!rows[r].last().isEmpty()) {
                reasons << rows[r].last();
            }
        }
        // The reasons come in the order of the text: the heading is too short, the DOI is an
        // identifier and the numbers are a table.
        QCOMPARE(reasons, include ? QStringList() : (QStringList{"short", "identifier", "table"}));
        const QJsonObject run = QJsonDocument::fromJson(read(out + "/run.json").toUtf8()).object();
        QCOMPARE(run.value("set_aside").toObject().value("sentences").toInt(), include ? 0 : 3);
        QCOMPARE(run.value("settings").toObject().value("include_fragments").toBool(), include);
    }
}

// "I", the most frequent word, is a token of one letter that no sentence's
// row can count: it takes none of the places Max Features allows.
void ClusterFilesTest::words_never_matched_take_no_place()
{
    QTemporaryDir dir;
    writeFile(dir.path() + "/talk.txt",
              "I think I know what I saw there. I saw the cats there. Cats saw me there.");
    QStringList events;
    Settings s;
    s.source = dir.path();
    s.automatic = false;
    // "I" occurs four times, "saw" and "there" three times each and "cats" twice. Were "I" given
    // one of the two places, "there" would drop out.
    s.features = 2;
    Handed handed;
    engine(s, events, &handed)->main();
    QVERIFY2(events.contains(QStringLiteral("data")), qPrintable(events.join(' ')));
    QStringList words;
    for (const auto &entry : handed.vocabulary.items()) {
        words << entry.first;
    }
    QCOMPARE(words, (QStringList{"saw", "there"}));
}

// While one run writes into a folder, another into it fails at once and
// writes nothing there; once the first is done, the folder is free again.
void ClusterFilesTest::a_second_run_into_one_folder_fails()
{
    QTemporaryDir dir;
    writeCorpus(dir.path() + "/src");
    const QString out = dir.path() + "/out";
    const ClusterOutput first(dir.path() + "/src", out, true, QString());
    // Takes the lock on the folder as a running engine would, and holds it until the pointer is
    // reset below.
    std::unique_ptr<QLockFile> held = first.lock();
    QVERIFY(held);
    QStringList events;
    Settings s;
    s.source = dir.path() + "/src";
    s.target = out;
    s.automatic = false;
    s.output = true;
    std::unique_ptr<ClusterFiles> second = engine(s, events);
    QString failure;
    QObject::connect(second.get(), &ClusterFiles::signal_failed, second.get(),
                     [&failure](const QString &message) { failure = message; });
    second->main();
    // Only the start is compared, since the message goes on with the number of the process.
    QVERIFY2(failure.startsWith(QStringLiteral("Another run (process ")), qPrintable(failure));
    // Hidden files are not listed unless asked for, so the lock of the first holder does not show
    // and the list must be empty.
    QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList()); // the lock file is hidden; nothing else
    held.reset();
    // The same settings succeed once the lock is free, so it was the lock alone that stopped the
    // run before. The lock file must be gone after this run too.
    engine(s, events)->main();
    QVERIFY(QFileInfo::exists(out + "/run.json"));
    QVERIFY(!QFileInfo::exists(out + '/' + ClusterOutput::kLock));
}

// Handed a Preview's clusters, Create Clusters writes those (here with one
// cat sentence moved among the market's) and clusters nothing again: no
// search, no k-means.
void ClusterFilesTest::create_clusters_writes_the_previewed_clusters()
{
    QTemporaryDir dir;
    writeCorpus(dir.path() + "/src");
    Settings s;
    s.source = dir.path() + "/src";
    // With 2 as the largest k the search has only one k to try, so the preview surely has the two
    // clusters the test needs.
    s.maxK = 2;
    QStringList events;
    Handed handed;
    auto preview = engine(s, events, &handed);
    std::optional<ClusterData> shown;
    QObject::connect(preview.get(), &ClusterFiles::signal_cluster_data, preview.get(),
                     [&shown](const ClusterData &data) { shown = data; });
    preview->main();
    QVERIFY2(shown && shown->clusters.size() == 2, qPrintable(events.join(' ')));
    ClusterData moved = *shown;
    // Rows 0 and 3 are the first sentences of the two documents, so their labels are the cats'
    // cluster and the market's.
    const int from = moved.kmeans.labels[0];
    const int to = moved.kmeans.labels[3];
    QVERIFY(from != to);
    moved.kmeans.labels[0] = to;
    // The sizes are kept in step with the changed label, as an edit would leave them: one less in
    // the old cluster, one more in the new.
    --moved.clusters[static_cast<size_t>(from)].size;
    ++moved.clusters[static_cast<size_t>(to)].size;

    s.target = dir.path() + "/out";
    s.output = true;
    // The preview's sentence files are used again. They still exist because handed holds their
    // folder.
    s.sentences = handed.sentences;
    s.vocabulary = handed.vocabulary;
    s.previewed = std::make_shared<ClusterData>(moved);
    QStringList created;
    auto create = engine(s, created);
    // The engine passes this place only when it clusters, so reaching it fails the test. The check
    // returns from the lambda alone, and the run goes on to its end.
    create->set_stop_test_hook([](const char *where) {
        QVERIFY2(QByteArray(where) != "after the count matrix", "it clustered again");
    });
    create->main();
    QVERIFY2(created.contains(QStringLiteral("finished")), qPrintable(created.join(' ')));
    QVERIFY(!created.join(' ').contains(QStringLiteral("size ")));
    const std::vector<QStringList> rows =
        CsvTable::parse(read(s.target + "/sentences.csv").toUtf8());
    QMap<QString, QString> clusterOf;
    for (const QStringList &row : rows) {
        for (const QString &cell : row) {
            // Finds the cell with the sentence file by its ending, so the test does not depend on
            // which column it stands in. The cluster is the first cell of the row.
            if (cell.endsWith(QLatin1String(".txt"))) {
                clusterOf[QFileInfo(cell).fileName()] = row.front();
            }
        }
    }
    // 0_0 was moved and must now be with the market's 1_0, while 0_1 stays apart from it.
    // Clustering anew would have put 0_0 back with the cats.
    QCOMPARE(clusterOf.value("0_0.txt"), clusterOf.value("1_0.txt"));
    QVERIFY(clusterOf.value("0_1.txt") != clusterOf.value("1_0.txt"));
    QCOMPARE(QDir(s.target).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
}

// Makes the main() of the test with a core application only, so it runs without a display.
QTEST_GUILESS_MAIN(ClusterFilesTest)
#include "ClusterFiles_test.moc"
