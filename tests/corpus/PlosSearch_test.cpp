// SPDX-License-Identifier: GPL-3.0-or-later
#include "CorpusManifest.h"
#include "PlosEngine.h"
#include "PlosSearch.h"
#include "PlosTestService.h"
#include "ReportRecorder.h"
#include "SearchBudget.h"
#include "SearchRequests.h"

#include <QDateTime>
#include <QDirIterator>
#include <QJsonArray>
#include <QtTest>

#include <stdexcept>

using namespace std::chrono_literals;
using testservice::PlosTestService;
using testservice::SearchFailure;
using namespace plostest;

// Runs collection runs of PlosSearch against a PlosTestService started inside the test, and checks
// what a run leaves behind. Most tests follow one path: start the service, shape its replies, fill
// Options with a temporary corpus folder, build the engine with engine(), call main(), then
// compare the signals and pauses recorded in Trace, the requests the service saw and the files on
// disk. Reply shaping has to come before main(), which does the whole run before it returns. Two
// static helpers, clean_name() and percent_encode(), and the field list are checked without a
// service. One test moves the engine to a QThread to check that a failed run still lets its thread
// end.
class PlosSearchTest : public QObject
{
    Q_OBJECT

private slots:
    void hostile_titles_reach_no_file_raw();
    // Qt Test pairs a slot with the slot of the same name plus _data: clean_name() runs once for
    // each row that clean_name_data() adds. A renamed test needs its data slot renamed with it.
    void clean_name_data();
    void clean_name();
    void percent_encode_data();
    void percent_encode();
    void field_list_always_holds_id();
    void hit_count_and_its_failures();
    void hit_counts_are_validated_alike_data();
    void hit_counts_are_validated_alike();
    void run_worked_examples_data();
    void run_worked_examples();
    void run_writes_one_file_per_article_and_field();
    void run_fetches_pdfs_and_sections();
    void stop_takes_effect_after_the_article_under_way();
    void stop_during_a_throttling_backoff_sends_nothing_more();
    void hostile_pages_data();
    void hostile_pages();
    void long_and_clashing_names_keep_every_article();
    void access_key_is_masked_in_echoed_replies();
    void stop_before_main_has_no_effect();
    void stop_cuts_a_long_pause_short();
    void failed_run_reports_once_and_thread_finishes();
    void run_failures_data();
    void run_failures();
};

// A manuscript whose title holds bytes that are no UTF-8 and a terminal's
// escape: the service's reply stays valid JSON, and the title's file holds
// no control character.
void PlosSearchTest::hostile_titles_reach_no_file_raw()
{
    QTemporaryDir folder;
    QFile xml(folder.filePath("journal.pone.0000009.xml"));
    QVERIFY(xml.open(QIODevice::WriteOnly));
    // The two bytes 0xff and 0xfe can occur nowhere in UTF-8, 0x1b starts a terminal's colour
    // sequence and 0x07 is the bell. The words Bad and red around them must survive, which shows
    // that the title was cleaned and not dropped.
    xml.write("<article><front><article-meta><article-id pub-id-type=\"doi\">10.1371/journal.pone."
              "0000009</article-id><title-group><article-title>Bad \xff\xfe \x1b[31mred\x07"
              "</article-title></title-group></article-meta></front><body><p>Text.</p></body>"
              "</article>");
    // Closing flushes the buffered bytes to disk, so the service built from this folder on the
    // next line reads a complete manuscript.
    xml.close();
    PlosTestService service(testservice::TestCorpus::fromManuscripts(folder.path().toStdString()));
    service.start();
    QTemporaryDir corpus;
    Trace trace;
    Options o;
    o.query = QStringLiteral("*:*");
    o.base = corpus.path();
    o.sleep = 0;
    engine(service, trace, o)->main();
    QVERIFY2(trace.events.back() == QStringLiteral("finished"),
             qPrintable(trace.events.join('\n')));
    // The file name is the article's id after clean_name(): the dots and the slash of
    // 10.1371/journal.pone.0000009 become underscores, and one more goes before the leading digit.
    const QString title = readText(corpus.filePath("title/_10_1371_journal_pone_0000009.txt"));
    QVERIFY2(title.startsWith(QStringLiteral("Bad ")) && title.contains(QStringLiteral("red")),
             qPrintable(title));
    // The last character is left out because a field's file ends in a newline, which is itself
    // below 0x20.
    for (const QChar c : title.chopped(1)) {
        QVERIFY2(c.unicode() >= 0x20, qPrintable(QString::number(c.unicode(), 16)));
    }
}

