// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterFiles.h"
#include "ReportReader.h"
#include "TestFiles.h"
#include "ThreeTopics.h"

#include <QtTest>

#include <sys/stat.h>

// Runs a small clustering into a temporary folder and checks that its report can be opened again,
// or is refused with a message naming the file at fault. Each test calls clusterInto for a run of
// its own, so neither depends on the other's folder. The first sends the report through
// ReportReader::open and ClusterReport::write and compares the files of both folders. The second
// damages one file at a time and starts the next case from the bytes it saved at the beginning.
class ReportReaderTest : public QObject
{
    Q_OBJECT

private slots:
    void a_report_reads_back_as_it_was_written();
    void a_report_that_cannot_be_opened_says_which_file();
};

namespace {

// Two topics, a formula-like sentence and a heading set aside.
const QByteArray kSky = "Telescopes observe distant galaxies. Astronomers point telescopes at "
                        "distant stars. Stars and planets fill galaxies. The astronomers saw the "
                        "light of the stars and the planets.\n\nMethods\n\n=SUM(stars) counts "
                        "the stars the telescopes saw.";
// Shares no content word with kSky, only words like "the" and "and", so that the run has two
// clearly separate topics to find.
const QByteArray kBread = "Bakers knead bread dough. The bakers shape the bread and bake the "
                          "loaves. The oven baked the bread and the dough. Bakers mix flour and "
                          "butter for the bread.";

// A run over the fixture with its report in `folder`/report.
void clusterInto(const QString &folder)
{
    writeFile(folder + QStringLiteral("/src/sky.txt"), kSky);
    writeFile(folder + QStringLiteral("/src/bread.txt"), kBread);
    ClusterFiles::Settings settings;
    settings.source_folder_path = folder + QStringLiteral("/src");
    settings.report_folder_path = folder + QStringLiteral("/report");
    settings.tagger_folder = QStringLiteral(APP_TAGGER_MODEL);
    settings.weighting = Weighting::TfIdf;
    settings.max_k = 4;
    settings.seed = 3;
    // Has the sentence starting with "=" altered in the written file; the first test then checks
    // that opening gives the "=" back.
    settings.spreadsheet_safe = true;
    // Gives the report its crosstab.csv, which the first test compares and the second one edits.
    settings.crosstabs = QStringList{QStringLiteral("article")};
    settings.scratch_files = false;
    ClusterFiles engine(settings);
    QStringList failures;
    // The signal is emitted and handled on one thread when main() runs here, so the lambda has
    // filled the list by the time main() returns.
    QObject::connect(&engine, &ClusterFiles::signal_failed, &engine,
                     [&failures](const QString &m) { failures << m; });
    engine.main();
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
}

} // namespace

// Written, opened and written again, the report is the same file for file
// (run.json but for its times): labels, places, texts (a formula-like one
// made safe and back), silhouettes, fragments, keywords, representatives,
// the k curve and the record.
void ReportReaderTest::a_report_reads_back_as_it_was_written()
{
    QTemporaryDir dir;
    clusterInto(dir.path());
    const QString first = dir.filePath(QStringLiteral("report"));
    const ReportReader::Opened opened = ReportReader::open(first);
    // The names given further down go to clusters 0 and 1, so both must exist.
    QVERIFY(opened.data.clusters.size() >= 2);
    QVERIFY(!opened.data.search.empty());
    QVERIFY(!opened.data.set_aside.empty());
    QVERIFY(std::any_of(opened.sentences.begin(), opened.sentences.end(),
                        [](const ClusterReport::Sentence &s) { return s.text.startsWith('='); }));
    const QString second = dir.filePath(QStringLiteral("again"));
    QVERIFY(QDir().mkpath(second));
    ClusterReport(opened.data, opened.sentences, opened.run).write(second, {});
    QCOMPARE(opened.data.crosstabs.size(), size_t(1));
    // Compared byte for byte. run.json is left out here because its times differ, and
    // lastingRecord compares the rest of it below.
    for (const char *name : {ClusterReport::kSentences, ClusterReport::kClusters,
                             ClusterReport::kSearch, ClusterReport::kCrosstab}) {
        QCOMPARE(readBytes(second + '/' + QLatin1String(name)),
                 readBytes(first + '/' + QLatin1String(name)));
    }
    QCOMPARE(lastingRecord(second + QStringLiteral("/run.json")),
             lastingRecord(first + QStringLiteral("/run.json")));
    // Names given come back, a formula-like one too; a report of a version
    // before names opens with none.
    ReportReader::Opened named = opened;
    // The comma is deliberate: unless the field is quoted when written and unquoted when read, the
    // name would split into two columns.
    named.data.clusters[0].name = QStringLiteral("Stars, galaxies");
    named.data.clusters[1].name = QStringLiteral("=bread");
    const QString third = dir.filePath(QStringLiteral("named"));
    QVERIFY(QDir().mkpath(third));
    ClusterReport(named.data, named.sentences, named.run).write(third, {});
    const ReportReader::Opened reread = ReportReader::open(third);
    QCOMPARE(reread.data.clusters[0].name, QStringLiteral("Stars, galaxies"));
    QCOMPARE(reread.data.clusters[1].name, QStringLiteral("=bread"));
    QByteArray unnamed;
    // Cuts the name column off each row. Splitting at \n leaves the \r on the line, so a row
    // ending in ",\r" loses both the last comma and the \r, and gets a fresh line end. The rows
    // come from the first report, whose names are empty: in the third, the cut would fall inside
    // "Stars, galaxies".
    for (const QByteArray &line : readBytes(first + QStringLiteral("/clusters.csv")).split('\n')) {
        // A file ending in a newline yields an empty last piece, which would otherwise become a
        // blank row.
        if (!line.isEmpty()) {
            unnamed += line.left(line.lastIndexOf(',')) + "\r\n";
        }
    }
    writeFile(third + QStringLiteral("/clusters.csv"), unnamed);
    const ReportReader::Opened older = ReportReader::open(third);
    QCOMPARE(older.data.clusters.size(), opened.data.clusters.size());
    QVERIFY(older.data.clusters[0].name.isEmpty());
    // Keywords that still match show that the shorter rows were not read with their columns
    // shifted.
    QCOMPARE(older.data.clusters[0].keywords, opened.data.clusters[0].keywords);

    // Each centre on the plot is its cluster's mean there.
    for (size_t c = 0; c < opened.data.clusters.size(); ++c) {
        // front() needs a non-empty list. The loop checks that a cluster's first representative is
        // the index of a sentence labelled with that same cluster.
        QVERIFY(opened.data.clusters[c].representatives.size() >= 1);
        const int sentence = opened.data.clusters[c].representatives.front();
        QCOMPARE(opened.data.kmeans.labels[static_cast<size_t>(sentence)], static_cast<int>(c));
    }
}

