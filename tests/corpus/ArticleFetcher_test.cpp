// SPDX-License-Identifier: GPL-3.0-or-later
#include "ArticleFetcher.h"
#include "CorpusManifest.h"
#include "FileSizeLimit.h"
#include "PlosEngine.h"
#include "ReportRecorder.h"
#include "SearchBudget.h"

#include <QDateTime>
#include <QDirIterator>
#include <QJsonArray>
#include <QtTest>

using namespace plostest;
using testservice::SearchFailure;

// The PDFs and sections of a run's articles, fetched against the test service.
class ArticleFetcherTest : public QObject
{
    Q_OBJECT

private slots:
    void failed_pieces_are_status_clauses_data();
    void failed_pieces_are_status_clauses();
    void links_in_the_corpus_are_replaced_not_written_through();
    void a_full_disk_during_a_pdf_ends_the_run();
};

void ArticleFetcherTest::failed_pieces_are_status_clauses_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("cutAfter"); // -1: whole
    QTest::addColumn<bool>("stall");
    QTest::addColumn<QString>("clause");

    QTest::newRow("PDF broken off")
        << "printable" << 200 << 1000 << false << "no PDF (download broken off)";
    QTest::newRow("PDF server error") << "printable" << 500 << -1 << false << "no PDF (status 500)";
    QTest::newRow("PDF stalled") << "printable" << 200 << -1 << true << "no PDF (timed out)";
    QTest::newRow("manuscript broken off")
        << "manuscript" << 200 << 1000 << false << "no sections (download broken off)";
    QTest::newRow("manuscript stalled")
        << "manuscript" << 200 << -1 << true << "no sections (timed out)";
}

// A piece that fails in any way is a clause of its article's status; the run
// goes on and writes nothing of that piece.
void ArticleFetcherTest::failed_pieces_are_status_clauses()
{
    QFETCH(QString, type);
    QFETCH(int, status);
    QFETCH(int, cutAfter);
    QFETCH(bool, stall);
    QFETCH(QString, clause);

    PlosTestService service;
    service.start();
    testservice::Reply reply{status, "%PDF-" + std::string(200000, 'x'), "application/pdf"};
    if (type == QLatin1String("manuscript")) {
        reply.body = "<article><body><sec><title>A</title>" + std::string(200000, ' ') +
                     "</sec></body></article>";
        reply.contentType = "text/xml";
    }
    reply.cutAfter = cutAfter;
    reply.stall = stall;
    service.setFileReply(type.toStdString(), reply);
    QTemporaryDir corpus;
    Trace trace;
    Options o;
    o.fields = QStringList{"title", type == QLatin1String("printable") ? QStringLiteral("pdf")
                                                                       : QStringLiteral("auto")};
    o.base = corpus.path();
    o.sleep = 0;
    o.timeout = 1s;
    o.maxHits = 1;
    engine(service, trace, o)->main();
    QCOMPARE(trace.events.back(), QStringLiteral("finished"));
    QCOMPARE(trace.events[2], "row 1 " + reef + " created; " + clause);
    QVERIFY2(trace.summary.endsWith(QStringLiteral("1 piece missing.")), qPrintable(trace.summary));
    const QString folder = corpus.filePath(
        type == QLatin1String("printable") ? QStringLiteral("pdf") : QStringLiteral("auto"));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

// A disk that refuses part of a PDF is no failed download: the run fails
// with the disk's reason, and keeps no part of the file.
void ArticleFetcherTest::a_full_disk_during_a_pdf_ends_the_run()
{
    PlosTestService service;
    service.start();
    service.setFileReply("printable", testservice::Reply{200, "%PDF-" + std::string(400000, 'x'),
                                                         "application/pdf"});
    QTemporaryDir corpus;
    Trace trace;
    Options o;
    o.fields = QStringList{"title", "pdf"};
    o.base = corpus.path();
    o.sleep = 0;
    o.maxHits = 1;
    {
        const FileSizeLimit limit(100000);
        engine(service, trace, o)->main();
    }
    QVERIFY2(trace.events.back().startsWith(QStringLiteral("failed Cannot write ")) &&
                 trace.events.back().endsWith(QStringLiteral(": File too large")),
             qPrintable(trace.events.back()));
    QCOMPARE(QDir(corpus.filePath("pdf")).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Links planted in a corpus folder, for its record, its manifest, an
// article's file or a whole field folder, must not lead the run's writes out
// of the folder: each is replaced, and what it pointed at stays as it was.
void ArticleFetcherTest::links_in_the_corpus_are_replaced_not_written_through()
{
    PlosTestService service(3);
    service.start();
    QTemporaryDir corpus;
    QTemporaryDir outside;
    const QDir dir(corpus.path());
    const QString victim = outside.filePath("victim.txt");
    {
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("precious");
    }
    QVERIFY(QDir().mkpath(outside.filePath("elsewhere")));
    QVERIFY(dir.mkpath("title"));
    const QString article = QStringLiteral("title/%1.txt").arg(reef);
    for (const QString &name : QStringList{"collection.json", "manifest.csv", article}) {
        QVERIFY(QFile::link(victim, dir.filePath(name)));
    }
    QVERIFY(QFile::link(outside.filePath("elsewhere"), dir.filePath("auto")));
    Trace trace;
    Options o;
    o.fields = QStringList{"title", "auto"};
    o.base = corpus.path();
    o.sleep = 0;
    engine(service, trace, o)->main();
    QCOMPARE(trace.events.back(), QStringLiteral("finished"));
    QCOMPARE(readText(victim), QStringLiteral("precious"));
    QVERIFY(QDir(outside.filePath("elsewhere")).isEmpty());
    for (const QString &name : QStringList{"collection.json", "manifest.csv", article, "auto"}) {
        QVERIFY2(!QFileInfo(dir.filePath(name)).isSymLink(), qPrintable(name));
    }
    QCOMPARE(readText(dir.filePath(article)),
             QStringLiteral("Coral reef recovery after bleaching\n"));
    QCOMPARE(CorpusManifest::read(corpus.path()).size(), size_t(6));
}

// A new collection in a folder that holds one keeps the earlier record and
// manifest beside its own, named by the earlier start; a run that fails
// before its first article puts them back.
QTEST_GUILESS_MAIN(ArticleFetcherTest)
#include "ArticleFetcher_test.moc"
