// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterFiles.h"
#include "ReportRecorder.h"
#include "SearchEstimate.h"
#include "TestFiles.h"

#include <QtTest>

#include <sys/stat.h>
#include <sys/time.h>

namespace {

const QString kModel = QStringLiteral(APP_TAGGER_MODEL);

QString read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll())
                                          : QStringLiteral("<missing>");
}

// Two documents on two topics, three sentences each.
void writeCorpus(const QString &folder)
{
    writeFile(folder + "/cats.txt",
              "The cat chased the mouse. The cat slept on the mat.\nThe cat drank the milk.");
    writeFile(folder + "/sub/market.txt",
              "The market fell today. Investors sold the stocks. The market recovered.");
}

struct Settings
{
    QString source;
    std::optional<QStringList> sentences;
    std::optional<WordCounter> vocabulary;
    QString target;
    int k = 2;
    bool automatic = true;
    int features = -1;
    int minFreq = 1;
    bool output = false;
};

std::unique_ptr<ClusterFiles> engine(const Settings &s, QStringList &events)
{
    auto e = std::make_unique<ClusterFiles>(s.source, s.sentences, s.vocabulary, s.target, true,
                                            true, true, true, true, true, true, s.k, s.automatic,
                                            s.features, s.minFreq, s.output, kModel);
    ClusterFiles *raw = e.get();
    QObject::connect(raw, &ClusterFiles::signal_processing_unknown, raw, [&events](int a, int b) {
        events << QStringLiteral("unknown %1 %2").arg(a).arg(b);
    });
    QObject::connect(raw, &ClusterFiles::signal_processing_exact, raw, [&events](int a, int b) {
        events << QStringLiteral("exact %1 %2").arg(a).arg(b);
    });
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
        events << (reason.isEmpty() ? QStringLiteral("error") : QStringLiteral("error ") + reason);
    });
    QObject::connect(raw, &ClusterFiles::signal_skipped_files, raw,
                     [&events](const QStringList &files) {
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

class ClusterFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void document_walk_rules();
    void sentence_files_and_document_indexes();
    void many_documents_keep_their_order();
    void vocabulary_order_and_filter();
    void endings_data();
    void endings();
    void stop_before_the_run_starts_holds();
    void k_out_of_range_is_an_error();
    void equal_scores_keep_the_smaller_k();
    void one_cluster_one_folder_reused();
    void cluster_folders_in_most_common_order();
    void run_handed_sentences_and_vocabulary();
    void unusable_sources_are_skipped();
    void sources_without_text_fail_clearly();
    void target_inside_source_is_refused();
    void sentence_folder_lives_while_held();
    void search_estimate_follows_the_recent_pace();
};

void ClusterFilesTest::document_walk_rules()
{
    QTemporaryDir dir;
    const QString root = dir.path();
    writeFile(root + "/A.TXT", "a");
    writeFile(root + "/notes.txt.bak", "b");
    writeFile(root + "/.txt", "c");
    writeFile(root + "/.hidden.txt", "d");
    writeFile(root + "/x.Txt", "e");
    writeFile(root + "/sub/inner.txt", "f");
    writeFile(root + "/sub/deeper/deep.txt", "g");
    writeFile(dir.path() + "/../" + QFileInfo(root).fileName() + "-outside/far.txt", "h");
    QVERIFY(QFile::link(root + "-outside", root + "/link"));

    QStringList events;
    auto e = engine(Settings(), events);
    const QStringList found = e->get_doc_paths(root);
    QCOMPARE(QSet<QString>(found.begin(), found.begin() + 3),
             (QSet<QString>{root + "/A.TXT", root + "/.hidden.txt", root + "/x.Txt"}));
    QCOMPARE(found.mid(3), (QStringList{root + "/sub/inner.txt", root + "/sub/deeper/deep.txt"}));
    QCOMPARE(events, (QStringList{"unknown 0 0", "unknown 0 1"}));
    QVERIFY(e->get_doc_paths(root + "/missing").isEmpty());
    QDir(root + "-outside").removeRecursively();
}

void ClusterFilesTest::sentence_files_and_document_indexes()
{
    QTemporaryDir dir;
    writeFile(dir.path() + "/a.txt", "\xEF\xBB\xBF"
                                     "First one. Second one.");
    writeFile(dir.path() + "/s/empty.txt", "   \n\n ");
    writeFile(dir.path() + "/s/t/c.txt", "Third\r\ndocument \xF0\x9F\x98\x80 here. And its end");
    QStringList events;
    Settings s;
    s.source = dir.path();
    s.minFreq = 100; // stop after the vocabulary
    auto e = engine(s, events);
    e->main();
    QCOMPARE(names(e->sent_paths), (QStringList{"0_0.txt", "0_1.txt", "2_0.txt", "2_1.txt"}));
    QFile first(e->sent_paths[0]);
    QVERIFY(first.open(QIODevice::ReadOnly));
    QCOMPARE(first.readAll(), QByteArray("\xEF\xBB\xBF"
                                         "First one.\n")); // the mark stays in the first sentence
    QCOMPARE(read(e->sent_paths[2]), QString::fromUtf8("Third\ndocument \xF0\x9F\x98\x80 here.\n"));
    QCOMPARE(read(e->sent_paths[3]), QStringLiteral("And its end\n"));
    // Places count code points of the file's text: "\r\n" as two, the
    // surrogate pair as one, the byte-order mark not at all.
    QCOMPARE(names(e->documents), (QStringList{"a.txt", "empty.txt", "c.txt"}));
    QCOMPARE(e->sentence_places,
             (SentencePlaces{{0, 0, 0, 10}, {0, 1, 11, 11}, {2, 0, 0, 23}, {2, 1, 24, 11}}));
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
    auto e = engine(s, events);
    e->main();
    QVERIFY(events.contains(QStringLiteral("data")));
    QCOMPARE(e->documents.size(), 60);
    QStringList expectedNames;
    QStringList expectedWords{"beta:60", "gamma:60"};
    for (int d = 0; d < 60; ++d) {
        const QString word = wordOf.value(QFileInfo(e->documents[d]).fileName());
        expectedNames << QStringLiteral("%1_0.txt").arg(d) << QStringLiteral("%1_1.txt").arg(d);
        expectedWords << word + ":2";
        QCOMPARE(read(e->sent_paths[2 * d + 1]), "Gamma " + word + ".\n");
    }
    QCOMPARE(names(e->sent_paths), expectedNames);
    QStringList words;
    for (const auto &[word, count] : e->vocabulary.items()) {
        words << QStringLiteral("%1:%2").arg(word).arg(count);
    }
    QCOMPARE(words, expectedWords);
}

void ClusterFilesTest::vocabulary_order_and_filter()
{
    QStringList events;
    Settings s;
    auto counted = [&](int features, int minFreq) {
        s.features = features;
        s.minFreq = minFreq;
        auto e = engine(s, events);
        e->append_vocabulary(QStringLiteral("Cells grow. Dogs bark at cells."));
        e->append_vocabulary(
            QStringLiteral("Dogs and cats grow fast; cats sleep and dogs run. Mice sleep."));
        e->filter_vocabulary();
        QStringList words;
        for (const auto &[word, count] : e->vocabulary.items()) {
            words << QStringLiteral("%1:%2").arg(word).arg(count);
        }
        return words;
    };
    // dogs 3; cells, grow, and, cats, sleep 2 each (in first-added order); the rest once.
    const QStringList all{"dogs:3", "cells:2", "grow:2", "and:2", "cats:2", "sleep:2"};
    QCOMPARE(counted(-1, 1), all);
    QCOMPARE(counted(0, 1), all);
    QCOMPARE(counted(5, 1), all.mid(0, 5));
    QCOMPARE(counted(3, 1), (QStringList{"dogs:3", "cells:2", "grow:2"}));
    QCOMPARE(counted(-1, 2), QStringList{"dogs:3"});
    QCOMPARE(counted(-1, 0), (all + QStringList{"bark:1", "at:1", "fast:1", "run:1", "mice:1"}));
}

void ClusterFilesTest::endings_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QStringList>("expected");
    const QStringList sentences{"unknown 0 0", "unknown 0 1", "exact 1 2", "exact 2 2",
                                "sentences 6"};
    const QStringList counted = sentences + QStringList{"vocabulary", "unknown 0 0"};
    QTest::newRow("before a document")
        << "before a document" << QStringList{"unknown 0 0", "unknown 0 1", "finished"};
    QTest::newRow("before a sentence")
        << "before a sentence" << QStringList{"unknown 0 0", "unknown 0 1", "finished"};
    QTest::newRow("in the vocabulary phase")
        << "in the vocabulary phase" << sentences + QStringList{"finished"};
    QTest::newRow("in the k search") << "in the k search" << counted + QStringList{"finished"};
    QTest::newRow("after the count matrix")
        << "after the count matrix"
        << counted + QStringList{"size k", "unknown 0 1", "exact 1 1", "finished"};
    QTest::newRow("after the final k-means")
        << "after the final k-means" << counted + QStringList{"size k", "finished"};
    QTest::newRow("after the projection")
        << "after the projection"
        << counted + QStringList{"size k", "unknown 0 1", "exact 1 1", "finished"};
    QTest::newRow("success") << ""
                             << counted + QStringList{"size k", "data", "finished", "unknown 0 1",
                                                      "exact 1 1"};
}