// A missing file, rows that disagree, a newer program's report, a run that
// did not finish: each says the file, and nothing is written.
void ReportReaderTest::a_report_that_cannot_be_opened_says_which_file()
{
    QTemporaryDir dir;
    clusterInto(dir.path());
    const QString report = dir.filePath(QStringLiteral("report"));
    // Opens the report as it stands at the time of the call and returns the error text, or an
    // empty string when it opens. Nothing is cached, so a call after an edit sees the edit.
    const auto failure = [&report]() -> QString {
        try {
            ReportReader::open(report);
        } catch (const std::runtime_error &error) {
            return QString::fromStdString(error.what());
        }
        return QString();
    };
    const QByteArray clusters = readBytes(report + QStringLiteral("/clusters.csv"));
    const QByteArray record = readBytes(report + QStringLiteral("/run.json"));
    // The untouched report has to open first; otherwise the failures below could not be put down
    // to the edits.
    QVERIFY(failure().isEmpty());

    // Asked to stop, it gives up.
    QVERIFY_EXCEPTION_THROWN(ReportReader::open(report, [] { return true; }),
                             ReportReader::Stopped);

    QFile::remove(report + QStringLiteral("/clusters.csv"));
    QVERIFY2(failure().endsWith(QStringLiteral("it has no clusters.csv")), qPrintable(failure()));
    // A pipe in its place is refused, not waited on.
    QCOMPARE(
        ::mkfifo(QFile::encodeName(report + QStringLiteral("/clusters.csv")).constData(), 0600), 0);
    QVERIFY2(failure().endsWith(QStringLiteral("clusters.csv: it is not a regular file")),
             qPrintable(failure()));
    // The pipe has to go before the path is written again, since opening a pipe for writing blocks
    // until someone reads from it.
    QFile::remove(report + QStringLiteral("/clusters.csv"));

    QByteArray edited = clusters;
    // A row starting "1,6," becomes "1,16,": the number of columns stays the same, and only the
    // size disagrees with the unchanged sentences. The leading line end keeps the match to the
    // start of a row.
    edited.replace("\r\n1,", "\r\n1,1"); // cluster 1 one sentence larger, in tens
    writeFile(report + QStringLiteral("/clusters.csv"), edited);
    QVERIFY2(failure().contains(QStringLiteral("clusters.csv cannot be opened: cluster 1 has")),
             qPrintable(failure()));
    // Put back so that the next failure can only come from crosstab.csv.
    writeFile(report + QStringLiteral("/clusters.csv"), clusters);

    const QByteArray crosstab = readBytes(report + QStringLiteral("/crosstab.csv"));
    QByteArray far = crosstab;
    // The run allows at most 4 clusters, so 9 cannot be one of them.
    far.replace("\r\narticle,1,", "\r\narticle,9,");
    writeFile(report + QStringLiteral("/crosstab.csv"), far);
    QVERIFY2(failure().contains(QStringLiteral("crosstab.csv cannot be opened: \"9\" is no "
                                               "cluster")),
             qPrintable(failure()));
    writeFile(report + QStringLiteral("/crosstab.csv"), crosstab);

    QJsonObject newer = QJsonDocument::fromJson(record).object();
    newer.insert(QStringLiteral("version"), QStringLiteral("99.0.0"));
    writeFile(report + QStringLiteral("/run.json"), QJsonDocument(newer).toJson());
    QVERIFY2(failure().contains(QStringLiteral("written by Morvane 99.0.0, newer than this one")),
             qPrintable(failure()));

    // Parsed afresh from the saved record, so that the version 99.0.0 of the case before does not
    // linger and cause the refusal.
    QJsonObject unfinished = QJsonDocument::fromJson(record).object();
    unfinished.insert(QStringLiteral("complete"), false);
    writeFile(report + QStringLiteral("/run.json"), QJsonDocument(unfinished).toJson());
    QVERIFY2(failure().contains(QStringLiteral("did not finish")), qPrintable(failure()));

    // Valid JSON with no entries: parsing succeeds, and the refusal has to come from what is
    // absent.
    writeFile(report + QStringLiteral("/run.json"), "{}");
    QVERIFY2(failure().contains(QStringLiteral("no record of a clustering run")),
             qPrintable(failure()));
    // The edits reuse existing names, so the count stays at the run's own five: the four tables
    // compared in the first test and run.json.
    QCOMPARE(QDir(report).entryList(QDir::Files).size(), 5); // nothing written
}

QTEST_GUILESS_MAIN(ReportReaderTest)
#include "ReportReader_test.moc"
