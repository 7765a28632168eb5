// SPDX-License-Identifier: GPL-3.0-or-later
#include "CollectionRecord.h"
#include "CorpusManifest.h"
#include "PlosEngine.h"
#include "ReportRecorder.h"
#include "SearchBudget.h"
#include "TestFiles.h"

#include <QDateTime>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <sys/stat.h>

using namespace plostest;
using testservice::SearchFailure;

class CollectionRecordTest : public QObject
{
    Q_OBJECT

private slots:
    void manifest_reading_skips_a_torn_last_row();
    void edited_manifest_rows_count_for_nothing();
    void resume_keeps_complete_articles_and_fetches_the_rest();
    void starting_over_keeps_the_earlier_record();
    void rerun_replaces_only_what_it_collects_again();
    void a_wait_for_the_first_page_keeps_the_request_log();
    void runs_wait_for_the_hourly_limit_across_runs();
    void a_failed_run_keeps_the_record_it_found();
    void a_record_that_is_no_file_is_none();
};

void CollectionRecordTest::manifest_reading_skips_a_torn_last_row()
{
    const QTemporaryDir corpus;
    {
        // The inner block ends the manifest's life before the test opens the same file and appends
        // to it by hand.
        CorpusManifest manifest(corpus.path());
        // The id holds a comma and quotes, so it survives only if writing escapes them and reading
        // undoes that; a reader that split at each comma would shift the later columns.
        manifest.append({1,
                         "10.1/a,\"b\"",
                         "a_b",
                         "created",
                         {"id", "title"},
                         false,
                         0,
                         "2026-12-16T10:00:00Z"});
        manifest.append({2,
                         "10.1/c",
                         "c",
                         "created; no PDF (status 404)",
                         {"id"},
                         false,
                         2,
                         "2026-12-16T10:00:05Z"});
    }
    QFile file(QDir(corpus.path()).filePath(CorpusManifest::kManifest));
    QVERIFY(file.open(QIODevice::Append));
    file.write("3,10.1/d,d,crea"); // a process killed mid-row
    file.close();
    const std::vector<CorpusManifest::Row> rows = CorpusManifest::read(corpus.path());
    // The torn row breaks off inside its fourth value and has no line end. It is dropped without
    // an error, and the two whole rows before it stay readable.
    QCOMPARE(rows.size(), size_t(2));
    QCOMPARE(rows[0].id, QStringLiteral("10.1/a,\"b\""));
    QCOMPARE(rows[0].fields, (QStringList{"id", "title"}));
    QCOMPARE(rows[1].status, QStringLiteral("created; no PDF (status 404)"));
    QCOMPARE(rows[1].sections, 2);
    // A new manifest replaces the old one.
    CorpusManifest fresh(corpus.path());
    // Constructing the manifest is enough to empty it, as no row has been appended yet. Code that
    // still needs the old rows must read them first.
    QVERIFY(CorpusManifest::read(corpus.path()).empty());
    // A folder that does not exist reads as an empty manifest too, not as an error.
    QVERIFY(CorpusManifest::read(corpus.filePath("nowhere")).empty());
    // A pipe in the manifest's place reads as no manifest, not as a wait forever.
    const QTemporaryDir piped;
    // Opening a FIFO for reading normally blocks until some process opens it for writing, and none
    // does here.
    QVERIFY(
        mkfifo(
            QFile::encodeName(QDir(piped.path()).filePath(CorpusManifest::kManifest)).constData(),
            0600) == 0);
    QVERIFY(CorpusManifest::read(piped.path()).empty());
    QVERIFY(CorpusManifest::ids_by_name(piped.path()).isEmpty());
}