void ClusterFilesTest::endings()
{
    QFETCH(QString, place);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    writeCorpus(dir.path());
    QStringList events;
    Settings s;
    s.source = dir.path();
    auto e = engine(s, events);
    ClusterFiles *raw = e.get();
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

void ClusterFilesTest::stop_before_the_run_starts_holds()
{
    QTemporaryDir dir;
    writeCorpus(dir.path());
    QStringList events;
    Settings s;
    s.source = dir.path();
    auto e = engine(s, events);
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
    engine(s, events)->main(); // two sentences: nothing to search
    QCOMPARE(events.mid(events.size() - 2), (QStringList{"size 0", "error"}));

    writeFile(dir.path() + "/two.txt", "The cat sat. The cat ran. The cat slept.");
    events.clear();
    s.automatic = false;
    s.k = 4;
    engine(s, events)->main();
    QCOMPARE(events.back(),
             QStringLiteral("error 4 clusters were asked for, but there are only 3 sentences; "
                            "choose at most 2"));
    QVERIFY(!events.contains(QStringLiteral("data")));

    // A bound on the search near the largest int is cut to the sentences
    // before any sum: the search tries k = 2 and 3 of four sentences.
    writeFile(dir.path() + "/two.txt",
              "The cat sat. The cat sat. The market fell. The market fell.");
    events.clear();
    s.automatic = true;
    auto bounded = engine(s, events);
    bounded->set_max_k(std::numeric_limits<int>::max());
    QList<int> searched;
    QObject::connect(bounded.get(), &ClusterFiles::signal_search_progress, bounded.get(),
                     [&searched](int k, int max_k, int, double) { searched << k << max_k; });
    bounded->main();
    QCOMPARE(searched, (QList<int>{2, 4, 3, 4}));
    QVERIFY2(events.contains(QStringLiteral("data")), qPrintable(events.join('|')));
}

void ClusterFilesTest::equal_scores_keep_the_smaller_k()
{
    // Two distinct rows, three copies each: k = 2 separates them perfectly
    // (silhouette 1), and larger k cannot do better since every row already
    // sits on a centre; the labelling, and so the score, stays the same.
    numeric::DenseRows rows(6, 2);
    rows << 1, 0, 1, 0, 1, 0, 0, 3, 0, 3, 0, 3;
    // Both ways of the search: with the table of all distances, and (as
    // above the table's bound) computing them as it goes.
    for (const int cached : {6000, 0}) {
        ClusterFiles::Settings settings;
        settings.tagger_folder = kModel;
        settings.max_cached_distances = cached;
        ClusterFiles e(settings);
        QList<double> scores;
        QObject::connect(&e, &ClusterFiles::signal_search_progress, &e,
                         [&scores](int, int, int, double best) { scores << best; });
        e.still_running = true;
        QCOMPARE(e.find_optimal_k(rows.sparseView(), 6), std::optional<int>(2));
        QCOMPARE(scores, (QList<double>{0.0, 1.0, 1.0, 1.0}));
        // The curve keeps every k tried: each labelling puts every row on a centre.
        const std::vector<ClusterData::SearchPoint> &curve = e.search_points();
        QCOMPARE(curve.size(), size_t(4));
        for (size_t i = 0; i < curve.size(); ++i) {
            QCOMPARE(curve[i].k, static_cast<int>(i) + 2);
            QCOMPARE(curve[i].silhouette, 1.0);
            QCOMPARE(curve[i].inertia, 0.0);
        }
    }
}

void ClusterFilesTest::one_cluster_one_folder_reused()
{
    QTemporaryDir dir;
    writeCorpus(dir.path() + "/src");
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
    QCOMPARE(QDir(dir.path() + "/out").entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{"1_6"});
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
    QStringList events;
    Settings s;
    s.sentences = paths;
    s.target = dir.filePath("out");
    auto e = engine(s, events);
    ClusterData::KMeans kmeans;
    kmeans.labels = {1, 0, 0, 1, 2};
    e->output_clusters(kmeans);
    QDir out(dir.filePath("out"));
    QStringList folders = out.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    folders.sort();
    QCOMPARE(folders, (QStringList{"1_2", "2_2", "3_1"}));
    QCOMPARE(read(out.filePath("2_2/0_3.txt")), QStringLiteral("3\n"));
    QCOMPARE(read(out.filePath("1_2/0_2.txt")), QStringLiteral("2\n"));
    QVERIFY(QFile::permissions(out.filePath("3_1/0_4.txt")) & QFile::ExeOwner);

    // A copy that fails is a failure naming the file; the output stops there:
    // 2_2 first, then 1_2.
    QVERIFY(out.removeRecursively());
    QFile::remove(paths[1]);
    try {
        e->output_clusters(kmeans);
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
    auto e = engine(s, first);
    e->main();
    QVERIFY(first.contains(QStringLiteral("data")));

    QStringList second;
    Settings again;
    again.source = dir.filePath("nowhere");
    again.sentences = e->sent_paths;
    again.vocabulary = e->vocabulary;
    again.automatic = false;
    again.features = 1;
    auto handed = engine(again, second);
    handed->main();
    QVERIFY(!second.contains(QStringLiteral("sentences 6")));
    QCOMPARE(second.front(), QStringLiteral("vocabulary"));
    QCOMPARE(handed->vocabulary.size(), 1);
    QCOMPARE(handed->vocabulary.items().front(), e->vocabulary.most_common().front());
    QVERIFY(second.contains(QStringLiteral("data")));

    // A handed sentence file that is no longer UTF-8 ends the run clearly.
    const ReportRecorder recorder;
    writeFile(e->sent_paths[1], "Broken \xC3\x28 text.");
    QStringList third;
    again.vocabulary.reset();
    engine(again, third)->main();
    QCOMPARE(third.back(), "failed " + e->sent_paths[1] + " is not valid UTF-8 text");
}

void ClusterFilesTest::unusable_sources_are_skipped()
{
    QTemporaryDir dir;
    writeCorpus(dir.path());
    writeFile(dir.path() + "/latin1.txt", "Valid start \xE9 broken.");
    writeFile(dir.path() + "/binary.txt", QByteArray("A cat\0sat.", 10));
    QVERIFY(mkfifo(QFile::encodeName(dir.path() + "/fifo.txt").constData(), 0600) == 0);
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), dir.path() + "/zero.txt"));
    QVERIFY(QFile::link(dir.path() + "/cats.txt", dir.path() + "/linked.txt"));
    QFile huge(dir.path() + "/huge.txt"); // sparse: no disk space taken
    QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize((qint64(64) << 20) + 1));
    huge.close();

    QStringList events;
    Settings s;
    s.source = dir.path();
    s.automatic = false;
    engine(s, events)->main();
    QVERIFY(events.contains(QStringLiteral("data")));
    QVERIFY(events.contains(QStringLiteral("sentences 9"))); // cats twice, market
    const QString skipped = events.filter(QRegularExpression(QStringLiteral("^skipped "))).value(0);
    for (const QString &expected : QStringList{dir.path() + "/binary.txt holds binary data",
                                               dir.path() + "/fifo.txt: not a regular file",
                                               dir.path() + "/huge.txt is larger than 64 MiB",
                                               dir.path() + "/latin1.txt is not valid UTF-8 text",
                                               dir.path() + "/zero.txt: not a regular file"}) {
        QVERIFY2(skipped.contains(expected), qPrintable(skipped));
    }
    QCOMPARE(skipped.count(QLatin1Char('|')), 4);
}