// The rows fix these rules: letters, digits, combining marks and underscores stay, any other
// character becomes one underscore, and a name that starts with a digit gets an underscore in
// front. Runs of underscores are not collapsed, so two different titles keep more of their
// difference.
void PlosSearchTest::clean_name_data()
{
    QTest::addColumn<QString>("dirty");
    QTest::addColumn<QString>("clean");
    QTest::newRow("doi") << "10.1371/journal.pone.0123456"
                         << "_10_1371_journal_pone_0123456";
    QTest::newRow("blanks") << "Materials and Methods"
                            << "Materials_and_Methods";
    // Traced: the leading 2 brings an underscore before it, the dot and the blank give two after
    // it, and blank, ampersand, blank give three before Discussion.
    QTest::newRow("numbered") << "2. Results & Discussion"
                              << "_2__Results___Discussion";
    // The bracket has already become an underscore, so the digit is no longer first and no extra
    // underscore is added.
    QTest::newRow("brackets") << "(1) Scope"
                              << "_1__Scope";
    QTest::newRow("accents stay") << QString::fromUtf8("Résumé des résultats")
                                  << QString::fromUtf8("Résumé_des_résultats");
    QTest::newRow("other scripts")
        << QString::fromUtf8("Пример 例 ٣") << QString::fromUtf8("Пример_例_٣");
    // The first letter is an e followed by a separate accent, the last a single composed é. Both
    // come back as they were, so the name is not normalised to one form.
    QTest::newRow("combining mark")
        << QString::fromUtf8("e\u0301t\u00e9") << QString::fromUtf8("e\u0301t\u00e9");
    QTest::newRow("dashes and quotes")
        << QString::fromUtf8("Brain–Computer Earth’s") << "Brain_Computer_Earth_s";
    // The two dots, the slash and the backslash become underscores, so the name can neither climb
    // out of its folder nor open a subfolder.
    QTest::newRow("path separators") << "../a\\b"
                                     << "___a_b";
    // The digit rule holds for digits of other scripts as well: the Arabic-Indic three is kept and
    // gets the underscore in front.
    QTest::newRow("non-ASCII digit first")
        << QString::fromUtf8("٣ sections") << QString::fromUtf8("_٣_sections");
    // This letter lies beyond U+FFFF and takes two UTF-16 units in a QString. Judged unit by unit,
    // neither half is a letter and the result would be underscores, so the test has to be made on
    // whole code points.
    QTest::newRow("astral letter") << QString::fromUtf8("𝐀x") << QString::fromUtf8("𝐀x");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("already clean") << "_10_1371_x"
                                   << "_10_1371_x";
}

void PlosSearchTest::clean_name()
{
    QFETCH(QString, dirty);
    QFETCH(QString, clean);
    QCOMPARE(PlosSearch::clean_name(dirty), clean);
    // Cleaning a clean name must change nothing, so a name may pass through clean_name() twice.
    // The prefix rule keeps to this because a name that has its underscore no longer starts with a
    // digit.
    QCOMPARE(PlosSearch::clean_name(clean), clean);
}

// The kept set is ASCII letters and digits, the marks _ . - ~ and the slash. Everything else is
// written as its UTF-8 bytes, each as a percent sign and two capital hex digits.
void PlosSearchTest::percent_encode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("subject path") << "/Earth sciences/Geology"
                                  << "/Earth%20sciences/Geology";
    QTest::newRow("kept") << "aZ09_.-~/"
                          << "aZ09_.-~/";
    // The percent sign itself becomes %25, so encoding a text twice gives a different result. The
    // plus sign is encoded too, since many servers read a bare plus in a query as a blank.
    QTest::newRow("reserved") << ":\"&#+%()"
                              << "%3A%22%26%23%2B%25%28%29";
    // One character can give several escapes: é is the two bytes C3 A9, the dash the three bytes
    // E2 80 93.
    QTest::newRow("utf-8") << QString::fromUtf8("é–") << "%C3%A9%E2%80%93";
}

void PlosSearchTest::percent_encode()
{
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QCOMPARE(PlosSearch::percent_encode(text), encoded);
}

void PlosSearchTest::field_list_always_holds_id()
{
    // Construction and fields() both happen inside the lambda, so the exception check below holds
    // whichever of the two refuses a name.
    const auto fieldsOf = [](const QStringList &fields) {
        PlosSearch::Settings settings;
        settings.req_fields = fields;
        return PlosSearch(settings).fields();
    };
    // A missing id is put in front, while an id that was asked for keeps its place, as the next
    // case shows. The articles' file names are built from it, so a run cannot do without it.
    QCOMPARE(fieldsOf({"title", "abstract"}), (QStringList{"id", "title", "abstract"}));
    QCOMPARE(fieldsOf({"title", "id"}), (QStringList{"title", "id"}));
    QCOMPARE(fieldsOf({}), QStringList{"id"});
    // Field names become folder names in the corpus and go into the request's comma-separated
    // list, so separators, dots, blanks and the empty name are refused with an exception and not
    // repaired.
    for (const char *bad : {"../etc", "a/b", "", "ti tle", "x.y"}) {
        QVERIFY_EXCEPTION_THROWN(fieldsOf({QString::fromLatin1(bad)}), std::invalid_argument);
    }
}

void PlosSearchTest::hit_count_and_its_failures()
{
    PlosTestService service;
    service.start();
    Trace trace;
    const auto e = engine(service, trace, Options());
    QCOMPARE(e->get_total_hits(), 4);

    // This reply carries a hit count of 3 but no documents. Counting reads only the number, so it
    // succeeds here, while a run that needs the documents fails on the same reply in
    // run_failures().
    service.failSearch(SearchFailure::MissingDocs);
    QCOMPARE(e->get_total_hits(), 3);

    service.failSearch(SearchFailure::NotJson);
    try {
        e->get_total_hits();
        // QFAIL records the failure and returns from the test, so it is not caught by the handler
        // below. Without it, a call that wrongly succeeds would pass unnoticed.
        QFAIL("a reply that is not JSON must fail");
    } catch (const std::runtime_error &ex) {
        QVERIFY2(QString::fromUtf8(ex.what()).startsWith(
                     QStringLiteral("The search service's reply is not JSON")),
                 ex.what());
    }
    // A refused query is no hit count of the whole index.
    service.failSearch(SearchFailure::Refuse);
    try {
        e->get_total_hits();
        QFAIL("a refused query must fail");
    } catch (const std::runtime_error &ex) {
        // The whole text is compared, because the message must hold both the HTTP status and the
        // service's own explanation.
        QCOMPARE(
            QString::fromUtf8(ex.what()),
            QStringLiteral(
                "The search service refused the query (status 400): undefined field: \"adsfad\""));
    }
}