// Rows a resume would trust without fetching: only those this program
// writes. A name that leads out of the folder, a row without fields, and a
// second row of a name already taken count for nothing.
void CollectionRecordTest::edited_manifest_rows_count_for_nothing()
{
    const QTemporaryDir corpus;
    const QDir dir(corpus.path());
    QVERIFY(dir.mkpath("title"));
    // Both title files exist, so a row that is refused below is refused for what it says and not
    // for a missing file.
    for (const char *name : {"a", "b"}) {
        QFile file(dir.filePath(QStringLiteral("title/%1.txt").arg(QLatin1String(name))));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("t\n");
    }
    QFile outside(dir.filePath("x.txt")); // what "title/../x" would find
    QVERIFY(outside.open(QIODevice::WriteOnly));
    outside.close();
    {
        CorpusManifest manifest(corpus.path());
        manifest.append({1, "10.1/a", "a", "created", {"title"}, false, 0, "t"});
        // The path built from this name leads to x.txt, which exists, so a mere test for the file
        // would accept the row.
        manifest.append({2, "10.1/x", "../x", "created", {"title"}, false, 0, "t"});
        // This row has no fields and is refused, and it must not reserve the name b on its way
        // out, or the good row after it would be lost.
        manifest.append({3, "10.1/e", "b", "created", {}, false, 0, "t"});
        manifest.append({4, "10.1/b", "b", "created", {"title"}, false, 0, "t"});
        manifest.append({5, "10.1/c", "b", "created", {"title"}, false, 0, "t"});
        // Refused on two counts: the name a is taken by the first row, and the field leads out of
        // the folder.
        manifest.append({6, "10.1/d", "a", "created", {"../title"}, false, 0, "t"});
    }
    QStringList kept;
    for (const CorpusManifest::Row &row : CorpusManifest::collected(corpus.path())) {
        kept << row.id;
    }
    // Of the six rows the first and the fourth remain. The fifth repeats the name b that the
    // fourth has taken.
    QCOMPARE(kept, (QStringList{"10.1/a", "10.1/b"}));
}