void ClusterFilesTest::sources_without_text_fail_clearly()
{
    QTemporaryDir dir;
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
    QVERIFY(events.contains("skipped " + dir.path() + "/bad.txt is not valid UTF-8 text"));
    QCOMPARE(recorder.reports().size(), 2);
}

void ClusterFilesTest::target_inside_source_is_refused()
{
    QTemporaryDir dir;
    writeCorpus(dir.path() + "/src");
    QDir().mkpath(dir.path() + "/src2");
    QVERIFY(QFile::link(dir.path() + "/src", dir.path() + "/link"));
    const QString src = dir.path() + "/src";
    QVERIFY(ClusterFiles::target_inside_source(src, src));
    QVERIFY(ClusterFiles::target_inside_source(src, src + "/"));
    QVERIFY(ClusterFiles::target_inside_source(src, src + "/sub"));
    QVERIFY(ClusterFiles::target_inside_source(src, src + "/new")); // not made yet
    QVERIFY(ClusterFiles::target_inside_source(src, dir.path() + "/link/new"));
    QVERIFY(!ClusterFiles::target_inside_source(src, dir.path() + "/src2"));
    QVERIFY(!ClusterFiles::target_inside_source(src, dir.path()));

    const ReportRecorder recorder;
    QStringList events;
    Settings s;
    s.source = src;
    s.target = src + "/out";
    s.output = true;
    s.automatic = false;
    engine(s, events)->main();
    QCOMPARE(events, QStringList{QStringLiteral(
                         "failed The target folder must not lie inside the source folder. ")});
    QVERIFY(!QFileInfo::exists(src + "/out"));
}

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
        SentenceFolderHold holder;
        auto held = engine(s, events);
        QObject::connect(held.get(), &ClusterFiles::signal_sentence_folder, held.get(),
                         [&holder](const SentenceFolderHold &f) { holder = f; });
        held->main();
        auto unheld = engine(s, events);
        unheld->main();
        kept = holder->path();
        dropped = QFileInfo(unheld->sent_paths.first()).path();
        held.reset();
        unheld.reset();
        QVERIFY(QFileInfo::exists(kept + "/0_0.txt"));
        QVERIFY(!QFileInfo::exists(dropped)); // nobody held it
    }
    QVERIFY(!QFileInfo::exists(kept));

    // Folders left by a killed process go at the next start once a day old.
    QTemporaryDir old(QDir::tempPath() + "/morvane-sentences-XXXXXX");
    QTemporaryDir fresh(QDir::tempPath() + "/morvane-sentences-XXXXXX");
    old.setAutoRemove(false);
    writeFile(old.path() + "/0_0.txt", "x");
    const struct timeval twoDaysAgo[2] = {{time(nullptr) - 2 * 86400, 0},
                                          {time(nullptr) - 2 * 86400, 0}};
    QVERIFY(utimes(QFile::encodeName(old.path()).constData(), twoDaysAgo) == 0);
    QVERIFY(SentenceFolder::removeStale() >= 1);
    QVERIFY(!QFileInfo::exists(old.path()));
    QVERIFY(QFileInfo::exists(fresh.path()));

    // A folder whose owner still lives stays, however old; one whose owner
    // is gone (its lock file no longer held) goes at once.
    const SentenceFolderHold inUse = SentenceFolder::create();
    QVERIFY(utimes(QFile::encodeName(inUse->path()).constData(), twoDaysAgo) == 0);
    QTemporaryDir orphan(QDir::tempPath() + "/morvane-sentences-XXXXXX");
    orphan.setAutoRemove(false);
    writeFile(orphan.path() + "/" + SentenceFolder::kLockFile, "");
    SentenceFolder::removeStale();
    QVERIFY(QFileInfo::exists(inUse->path()));
    QVERIFY(!QFileInfo::exists(orphan.path()));
}