void PlosSearchTest::hit_counts_are_validated_alike_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("message"); // empty: the count is 5

    QTest::newRow("whole number") << R"({"response":{"numFound":5,"docs":[]}})"
                                  << "";
    QTest::newRow("no response") << R"({"responseHeader":{}})"
                                 << "The search service's reply has no response";
    // A response of the wrong JSON type gives the same message as a missing one.
    QTest::newRow("response as a list") << R"({"response":[5]})"
                                        << "The search service's reply has no response";
    QTest::newRow("no numFound") << R"({"response":{"docs":[]}})"
                                 << "The search service's reply has no response.numFound";
    // The text "5" is not converted to a number, and the message keeps the quotes so that the
    // reader can see why the value was refused.
    QTest::newRow("numFound as a string")
        << R"({"response":{"numFound":"5"}})"
        << "The search service's reply gives no hit count: response.numFound is \"5\"";
    QTest::newRow("negative") << R"({"response":{"numFound":-3}})"
                              << "The search service's reply gives no hit count: "
                                 "response.numFound is -3";
    QTest::newRow("fraction") << R"({"response":{"numFound":2.5}})"
                              << "The search service's reply gives no hit count: "
                                 "response.numFound is 2.5";
    // 5e10 is a whole number but far above 2147483647, the most a 32-bit int holds. It must be
    // refused before any narrowing, and the message writes it out in full digits.
    QTest::newRow("beyond any run") << R"({"response":{"numFound":5e10}})"
                                    << "The search service's reply gives no hit count: "
                                       "response.numFound is 50000000000";
}

// The hit count and a collection run read the same reply the same way.
void PlosSearchTest::hit_counts_are_validated_alike()
{
    QFETCH(QString, reply);
    QFETCH(QString, message);
    PlosTestService service;
    service.start();
    const std::string body = reply.toStdString();
    // The handler holds its own copy of the body and gives it for any start and row count, so
    // main() and the later get_total_hits() read the same reply.
    service.setSearchReply([body](int, int) { return testservice::Reply{200, body}; });
    QTemporaryDir corpus;
    Trace trace;
    Options o;
    o.base = corpus.path();
    o.sleep = 0;
    const auto e = engine(service, trace, o);
    const ReportRecorder recorder;
    e->main();
    if (message.isEmpty()) {
        QCOMPARE(e->get_total_hits(), 5);
        // Only the first event is checked: the reply promises 5 hits but holds no documents, so
        // the rest of the run is not the point here.
        QCOMPARE(trace.events.first(), QStringLiteral("total 0 5"));
        return;
    }
    try {
        e->get_total_hits();
        QFAIL("the hit count must be refused");
    } catch (const std::runtime_error &ex) {
        QCOMPARE(QString::fromUtf8(ex.what()), message);
    }
    // The failure is the run's only event. A refused count must not be announced as a total first.
    QCOMPARE(trace.events, QStringList{QStringLiteral("failed ") + message});
}

// Each expected page is written as start:rows. A page holds at most 100 articles, and the last one
// asks just for the rest, so 250 hits give 100, 100 and 50. Pauses fall between pages, which makes
// them one fewer than the pages when every hit is written.
void PlosSearchTest::run_worked_examples_data()
{
    QTest::addColumn<int>("generated");
    QTest::addColumn<int>("maxHits"); // -1: no limit
    QTest::addColumn<QStringList>("expectedPages");
    QTest::addColumn<int>("pagePauses");

    QTest::newRow("1000, limit 30") << 1000 << 30 << QStringList{"0:30"} << 0;
    QTest::newRow("250, no limit") << 250 << -1 << QStringList{"0:100", "100:100", "200:50"} << 2;
    QTest::newRow("40, limit 100") << 40 << 100 << QStringList{"0:40"} << 0;
    // With nothing to collect, because there are no hits or because the limit is 0, no page is
    // requested at all.
    QTest::newRow("0, no limit") << 0 << -1 << QStringList{} << 0;
    QTest::newRow("1000, limit 0") << 1000 << 0 << QStringList{} << 0;
    QTest::newRow("150, limit 150") << 150 << 150 << QStringList{"0:100", "100:50"} << 1;
}