void CollectionRecordTest::resume_keeps_complete_articles_and_fetches_the_rest()
{
    PlosTestService service;
    service.start();
    QTemporaryDir corpus;
    Options o;
    o.fields = QStringList{"title", "pdf", "auto"};
    o.base = corpus.path();
    o.sleep = 0;
    Trace first;
    const auto stopped = engine(service, first, o);
    PlosSearch *raw = stopped.get();
    QObject::connect(raw, &PlosSearch::signal_status_row, raw, [raw](const StatusRow &row) {
        if (row.index == 2) {
            raw->stop_running();
        }
    });
    stopped->main();

    // The same query and fields, in any order, find the unfinished collection.
    Trace unused;
    Options same = o;
    same.fields = QStringList{"auto", "title", "pdf"};
    std::optional<PlosSearch::Unfinished> found = engine(service, unused, same)->unfinished();
    QVERIFY(found);
    QCOMPARE(found->collected, 2);
    QCOMPARE(found->planned, 4);
    {
        // Counts that are none (a tampered record) never give "2 of -7".
        const QString path = corpus.filePath(QStringLiteral("collection.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray original = file.readAll();
        file.close();
        QJsonObject tampered = QJsonDocument::fromJson(original).object();
        tampered.insert(QStringLiteral("hits"), -7);
        tampered.insert(QStringLiteral("max_hits"), 2.5);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(tampered).toJson());
        file.close();
        found = engine(service, unused, same)->unfinished();
        QVERIFY(found);
        QCOMPARE(found->collected, 2);
        QCOMPARE(found->planned, 2);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(original);
    }
    Options fewerFields = o;
    fewerFields.fields = QStringList{"title"};
    QVERIFY(!engine(service, unused, fewerFields)->unfinished());
    QVERIFY(engine(service, unused, fewerFields)->holds_other_collection());
    Options otherQuery = o;
    otherQuery.query = kGenerated;
    QVERIFY(!engine(service, unused, otherQuery)->unfinished());
    // An article one of whose files went is not complete.
    QVERIFY(QFile::remove(corpus.filePath("auto/Remarks/" + heart + ".txt")));
    QCOMPARE(engine(service, unused, same)->unfinished()->collected, 1);

    service.clearRequests();
    Trace second;
    same.resume = true;
    engine(service, second, same)->main();
    QCOMPARE(second.events.back(), QStringLiteral("finished"));
    QCOMPARE(second.events.filter(QStringLiteral("row ")),
             (QStringList{"row 1 " + reef + " already collected",
                          "row 2 " + heart + " created; no PDF (status 404)", kNoIdRow,
                          "row 3 " + broken +
                              " created; no PDF (the reply is not a PDF); no sections (the "
                              "manuscript is not well-formed XML)"}));
    // The summary counts the folder's whole collection, the earlier run's
    // PDF and section files among it.
    QCOMPARE(second.summary,
             QStringLiteral("Finished collection. 3 articles (1 already collected), 1 PDF, 6 "
                            "section files, 3 pieces missing, 1 hit without an identifier "
                            "skipped."));
    QCOMPARE(QDir(corpus.filePath("pdf")).entryList(QDir::Files).size(), 1);
    int sectionFiles = 0;
    for (QDirIterator it(corpus.filePath("auto"), {"*.txt"}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext(); it.next()) {
        ++sectionFiles;
    }
    QCOMPARE(sectionFiles, 6);
    for (const std::string &target : service.requests()) {
        QVERIFY2(target.find("pone.0000001") == std::string::npos, target.c_str());
    }
    const std::vector<CorpusManifest::Row> rows = CorpusManifest::read(corpus.path());
    QCOMPARE(rows.size(), size_t(3));
    QCOMPARE(rows[0].name, reef);
    QCOMPARE(rows[1].name, heart);
    QCOMPARE(rows[1].index, 2);
    QCOMPARE(rows[2].name, broken);
    QCOMPARE(readText(corpus.filePath("auto/Remarks/" + heart + ".txt")),
             QStringLiteral("Remarks\n\nEarly remarks.\n\nRemarks\n\nLater remarks.\n\nDetail\n\n"
                            "Inner.\n"));
    // Finished now: nothing left to resume.
    QVERIFY(!engine(service, unused, same)->unfinished());
    const QJsonObject record = CorpusManifest::read_record(corpus.path());
    QCOMPARE(record.value("resumed").toArray().size(), 1);
    QVERIFY(record.value("started").toString() <= record.value("resumed")[0].toString());

    // Asked to, a resume fetches again the articles whose pieces are missing
    // (the two without a PDF), and keeps the whole one.
    service.clearRequests();
    Trace retried;
    same.retryMissing = true;
    engine(service, retried, same)->main();
    QCOMPARE(retried.events.filter(QStringLiteral("row ")).filter(QStringLiteral("already")),
             QStringList{"row 1 " + reef + " already collected"});
    QCOMPARE(retried.events.filter(QStringLiteral(" created")).size(), 2);

    // The first article fetched again (one of its files went), the later
    // ones kept: each keeps its place in the hit list, no number twice.
    QVERIFY(QFile::remove(corpus.filePath("title/" + reef + ".txt")));
    same.retryMissing = false;
    Trace again;
    engine(service, again, same)->main();
    QCOMPARE(again.events.filter(QStringLiteral(" created")),
             QStringList{"row 1 " + reef + " created"});
    QMap<QString, int> numbers;
    for (const CorpusManifest::Row &row : CorpusManifest::read(corpus.path())) {
        numbers.insert(row.name, row.index);
    }
    QCOMPARE(numbers.value(reef), 1);
    QCOMPARE(numbers.value(heart), 2);
    QCOMPARE(numbers.value(broken), 3);
}

void CollectionRecordTest::starting_over_keeps_the_earlier_record()
{
    PlosTestService service(3);
    service.start();
    QTemporaryDir corpus;
    const QDir dir(corpus.path());
    Options o;
    o.base = corpus.path();
    o.sleep = 0;
    Trace first;
    engine(service, first, o)->main();
    QCOMPARE(first.events.back(), QStringLiteral("finished"));
    const QByteArray firstRecord = readText(dir.filePath("collection.json")).toUtf8();
    const QByteArray firstManifest = readText(dir.filePath("manifest.csv")).toUtf8();
    // Asked for before the next run starts, while the record still holds the first run's start
    // time from which the names are made.
    const CorpusManifest::Kept names = CorpusManifest::kept_names(corpus.path());
    const QString started = CorpusManifest::read_record(corpus.path()).value("started").toString();
    // Colons in the time become hyphens, so a start of 2026-12-16T10:00:05Z gives
    // collection-2026-12-16T10-00-05Z.json.
    QCOMPARE(names.record,
             QStringLiteral("collection-%1.json").arg(QString(started).replace(':', '-')));

    // Offline: the run fails before any article and the folder is as it was.
    Options offline = o;
    offline.fields = QStringList{"title", "abstract"};
    {
        PlosConfig config;
        // Nothing is expected to listen on this local port, so the search fails before there is an
        // article to write.
        config.search_url = QStringLiteral("http://127.0.0.1:9");
        config.journal_url = config.search_url;
        config.timeout = 2s;
        PlosSearch e(PlosSearch::Settings{offline.fields,
                                          QString(),
                                          {},
                                          {},
                                          corpus.path(),
                                          0,
                                          QStringLiteral("json"),
                                          std::nullopt,
                                          config,
                                          false});
        // Pauses return at once, so waits between attempts do not slow the test.
        e.service().setSleeper([](std::chrono::milliseconds) {});
        e.main();
    }
    // The record is back under its usual name byte for byte, and the name it would be kept under
    // is free again.
    QCOMPARE(readText(dir.filePath("collection.json")).toUtf8(), firstRecord);
    QVERIFY(!dir.exists(names.record));

    Trace second;
    engine(service, second, offline)->main();
    QCOMPARE(second.events.back(), QStringLiteral("finished"));
    // This run succeeds, so the earlier record and manifest stay under their kept names with
    // unchanged content, while the usual names now describe the new run.
    QCOMPARE(readText(dir.filePath(names.record)).toUtf8(), firstRecord);
    QCOMPARE(readText(dir.filePath(names.manifest)).toUtf8(), firstManifest);
    QVERIFY(
        CorpusManifest::read_record(corpus.path()).value("fields").toArray().contains("abstract"));
    // Once more: the next names are numbered, nothing is replaced.
    Trace third;
    engine(service, third, o)->main();
    // Three successful runs leave three records, the current one and two kept ones. The failed run
    // leaves none.
    QCOMPARE(dir.entryList({"collection*.json"}, QDir::Files).size(), 3);
}

void CollectionRecordTest::rerun_replaces_only_what_it_collects_again()
{
    PlosTestService service(3);
    service.start();
    QTemporaryDir corpus;
    const QDir dir(corpus.path());
    Trace first;
    Options o;
    o.fields = QStringList{"title", "auto"};
    o.base = corpus.path();
    o.sleep = 0;
    engine(service, first, o)->main();

    const QString title = dir.filePath("title/" + reef + ".txt");
    const QString section = dir.filePath("auto/Introduction/" + reef + ".txt");
    for (const QString &path : {title, section, dir.filePath("title/mine.txt")}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("stale");
    }
    Trace second;
    o.maxHits = 2;
    engine(service, second, o)->main();
    QCOMPARE(second.events.back(), QStringLiteral("finished"));
    QCOMPARE(readText(title), QStringLiteral("Coral reef recovery after bleaching\n"));
    QCOMPARE(readText(section), QStringLiteral("Introduction\n\nReefs recover slowly.\n"));
    QCOMPARE(readText(dir.filePath("title/mine.txt")), QStringLiteral("stale"));
    QCOMPARE(QDir(dir.filePath("title")).entryList(QDir::Files).size(), 6 + 1);
}

// A run killed while it waits for its first page must leave the requests it
// has sent in the record, or the next run would send them again at once.
void CollectionRecordTest::a_wait_for_the_first_page_keeps_the_request_log()
{
    PlosTestService service(50);
    service.start();
    QTemporaryDir corpus;
    Options o;
    o.query = kGenerated;
    o.base = corpus.path();
    o.sleep = 0;
    using Clock = SearchBudget::Clock;
    // A fixed start far from the real time. The sleeper below is what moves it, so the test does
    // not depend on the machine's clock.
    Clock::time_point now{std::chrono::hours(24 * 365 * 50)};
    Trace trace;
    const auto e = engine(service, trace, o);
    e->service().setClock([&now] { return now; });
    QList<int> logged; // the requests on disk at each wait
    // Reads the record from disk and not from the engine, since the disk is all that a killed
    // process leaves behind.
    e->service().setSleeper([&](std::chrono::milliseconds d) {
        logged
            << CorpusManifest::read_record(corpus.path()).value("search_requests").toArray().size();
        // Moves the clock on by the time waited. Without this the limit would never free a place
        // and the run could not get past it.
        now += d;
    });
    // With one request an hour, the count uses up the place and the page after it has to wait.
    e->service().setSearchLimits({{std::chrono::seconds(3600), 1, QStringLiteral("hourly limit")}});
    e->main();
    QCOMPARE(trace.events.back(), QStringLiteral("finished"));
    QCOMPARE(logged, QList<int>{1}); // the count, before the page waited for
}

// A run killed before its first article leaves its record, with the
// requests it sent; a later run that fails (offline) keeps it, requests and
// all, resumed or not: the next run still counts them.
void CollectionRecordTest::a_failed_run_keeps_the_record_it_found()
{
    for (const bool resume : {false, true}) {
        PlosTestService service(50);
        service.start();
        QTemporaryDir corpus;
        Options o;
        o.query = kGenerated;
        o.base = corpus.path();
        o.sleep = 0;
        o.maxHits = 10;
        Trace first;
        engine(service, first, o)->main();
        QCOMPARE(first.events.back(), QStringLiteral("finished"));
        // As if killed before its first article: no article in the manifest.
        writeFile(corpus.filePath("manifest.csv"),
                  "index,id,name,status,fields,pdf,sections,time\r\n");
        const QJsonArray earlier =
            CorpusManifest::read_record(corpus.path()).value("search_requests").toArray();
        QVERIFY(!earlier.isEmpty());
        service.stop();
        o.resume = resume;
        o.timeout = 2s;
        Trace failed;
        engine(service, failed, o)->main();
        QVERIFY2(failed.events.back().startsWith(QStringLiteral("failed")),
                 qPrintable(failed.events.join('\n')));
        const QJsonObject kept = CorpusManifest::read_record(corpus.path());
        QCOMPARE(kept.value("query").toString(), kGenerated);
        QCOMPARE(kept.value("search_requests").toArray(), earlier);
        QVERIFY(QFileInfo::exists(corpus.filePath("manifest.csv")));
    }
}

// A pipe would never end, a device never stop, a huge file take its time:
// none of them is a record, and reading them returns at once.
void CollectionRecordTest::a_record_that_is_no_file_is_none()
{
    QTemporaryDir corpus;
    const QString record = corpus.filePath("collection.json");
    QCOMPARE(mkfifo(QFile::encodeName(record).constData(), 0600), 0);
    QVERIFY(CorpusManifest::read_record(corpus.path()).isEmpty());
    QVERIFY(QFile::remove(record));
    QVERIFY(QFile::link("/dev/zero", record));
    QVERIFY(CorpusManifest::read_record(corpus.path()).isEmpty());
    QVERIFY(QFile::remove(record));
    QFile sparse(record);
    QVERIFY(sparse.open(QIODevice::WriteOnly));
    QVERIFY(sparse.resize(CorpusManifest::kMaxRecordBytes + 1));
    sparse.close();
    QVERIFY(CorpusManifest::read_record(corpus.path()).isEmpty());
    writeFile(record, "{\"query\": \"q\"}");
    QCOMPARE(CorpusManifest::read_record(corpus.path()).value("query").toString(),
             QStringLiteral("q"));
}

void CollectionRecordTest::runs_wait_for_the_hourly_limit_across_runs()
{
    PlosTestService service(500);
    service.start();
    QTemporaryDir corpus;
    Options o;
    o.query = kGenerated;
    o.base = corpus.path();
    o.sleep = 0;
    using Clock = SearchBudget::Clock;
    // Half an hour before midnight: the wait ends on the next day.
    const Clock::time_point start{
        std::chrono::milliseconds(QDateTime(QDate(2070, 1, 1), QTime(23, 30)).toMSecsSinceEpoch())};
    Clock::time_point now = start;
    const std::vector<SearchBudget::Limit> limits{
        {std::chrono::seconds(3600), 4, QStringLiteral("hourly limit")}};
    const auto run = [&](Trace &trace, QStringList &waits) {
        // A new engine for each run, so what a run knows of earlier requests can come only from
        // the corpus folder.
        const auto e = engine(service, trace, o);
        e->service().setClock([&now] { return now; });
        e->service().setSleeper([&now, &trace](std::chrono::milliseconds d) {
            // Notes the length of the pause and moves the shared clock on, which carries the time
            // from one run into the next.
            trace.pauses << d.count();
            now += d;
        });
        e->service().setSearchLimits(limits);
        QObject::connect(e.get(), &PlosSearch::signal_waiting, e.get(),
                         [&waits](const QString &text) { waits << text; });
        e->main();
    };
    // The count and five pages: six requests, four an hour.
    Trace first;
    QStringList firstWaits;
    run(first, firstWaits);
    QCOMPARE(first.events.back(), QStringLiteral("finished"));
    QCOMPARE(pages(service).size(), 5);
    // The count and three pages go out at 23:30 and fill the limit of four. After a single wait of
    // an hour the last two pages follow.
    QCOMPARE(first.pauses, (QList<qint64>{3600 * 1000}));
    QCOMPARE(firstWaits.size(), 1);
    // The start was built in local time, and the text gives local time with the date, because an
    // hour after 23:30 is the next day.
    QCOMPARE(firstWaits[0], QStringLiteral("Waiting for the search service's hourly limit: "
                                           "resumes at 2070-01-02 00:30"));
    QCOMPARE(now - start, std::chrono::hours(1));
    // The requests of the last hour are kept with the corpus (the last two
    // pages'): a second run right after, of three requests, waits before its
    // third.
    const QJsonArray kept =
        CorpusManifest::read_record(corpus.path()).value("search_requests").toArray();
    // Both date from 00:30. The four of 23:30 are an hour old by then and have dropped out of the
    // log.
    QCOMPARE(kept.size(), 2);
    Trace second;
    QStringList secondWaits;
    // The run lambda holds o by reference, so this changes the next run: a count and two pages, at
    // a hundred articles a page.
    o.maxHits = 200;
    run(second, secondWaits);
    QCOMPARE(second.events.back(), QStringLiteral("finished"));
    // Two requests of the last hour leave room for two more. The third waits until those of 00:30
    // are an hour old, at 01:30, two hours after the start.
    QCOMPARE(second.pauses, (QList<qint64>{3600 * 1000}));
    QCOMPARE(now - start, std::chrono::hours(2));
}

QTEST_GUILESS_MAIN(CollectionRecordTest)
#include "CollectionRecord_test.moc"