// The time of one k rises over the first ks and then holds: the estimate
// goes by the pace of the latest ks, not by the early rise.
void ClusterFilesTest::search_estimate_follows_the_recent_pace()
{
    using namespace std::chrono;
    SearchEstimate estimate(2, 21);
    auto now = SearchEstimate::Clock::time_point();
    const auto secondsFor = [](int k) { return k < 6 ? 0.5 * k : 3.0; };
    for (int k = 2; k <= 13; ++k) {
        estimate.reached(k, now);
        QVERIFY(k < 5 || estimate.left()); // three ks timed by k = 5
        QVERIFY(k >= 5 || !estimate.left());
        if (k == 5) {
            // 1, 1.5 and 2 s so far: 1.5 s for each of k = 5 .. 21.
            QCOMPARE(estimate.left(), std::optional<seconds>(seconds(26)));
        }
        now += duration_cast<SearchEstimate::Clock::duration>(duration<double>(secondsFor(k)));
    }
    estimate.reached(14, now);
    // The latest three of twelve ks took 3 s each: k = 14 .. 21, 8 x 3 s.
    QCOMPARE(estimate.left(), std::optional<seconds>(seconds(24)));
    QCOMPARE(estimate.elapsed(now), seconds(31)); // 1 + 1.5 + 2 + 2.5 + 8 x 3

    QCOMPARE(SearchEstimate::duration(seconds(40)), QStringLiteral("40 s"));
    QCOMPARE(SearchEstimate::duration(seconds(185)), QStringLiteral("3 min 5 s"));
    QCOMPARE(SearchEstimate::duration(seconds(120)), QStringLiteral("2 min"));
    QCOMPARE(SearchEstimate::duration(seconds(9300)), QStringLiteral("2 h 35 min"));
}

QTEST_GUILESS_MAIN(ClusterFilesTest)
#include "ClusterFiles_test.moc"