void PlosSearchTest::run_worked_examples()
{
    QFETCH(int, generated);
    QFETCH(int, maxHits);
    QFETCH(QStringList, expectedPages);
    QFETCH(int, pagePauses);

    PlosTestService service(generated);
    service.start();
    QTemporaryDir corpus;
    Trace trace;
    Options o;
    o.query = kGenerated;
    o.base = corpus.path();
    // Without this check, -1 would be passed on as a limit of its own. Leaving the option alone is
    // what stands for no limit.
    if (maxHits >= 0) {
        o.maxHits = maxHits;
    }
    const auto e = engine(service, trace, o);
    e->main();

    QCOMPARE(pages(service), expectedPages);
    QCOMPARE(trace.pausesOf(5000), pagePauses);
    const int limit = maxHits >= 0 ? std::min(maxHits, generated) : generated;
    // One total with 0 written, a total and a row per article, then the end: with 30 articles that
    // is 1 + 60 + 1 = 62 events.
    QCOMPARE(trace.events.size(), 1 + 2 * limit + 1);
    QCOMPARE(trace.events.front(), QStringLiteral("total 0 %1").arg(generated));
    if (limit > 0) {
        QCOMPARE(trace.events[1], QStringLiteral("total 1 %1").arg(generated));
        QCOMPARE(trace.events[2], QStringLiteral("row 1 _10_1371_journal_pone_1000001 created"));
        // Article n has its total at index 2n - 1 and its row at index 2n. For a limit of 30 that
        // is index 60, and padding 30 to six digits after the 1 gives the name ending in 1000030.
        QCOMPARE(trace.events[2 * limit], QStringLiteral("row %1 _10_1371_journal_pone_1%2 created")
                                              .arg(limit)
                                              .arg(limit, 6, 10, QLatin1Char('0')));
    }
    QCOMPARE(trace.events.back(), QStringLiteral("finished"));
    QCOMPARE(QDir(corpus.filePath("title")).entryList(QDir::Files).size(), limit);
    // This holds for the rows with no articles too, so the field folders are made even when
    // nothing is written into them.
    QCOMPARE(QDir(corpus.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             (QStringList{"id", "title"}));
}

void PlosSearchTest::run_writes_one_file_per_article_and_field()
{
    PlosTestService service;
    service.start();
    QTemporaryDir corpus;
    Trace trace;
    Options o;
    o.fields = QStringList{"title", "abstract", "author", "counter_total_all"};
    o.base = corpus.path();
    const auto e = engine(service, trace, o);
    e->main();

    // Four hits, one of them without an id: three articles are written, so the
    // hit counter stays below the limit and a page pause follows the last page.
    // The hit without an id is named in a row of its own, not dropped unseen;
    // a field the service did not give is said, and has no file.
    const QString none = QStringLiteral("; no %1: the service gave none");
    // The totals show what the run counts: the second number stays at 4, the service's hits, while
    // the first rises only for written articles and so ends at 3.
    QCOMPARE(
        trace.events,
        (QStringList{"total 0 4", "total 1 4",
                     "row 1 " + reef + " created" + none.arg("counter_total_all"), "total 2 4",
                     "row 2 " + heart + " created" + none.arg("abstract"), kNoIdRow, "total 3 4",
                     "row 3 " + broken + " created" + none.arg("author") +
                         none.arg("counter_total_all"),
                     "finished"}));
    // The four are the counter of the first article, the abstract of the second, and the author
    // and counter of the third. The hit without an id is not among them.
    QVERIFY2(trace.summary.contains(QStringLiteral("4 pieces missing")), qPrintable(trace.summary));
    QCOMPARE(trace.pausesOf(5000), 1);
    const QDir dir(corpus.path());
    QCOMPARE(readText(dir.filePath("id/" + reef + ".txt")),
             QStringLiteral("10.1371/journal.pone.0000001\n"));
    QCOMPARE(readText(dir.filePath("title/" + heart + ".txt")),
             QStringLiteral("Heart rate & \"sleep\" in 2. cohorts\n"));
    QVERIFY(!QFileInfo::exists(dir.filePath("abstract/" + heart + ".txt")));
    QCOMPARE(readText(dir.filePath("abstract/" + broken + ".txt")),
             QStringLiteral("Drives spread.\nSecond paragraph.\nThird.\n"));
    // White space inside a value is kept as sent. Only the final newline comes from the writer, so
    // the tab before it belongs to the abstract.
    QCOMPARE(readText(dir.filePath("abstract/" + reef + ".txt")),
             QString::fromUtf8("\n\t\tRésumé: reefs β-recover – slowly.\n\t\n"));
    // A field with several values is written one value to a line.
    QCOMPARE(readText(dir.filePath("author/" + reef + ".txt")),
             QString::fromUtf8("Ana Souza\nJörg Schlötterer\nLi Wei\n"));
    QCOMPARE(readText(dir.filePath("counter_total_all/" + heart + ".txt")), QStringLiteral("42\n"));
    // There is an id folder though the field list did not name it, since fields() adds it.
    QCOMPARE(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             (QStringList{"abstract", "author", "counter_total_all", "id", "title"}));
}

void PlosSearchTest::run_fetches_pdfs_and_sections()
{
    PlosTestService service;
    service.start();
    QTemporaryDir corpus;
    Trace trace;
    Options o;
    // "pdf" and "auto" are no fields of the search service: they make the run fetch two more files
    // per article, the PDF and the manuscript, which is split into sections.
    o.fields = QStringList{"title", "pdf", "auto"};
    o.base = corpus.path();
    const auto e = engine(service, trace, o);
    e->main();

    // The pages ask for the fields written to files, not "pdf" and "auto".
    QCOMPARE(param(searchTargets(service).back(), "fl"), QStringLiteral("id,title"));
    QCOMPARE(trace.events.back(), QStringLiteral("finished"));
    // One pause for each of the three written articles, also for those whose files could not be
    // had.
    QCOMPARE(trace.pausesOf(2500), 3);
    // Each status says what of the article could not be written.
    QVERIFY(trace.events.contains("row 1 " + reef + " created"));
    QVERIFY(trace.events.contains("row 2 " + heart + " created; no PDF (status 404)"));
    QVERIFY(trace.events.contains("row 3 " + broken +
                                  " created; no PDF (the reply is not a PDF); no sections (the "
                                  "manuscript is not well-formed XML)"));
    // The three missing pieces are the second article's PDF and the third's PDF and sections. The
    // six section files are five in titled folders and one lying directly in auto; two sections
    // with the same title in one article share a file and count once.
    QCOMPARE(trace.summary, QStringLiteral("Finished collection. 3 articles, 1 PDF, 6 section "
                                           "files, 3 pieces missing, 1 hit without an "
                                           "identifier skipped."));
    for (const std::string &target : service.requests()) {
        // The slash of the DOI must reach the journal unescaped, which rests on percent_encode()
        // keeping slashes.
        if (target.find("/plosone/article/file") == 0) {
            QVERIFY(target.find("id=10.1371/journal.p") != std::string::npos);
        }
    }

    const QDir dir(corpus.path());
    // Only the real PDF is kept: a 404 and an error page served as 200 leave nothing.
    QCOMPARE(dir.entryList({"pdf"}, QDir::Dirs).size(), 1);
    QCOMPARE(QDir(dir.filePath("pdf")).entryList(QDir::Files), QStringList{reef + ".pdf"});
    QFile pdf(dir.filePath("pdf/" + reef + ".pdf"));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QCOMPARE(pdf.readAll(), QByteArray::fromStdString(testservice::TestCorpus::pdfBytes()));

    const QDir sections(dir.filePath("auto"));
    QStringList folders = sections.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // QStringList sorts by character code, which puts the underscore after the capital letters.
    // Sorting here makes the expected order independent of how the folder listing is sorted.
    folders.sort();
    QCOMPARE(folders, (QStringList{"Introduction", "Materials_and_Methods", "Remarks", "Results",
                                   "_1__Introduction"}));
    // A nested section stays in the file of the top-level section that holds it: Sampling and
    // Analysis get no folders of their own. Titles and paragraphs are set apart by one blank line.
    QCOMPARE(
        readText(sections.filePath("Materials_and_Methods/" + reef + ".txt")),
        QStringLiteral("Materials and Methods\n\nSampling\n\nWe sampled 12 sites.\n\nAnalysis\n\n"
                       "Counts were modelled with R & Stan.\n"));
    // The formula is no part of the prose.
    QCOMPARE(readText(sections.filePath("Results/" + reef + ".txt")),
             QStringLiteral("Results\n\nCover rose by 4.\n"));
    // Both sections titled Remarks, in document order.
    QCOMPARE(readText(sections.filePath("Remarks/" + heart + ".txt")),
             QStringLiteral("Remarks\n\nEarly remarks.\n\nRemarks\n\nLater remarks.\n\nDetail\n\n"
                            "Inner.\n"));
    // The section with an empty title lies directly in auto.
    QCOMPARE(sections.entryList(QDir::Files), QStringList{heart + ".txt"});
    // An empty title leaves no heading line, so the text starts the file.
    QCOMPARE(readText(sections.filePath(heart + ".txt")), QStringLiteral("Untitled.\n"));

    // The manifest has a row per article: its id as sent, name, status and pieces.
    const std::vector<CorpusManifest::Row> rows = CorpusManifest::read(corpus.path());
    // QCOMPARE wants both sides of the same type, hence the size_t around the number.
    QCOMPARE(rows.size(), size_t(3));
    QCOMPARE(rows[0].index, 1);
    QCOMPARE(rows[0].id, QStringLiteral("10.1371/journal.pone.0000001"));
    QCOMPARE(rows[0].name, reef);
    // The row names only fields written to files; the PDF and the sections have entries of their
    // own. The record checked below lists all that was asked, "pdf" and "auto" included.
    QCOMPARE(rows[0].fields, (QStringList{"id", "title"}));
    QVERIFY(rows[0].pdf);
    QCOMPARE(rows[0].sections, 3);
    QVERIFY(QDateTime::fromString(rows[0].time, Qt::ISODate).isValid());
    QCOMPARE(rows[2].name, broken);
    QVERIFY(rows[2].status.endsWith("no sections (the manuscript is not well-formed XML)"));
    QVERIFY(!rows[2].pdf);
    QCOMPARE(rows[2].sections, 0);
    // The record names what was asked, with the key masked.
    const QJsonObject record = CorpusManifest::read_record(corpus.path());
    QCOMPARE(record.value("fields").toVariant().toStringList(),
             (QStringList{"id", "title", "pdf", "auto"}));
    // Hits and articles differ by one, the hit that came without an id.
    QCOMPARE(record.value("hits").toInt(), 4);
    QCOMPARE(record.value("outcome").toString(), QStringLiteral("finished"));
    QCOMPARE(record.value("articles").toInt(), 3);
    const QString request = record.value("request").toString();
    QVERIFY(request.startsWith(QString::fromStdString(service.baseUrl())));
    QVERIFY(request.contains("api_key=***") && !request.contains(kKey));
}

void PlosSearchTest::stop_takes_effect_after_the_article_under_way()
{
    PlosTestService service(500);
    service.start();
    QTemporaryDir corpus;
    Trace trace;
    Options o;
    o.fields = QStringList{"title", "pdf"};
    o.query = kGenerated;
    o.base = corpus.path();
    const auto e = engine(service, trace, o);
    PlosSearch *raw = e.get();
    // The engine emits from the thread it lives in, so the handler runs directly inside main(),
    // right after article 150 has been reported. That is the middle of the second page, which
    // covers articles 101 to 200.
    QObject::connect(raw, &PlosSearch::signal_status_row, raw, [raw](const StatusRow &row) {
        if (row.index == 150) {
            raw->stop_running();
        }
    });
    e->main();

    // No request after the stop: not the rest of the page's files, not another page.
    QCOMPARE(pages(service), (QStringList{"0:100", "100:100"}));
    int fileRequests = 0;
    for (const std::string &target : service.requests()) {
        // rfind() with position 0 tries only the start of the text, so this counts targets with
        // that prefix.
        fileRequests += target.rfind("/plosone/article/file", 0) == 0 ? 1 : 0;
    }
    // One PDF request per article, the 150th included, because its row is reported only after its
    // files have been tried.
    QCOMPARE(fileRequests, 150);
    QCOMPARE(trace.events.back(), QStringLiteral("finished"));
    // The last three events are the total, the row of article 150 and the end, so the total is
    // third from the back. A stopped run ends with finished and not with failed; the summary and
    // the record's outcome tell the two apart.
    QCOMPARE(trace.events[trace.events.size() - 3], QStringLiteral("total 150 500"));
    QCOMPARE(trace.summary, QStringLiteral("Stopped after 150 of 500 articles. 150 articles, "
                                           "0 PDFs, 150 pieces missing."));
    QCOMPARE(QDir(corpus.filePath("title")).entryList(QDir::Files).size(), 150);
    // The manifest must list the articles of a stopped run as well, so that it agrees with the
    // files on disk.
    QCOMPARE(CorpusManifest::read(corpus.path()).size(), size_t(150));
    QCOMPARE(CorpusManifest::read_record(corpus.path()).value("outcome").toString(),
             QStringLiteral("stopped"));
}

void PlosSearchTest::stop_during_a_throttling_backoff_sends_nothing_more()
{
    PlosTestService service(50);
    service.start();
    service.throttle(5);
    QTemporaryDir corpus;
    Trace trace;
    Options o;
    o.query = kGenerated;
    o.base = corpus.path();
    o.sleep = 0;
    const auto e = engine(service, trace, o);
    PlosSearch *raw = e.get();
    // The sleeper notes the wait and returns at once, so the test takes no real time. The engine
    // calls it during the backoff, which is what lets the stop arrive at that moment.
    raw->service().setSleeper([&trace, raw](std::chrono::milliseconds d) {
        trace.pauses << d.count();
        raw->stop_running(); // pressed during the first backoff
    });
    e->main();
    // The throttled request is the only one: the stop has to be looked at after the wait and
    // before the retry.
    QCOMPARE(searchTargets(service).size(), 1);
    // Even with no pause asked for, the backoff protects the service.
    QCOMPARE(trace.pauses, QList<qint64>{6000});
    // The hit count never arrived, so no total is reported and the summary speaks of 0 of 0
    // articles.
    QCOMPARE(trace.events, QStringList{QStringLiteral("finished")});
    QVERIFY2(trace.summary.startsWith(QStringLiteral("Stopped after 0 of 0 articles. ")),
             qPrintable(trace.summary));
}

void PlosSearchTest::stop_before_main_has_no_effect()
{
    PlosTestService service;
    service.start();
    QTemporaryDir corpus;
    Trace trace;
    Options o;
    o.base = corpus.path();
    o.sleep = 0;
    const auto e = engine(service, trace, o);
    // main() has to clear an earlier stop when it starts. If the request carried over, the run
    // would end before its first article.
    e->stop_running();
    e->main();
    // Nine events make a complete run: the total with 0 written, a total and a row for each of
    // three articles, the row for the hit without an id, and the end.
    QCOMPARE(trace.events.size(), 9);
    QCOMPARE(trace.events.back(), QStringLiteral("finished"));
}

void PlosSearchTest::stop_cuts_a_long_pause_short()
{
    PlosTestService service(250);
    service.start();
    QTemporaryDir corpus;
    PlosConfig config;
    config.search_url = QString::fromStdString(service.baseUrl());
    // Both addresses point at the test service, so that neither searches nor file requests leave
    // the machine.
    config.journal_url = config.search_url;
    // Ten-minute pauses with the engine's own sleeper: a stop during the
    // first one must end the run long before it would have run out.
    PlosSearch::Settings settings;
    settings.req_fields = QStringList{"title"};
    settings.custom_query = kGenerated;
    settings.base_name = corpus.path();
    // The time is in seconds: 600 is ten minutes. The 250 generated articles need three pages, so
    // an unstopped run would have to wait between them.
    settings.sleep_time = 600;
    settings.config = config;
    PlosSearch e(settings);
    QObject::connect(&e, &PlosSearch::signal_total_hits, &e, [&e](int written, int) {
        // The total with 0 written comes once the hit count is known and before the first article,
        // the earliest signal on which a stop can be given.
        if (written == 0) {
            e.stop_running();
        }
    });
    bool finished = false;
    QObject::connect(&e, &PlosSearch::signal_finished, &e, [&finished] { finished = true; });
    e.main();
    QVERIFY(finished);
    // The bound leaves open whether the stop takes effect before or after the first page is
    // requested; a second page would mean that the pause was sat out or the stop ignored.
    QVERIFY(pages(service).size() <= 1);
}

void PlosSearchTest::failed_run_reports_once_and_thread_finishes()
{
    PlosTestService service(250);
    service.start();
    // The count and the first page answer; the second page does not.
    service.failSearch(SearchFailure::NotJson, 2);
    ReportRecorder recorder;
    QTemporaryDir corpus;
    Trace trace;
    Options o;
    o.query = kGenerated;
    o.base = corpus.path();
    o.sleep = 0;
    const auto e = engine(service, trace, o);

    // Wired as the collection tab wires a run.
    QThread thread;
    QSignalSpy threadDone(&thread, &QThread::finished);
    // The move comes before the thread starts, so that main(), called through the started signal,
    // runs in the worker thread and not in the test's.
    e->moveToThread(&thread);
    QObject::connect(e.get(), &PlosSearch::signal_finished, &thread, &QThread::quit);
    // Both endings must quit the thread. With only signal_finished connected, a failed run would
    // leave the event loop running and the wait below would time out.
    QObject::connect(e.get(), &PlosSearch::signal_failed, &thread, &QThread::quit);
    QObject::connect(&thread, &QThread::started, e.get(), &PlosSearch::main);
    thread.start();
    // The QThread object belongs to the test's thread, so its quit() is queued there and needs a
    // running event loop. This wait provides one; calling thread.wait() first would block the
    // delivery and never return.
    QVERIFY(threadDone.wait(20000));
    QVERIFY(thread.wait());

    // The first page is complete before the second fails: one total, two events for each of 100
    // articles and one failure, 202 in all.
    QCOMPARE(trace.events.size(), 1 + 2 * 100 + 1);
    QVERIFY2(trace.events.back().startsWith(
                 QStringLiteral("failed The search service's reply is not JSON")),
             qPrintable(trace.events.back()));
    QVERIFY(!trace.events.contains(QStringLiteral("finished")));
    QCOMPARE(recorder.reports().size(), 1);
    QVERIFY(recorder.reports().front().contains(QStringLiteral("caught in a collection run")));
    QVERIFY(!recorder.reports().front().contains(kKey));
    // What was written before the failure stays, whole.
    const QDir titles(corpus.filePath("title"));
    QCOMPARE(titles.entryList(QDir::Files).size(), 100);
    // The last article before the failure is read back to show that its file was finished and not
    // cut off.
    QCOMPARE(readText(titles.filePath("_10_1371_journal_pone_1000100.txt")),
             QStringLiteral("Generated article 100\n"));
}

// The failure is carried as an int and cast back in run_failures(). The second column is the
// number of search requests that are answered properly before the failure starts.
void PlosSearchTest::run_failures_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<int>("successes");
    QTest::addColumn<bool>("corpusExists");
    QTest::addColumn<QString>("message");

    QTest::newRow("no numFound") << int(SearchFailure::NoResponse) << 0 << true
                                 << "The search service's reply has no response";
    // No good answer is needed first: this reply still has a hit count, so the run passes the
    // count and fails on the page.
    QTest::newRow("no docs") << int(SearchFailure::MissingDocs) << 0 << true
                             << "The search service's reply has no response.docs";
    // One good answer serves the count, and the refusal then meets the first page.
    QTest::newRow("refused page") << int(SearchFailure::Refuse) << 1 << true
                                  << "The search service refused the query (status 400)";
    QTest::newRow("missing corpus folder")
        << int(SearchFailure::None) << 0 << false << "The corpus folder";
}

