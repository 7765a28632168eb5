// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunStatus.h"

#include <QtTest>

// Plays the calls of a run to RunStatus by hand and checks the lines it answers with. begin()
// opens a run and clears what the last one left, the progress calls record how far it got, and
// ended() and created() turn that into closing words. The order of calls is therefore what is
// tested: the same stop_pressed() gives a different line after reading, searching or writing.
class RunStatusTest : public QObject
{
    Q_OBJECT

private slots:
    void a_stop_says_where_it_left_the_run();
    void create_clusters_tells_what_it_wrote_unless_stopped_or_failed();
};

namespace {

// Three sentences in two clusters, one more set aside.
ClusterData result()
{
    ClusterData data;
    // The label -1 marks the sentence set aside and matches Fragment::Short at the same index
    // below; the sizes 1 and 2 count the other labels.
    data.kmeans.labels = {0, 1, 1, -1};
    data.kmeans.centers = numeric::DenseRows::Zero(2, 5);
    data.centers2D = numeric::DenseRows::Zero(2, 2);
    data.clusters.resize(2);
    data.clusters[0].size = 1;
    data.clusters[1].size = 2;
    data.set_aside = {Fragment::None, Fragment::None, Fragment::None, Fragment::Short};
    return data;
}

} // namespace

// Reading, the k search and the cluster folders each end a Stop with their
// own line; a stopped search keeps its best k; the steps say nothing more
// once Stop is pressed.
void RunStatusTest::a_stop_says_where_it_left_the_run()
{
    const RunStatus::Clock::time_point now = RunStatus::Clock::now();
    RunStatus status;
    status.begin(QString());
    QVERIFY(status.reading(ReadingLine::Source::Documents, 2, 10));
    status.stop_pressed();
    QVERIFY(!status.phase(QStringLiteral("Building the topic space")));
    RunStatus::End end = status.ended();
    QCOMPARE(*end.line, QStringLiteral("Stopped while reading the documents: 2 of 10 read."));
    QVERIFY(end.empty_bar);
    QVERIFY(!end.keep_k);

    // Answers again only because begin() has cleared the Stop pressed above.
    status.begin(QString());
    QCOMPARE(*status.phase(QStringLiteral("Building the topic space")),
             QStringLiteral("Building the topic space\u2026"));
    status.searching(2, 9, 0, 0, now);
    // At k = 5 of 9, the best so far is k = 3 with a score of 0.25.
    status.searching(5, 9, 3, 0.25, now);
    status.stop_pressed();
    end = status.ended();
    QCOMPARE(*end.keep_k, 3);
    QCOMPARE(*end.line, QStringLiteral("Search stopped at k = 5: best k = 3 (0.250). Press "
                                       "Preview to cluster with it."));
    status.begin(QString());
    // A best k of 0 means none is scored yet, so a Stop here leaves no k to keep.
    status.searching(2, 9, 0, 0, now);
    status.stop_pressed();
    QVERIFY(!status.ended().keep_k);

    status.begin(QStringLiteral("/out"));
    // With false, the count of words is the 5 columns of the centres and the 7 goes unused; with
    // true, as in the next test, the line reads "7 terms in 5 dimensions".
    const QString line = status.result(result(), 7, false);
    QCOMPARE(line, QStringLiteral("3 sentences, 5 words; 1 fragment set aside"));
    QCOMPARE(status.writing(1, 3), QStringLiteral("Writing the cluster folders: 1 of 3 sentences"));
    status.stop_pressed();
    QCOMPARE(*status.ended().line,
             QStringLiteral("Stopped while writing the cluster folders: 1 of 3 sentences are in "
                            "/out, without the report. Create Clusters writes them again."));
    QVERIFY(!status.created());
}

void RunStatusTest::create_clusters_tells_what_it_wrote_unless_stopped_or_failed()
{
    RunStatus status;
    status.begin(QStringLiteral("/out"));
    status.result(result(), 7, true);
    // Once all 3 of 3 are written, the progress line gives way to the line of the result.
    QCOMPARE(status.writing(3, 3), QStringLiteral("3 sentences, 7 terms in 5 dimensions; 1 "
                                                  "fragment set aside"));
    QVERIFY(!status.ended().line);
    QCOMPARE(*status.created(), QStringLiteral("Wrote 2 cluster folders with 3 sentences and the "
                                               "report to /out (1 fragment set aside, listed in "
                                               "sentences.csv)."));
    // The folders were written, yet a failure afterwards withdraws the success message.
    status.failed();
    QVERIFY(!status.created());
    status.begin(QString());
    status.result(result(), 7, false);
    QVERIFY(!status.created()); // a Preview writes no folders
}

QTEST_GUILESS_MAIN(RunStatusTest)
#include "RunStatus_test.moc"