void PlosSearchTest::run_failures()
{
    QFETCH(int, failure);
    QFETCH(int, successes);
    QFETCH(bool, corpusExists);
    QFETCH(QString, message);

    PlosTestService service;
    service.start();
    service.failSearch(static_cast<SearchFailure>(failure), successes);
    const ReportRecorder recorder;
    QTemporaryDir corpus;
    // What was there before stays; what the failed run made goes.
    QVERIFY(QDir(corpus.path()).mkdir(QStringLiteral("id")));
    QFile mine(corpus.filePath(QStringLiteral("notes.txt")));
    QVERIFY(mine.open(QIODevice::WriteOnly));
    mine.close();
    Trace trace;
    Options o;
    o.base = corpusExists ? corpus.path() : corpus.filePath(QStringLiteral("missing"));
    o.sleep = 0;
    engine(service, trace, o)->main();
    QVERIFY(!trace.events.isEmpty());
    // Only the start is compared, because some messages go on with details such as the service's
    // explanation.
    QVERIFY2(trace.events.back().startsWith(QStringLiteral("failed ") + message),
             qPrintable(trace.events.back()));
    QCOMPARE(trace.events.count(QStringLiteral("finished")), 0);
    QCOMPARE(recorder.reports().size(), 1);
    // The id folder was there before and stays, although the run would have made one itself. A
    // title folder or a manifest left behind would show up here, and so would a missing corpus
    // folder that the run had created.
    QCOMPARE(QDir(corpus.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             (QStringList{"id", "notes.txt"}));
}

// A page of `count` documents numbered from `first`, in the service's form.
std::string docsReply(int numFound, int first, int count)
{
    std::string docs;
    for (int i = first; i < first + count; ++i) {
        // The comma goes before each document but the first, so a count of 0 gives an empty but
        // valid list.
        docs += std::string(docs.empty() ? "" : ",") + "{\"id\":\"doc" + std::to_string(i) +
                "\",\"title\":\"T\"}";
    }
    return "{\"response\":{\"numFound\":" + std::to_string(numFound) + ",\"docs\":[" + docs + "]}}";
}

void PlosSearchTest::hostile_pages_data()
{
    QTest::addColumn<int>("hits");     // what the service reports
    QTest::addColumn<int>("sent");     // documents on each page, whatever was asked
    QTest::addColumn<int>("maxHits");  // -1: no limit
    QTest::addColumn<int>("articles"); // articles collected
    QTest::addColumn<int>("requests"); // search requests, the count included
    QTest::addColumn<QString>("summary");

    // Two requests are the count and one page. The run must end on an empty page: at 100 a page,
    // following the reported 100000 hits would take 1000 requests.
    QTest::newRow("empty pages") << 100000 << 0 << -1 << 0 << 2
                                 << "Finished collection. 0 articles, 0 pieces missing. The "
                                    "search service sent no articles from number 1 on, although "
                                    "it had reported 100000 hits.";
    // The page asks for 3 and gets 5. The two extra documents must be ignored, or the limit would
    // be exceeded.
    QTest::newRow("more than asked for")
        << 5 << 5 << 3 << 3 << 2 << "Finished collection. 3 articles, 0 pieces missing.";
}

void PlosSearchTest::hostile_pages()
{
    QFETCH(int, hits);
    QFETCH(int, sent);
    QFETCH(int, maxHits);
    QFETCH(int, articles);
    QFETCH(int, requests);
    QFETCH(QString, summary);

    PlosTestService service;
    service.start();
    // The row count asked for is ignored, so every page holds as many documents as the test wants,
    // numbered on from the start that was requested.
    service.setSearchReply([hits, sent](int start, int) {
        return testservice::Reply{200, docsReply(hits, start, sent)};
    });
    QTemporaryDir corpus;
    Trace trace;
    Options o;
    o.base = corpus.path();
    o.sleep = 0;
    if (maxHits >= 0) {
        o.maxHits = maxHits;
    }
    engine(service, trace, o)->main();
    QCOMPARE(trace.events.back(), QStringLiteral("finished"));
    QCOMPARE(trace.summary, summary);
    QCOMPARE(static_cast<int>(service.searchRequests().size()), requests);
    QCOMPARE(QDir(corpus.filePath("title")).entryList(QDir::Files).size(), articles);
}

void PlosSearchTest::long_and_clashing_names_keep_every_article()
{
    PlosTestService service;
    service.start();
    // 300 characters are more than the 255 bytes that common file systems allow for a name, and
    // the section title of 400 sets the same trap for a folder name.
    const std::string longId(300, 'x');
    const std::string longTitle(400, 't');
    service.setSearchReply([&longId](int, int) {
        const std::string docs = R"({"id":"a.b","title":"1"},{"id":"a_b","title":"2"},)"
                                 R"({"id":"a/b","title":"3"},{"id":"a\u0000b","title":"4"},)"
                                 R"({"id":"a_b_2","title":"5"},{"id":"a.b","title":"again"},)"
                                 R"({"id":")" +
                                 longId + R"(","title":"6"})";
        return testservice::Reply{200, R"({"response":{"numFound":7,"docs":[)" + docs + "]}}"};
    });
    service.setFileReply("manuscript",
                         testservice::Reply{200,
                                            "<article><body><sec><title>" + longTitle +
                                                "</title>Text.</sec></body></article>",
                                            "text/xml"});
    QTemporaryDir corpus;
    Trace trace;
    Options o;
    o.fields = QStringList{"title", "auto"};
    o.base = corpus.path();
    o.sleep = 0;
    engine(service, trace, o)->main();
    QCOMPARE(trace.events.back(), QStringLiteral("finished"));

    // Each article under a name of its own, none overwritten; the repeated id skipped.
    const QString longName = ArticleNames::fitted(QString::fromStdString(longId));
    QVERIFY(longName.toUtf8().size() <= ArticleNames::kMaxNameBytes);
    // A taken name gets the first free number from 2 on. The fifth article's own name a_b_2 is
    // already in use, so it becomes a_b_2_2. The second a.b is recognised by its id and gets no
    // row, which is why seven hits give six articles.
    QCOMPARE(trace.events.mid(1, 12),
             (QStringList{"total 1 7", "row 1 a_b created", "total 2 7",
                          "row 2 a_b_2 created; named a_b_2, as a.b has the name a_b", "total 3 7",
                          "row 3 a_b_3 created; named a_b_3, as a.b has the name a_b", "total 4 7",
                          "row 4 a_b_4 created; named a_b_4, as a.b has the name a_b", "total 5 7",
                          "row 5 a_b_2_2 created; named a_b_2_2, as a_b has the name a_b_2",
                          "total 6 7", "row 6 " + longName + " created"}));
    // The titles number the articles, so a file holding another article's title would show that a
    // name had been reused.
    for (const auto &[name, title] : {std::pair{"a_b", "1"},
                                      {"a_b_2", "2"},
                                      {"a_b_3", "3"},
                                      {"a_b_4", "4"},
                                      {"a_b_2_2", "5"}}) {
        QCOMPARE(readText(corpus.filePath(QStringLiteral("title/%1.txt").arg(QLatin1String(name)))),
                 QStringLiteral("%1\n").arg(QLatin1String(title)));
    }
    QVERIFY(QFileInfo::exists(corpus.filePath("title/" + longName + ".txt")));
    const QString longFolder = ArticleNames::fitted(QString::fromStdString(longTitle));
    // Only the folder and file names are shortened; the text in the file keeps the title at its
    // full length.
    QCOMPARE(readText(corpus.filePath("auto/" + longFolder + "/" + longName + ".txt")),
             QString::fromStdString(longTitle) + QStringLiteral("\n\nText.\n"));
    QVERIFY2(trace.summary.contains(QStringLiteral("1 repeated identifier skipped")),
             qPrintable(trace.summary));
}

void PlosSearchTest::access_key_is_masked_in_echoed_replies()
{
    PlosTestService service;
    service.start();
    // The key is echoed twice, once as a request parameter and once as a bare word, so masking
    // only what follows api_key= would not be enough.
    service.setSearchReply([](int, int) {
        return testservice::Reply{
            400, "{\"error\":{\"msg\":\"bad request /search?q=x&api_key=" + kKey.toStdString() +
                     "&rows=1; key " + kKey.toStdString() + " unknown\"}}"};
    });
    QTemporaryDir corpus;
    Trace trace;
    Options o;
    o.base = corpus.path();
    o.sleep = 0;
    const ReportRecorder recorder;
    const auto e = engine(service, trace, o);
    e->main();
    QCOMPARE(trace.events.size(), 1);
    QCOMPARE(trace.events.front(),
             QStringLiteral("failed The search service refused the query (status 400): bad "
                            "request /search?q=x&api_key=***&rows=1; key *** unknown"));
    QCOMPARE(recorder.reports().size(), 1);
    QVERIFY(!recorder.reports().front().contains(kKey));
    // The exception from get_total_hits() reaches the caller without passing through main(), so
    // the masking has to be checked on this way out too.
    try {
        e->get_total_hits();
        QFAIL("a refused count must fail");
    } catch (const std::runtime_error &ex) {
        QVERIFY2(!QString::fromUtf8(ex.what()).contains(kKey), ex.what());
    }
}

// Supplies main() with a QCoreApplication, which gives the thread test its event loop and needs no
// display. The moc file is included after it because the Q_OBJECT class is defined in a source
// file and not in a header.
QTEST_GUILESS_MAIN(PlosSearchTest)
#include "PlosSearch_test.moc"
