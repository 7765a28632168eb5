// SPDX-License-Identifier: GPL-3.0-or-later
#include "ArticleImport.h"
#include "CorpusManifest.h"
#include "ExceptionHandler.h"
#include "ImportLog.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

// Runs whole imports on folders of small article files written for the purpose and checks what is
// left on disk. The source folder is filled with good and bad files, an import runs over it, and
// its signals are gathered into one outcome. The tests then compare that outcome with the corpus's
// field files, manifest, record and import log. Each test works in a temporary folder of its own,
// and within a test the order of the runs matters, since later ones build on the corpus of earlier
// ones.
class ArticleImportTest : public QObject
{
    Q_OBJECT

private slots:
    void files_become_a_corpus_and_bad_ones_are_listed();
    void a_second_run_carries_on_where_the_first_ended();
    void refusals_leave_the_folder_as_it_was();
};

namespace {

// The DOI goes into the title as well, so a title file shows which article it came from. The body
// is put in as it is, which lets a caller pass markup that must be refused.
QByteArray article(const QByteArray &doi, const QByteArray &body)
{
    return "<?xml version=\"1.0\"?>\n<article><front><journal-meta><journal-title>PLOS ONE"
           "</journal-title></journal-meta><article-meta><article-id pub-id-type=\"doi\">" +
           doi + "</article-id><title-group><article-title>On " + doi +
           "</article-title></title-group></article-meta></front><body>" + body +
           "</body></article>";
}

// Makes the missing parent folders and replaces what the file held. A failed check here marks the
// test as failed but returns from this helper alone; the caller goes on.
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A missing file reads as empty, so only a comparison with some text shows that the file is there.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What one run reported. An empty failure means that no failure was signalled; after a failure
// without a summary the counts are just the defaults.
struct Outcome
{
    ArticleImport::Summary summary;
    QString failure;
};

Outcome runImport(const QString &source, const QString &corpus, bool stopFirst = false)
{
    const ExceptionHandler quiet([](const QString &) {}); // failures are the outcome
    ArticleImport engine({source, corpus, ArticleImport::offered_fields()});
    Outcome outcome;
    // The lambdas write to a local variable, so the signals must come before main() returns.
    // Without a receiver object the calls are made directly, in the thread that emits.
    QObject::connect(&engine, &ArticleImport::signal_summary,
                     [&](const ArticleImport::Summary &s) { outcome.summary = s; });
    QObject::connect(&engine, &ArticleImport::signal_failed,
                     [&](const QString &message) { outcome.failure = message; });
    // The stop is asked for before the run begins, so main() must honour a request that is already
    // there and not clear it at its start.
    if (stopFirst) {
        engine.stop_running();
    }
    engine.main();
    return outcome;
}

// A folder of two good article files (one in a sub-folder) and the bad
// kinds a bulk folder may hold.
void makeSource(const QString &source)
{
    const QByteArray sections = "<sec><title>Methods</title><p>We counted fish.</p></sec>"
                                "<sec><title>Results</title><p>Fish were many.</p></sec>";
    write(source + "/a.xml", article("10.1371/journal.pone.0000001", sections));
    write(source + "/2019/05/b.xml", article("10.1371/journal.pone.0000002", sections));
    // The same DOI as a.xml with another body: the DOI alone makes it a copy.
    write(source + "/copy.xml", article("10.1371/journal.pone.0000001", "<p>Again.</p>"));
    write(source + "/entity.xml",
          "<!DOCTYPE article [<!ENTITY x \"xx\">]>" + article("10.1/e", "<p>&x;</p>"));
    // 700 nested paragraphs go past the limit of 512 levels. They are all closed again, so depth
    // is the only reason to refuse the file.
    write(source + "/deep.xml",
          article("10.1/d", QByteArray("<p>").repeated(700) + QByteArray("</p>").repeated(700)));
    // The first 150 bytes end just after the opening article-id tag: the DOI is missing and four
    // elements are still open.
    write(source + "/broken.xml", article("10.1/b", "<p>").left(150));
    // It does carry a DOI, so it is the root element that rules it out.
    write(source + "/book.xml", "<book><article-id pub-id-type=\"doi\">10.1/k</article-id></book>");
    write(source + "/notes.txt", "not an article file");
}

} // namespace

void ArticleImportTest::files_become_a_corpus_and_bad_ones_are_listed()
{
    QTemporaryDir dir;
    const QString source = dir.filePath("xml");
    const QString corpus = dir.filePath("corpus");
    makeSource(source);
    // A link standing for a field folder would lead the files out of the
    // corpus: it becomes a folder of the corpus's own.
    QDir().mkpath(dir.filePath("outside"));
    QDir().mkpath(corpus);
    QVERIFY(QFile::link(dir.filePath("outside"), corpus + "/title"));

    const Outcome outcome = runImport(source, corpus);
    QVERIFY2(outcome.failure.isEmpty(), qPrintable(outcome.failure));
    // The seven .xml files; notes.txt is not counted. The two good ones are imported, and the
    // copy, entity, deep, broken and book files make the five skipped.
    QCOMPARE(outcome.summary.files, 7);
    QCOMPARE(outcome.summary.imported, 2);
    QCOMPARE(outcome.summary.skipped, 5);
    // Two articles with two sections each, Methods and Results.
    QCOMPARE(outcome.summary.section_files, 4);
    QVERIFY(QDir(dir.filePath("outside")).isEmpty());
    QVERIFY(!QFileInfo(corpus + "/title").isSymLink());

    // The DOI with each dot and slash turned into an underscore, and one more in front.
    const QString name = "_10_1371_journal_pone_0000001";
    QCOMPARE(contents(corpus + "/title/" + name + ".txt"),
             QByteArray("On 10.1371/journal.pone.0000001\n"));
    QCOMPARE(contents(corpus + "/journal/" + name + ".txt"), QByteArray("PLOS ONE\n"));
    QCOMPARE(contents(corpus + "/auto/Methods/" + name + ".txt"),
             QByteArray("Methods\n\nWe counted fish.\n"));
    QVERIFY(!QFile::exists(corpus + "/abstract/" + name + ".txt")); // none in the file
    QCOMPARE(CorpusManifest::collected(corpus).size(), size_t(2));
    QCOMPARE(CorpusManifest::ids_by_name(corpus).value(name),
             QStringLiteral("10.1371/journal.pone.0000001"));
    const QJsonObject record = CorpusManifest::read_record(corpus);
    QCOMPARE(record.value("outcome").toString(), QStringLiteral("finished"));
    // The record holds the resolved path, which can differ from the one given when the temporary
    // folder is reached through a link.
    QCOMPARE(record.value("import").toObject().value("source").toString(),
             QFileInfo(source).canonicalFilePath());
    QCOMPARE(record.value("articles").toInt(), 2);

    // Every file taken is listed, a skipped one with its reason.
    QHash<QString, QString> reasons;
    // Keyed by the path within the source folder. An imported file has its outcome as the value,
    // so one map serves for both kinds.
    for (const ImportLog::Row &row : ImportLog::read(corpus)) {
        reasons.insert(row.source, row.outcome == "imported" ? row.outcome : row.reason);
    }
    QCOMPARE(reasons.value("2019/05/b.xml"), QStringLiteral("imported"));
    const std::pair<const char *, const char *> expected[] = {
        {"copy.xml", "its DOI 10.1371/journal.pone.0000001 is that of a.xml"},
        {"entity.xml", "it declares entities of its own"},
        {"deep.xml", "its elements nest deeper than 512 levels"},
        {"broken.xml", "it is not well-formed XML"},
        {"book.xml", "it is no article"},
    };
    // Only the start is compared, as a reason may go on with details.
    for (const auto &[fileName, reason] : expected) {
        const QString file = QString::fromLatin1(fileName);
        QVERIFY2(reasons.value(file).startsWith(QLatin1String(reason)),
                 qPrintable(QStringLiteral("%1: %2").arg(file, reasons.value(file))));
    }
    QVERIFY(!reasons.contains("notes.txt"));
}

// A run killed after its first article, then the same import again: the
// article whose files are all there is kept, the rest imported; one whose
// file went is imported again.
void ArticleImportTest::a_second_run_carries_on_where_the_first_ended()
{
    QTemporaryDir dir;
    const QString source = dir.filePath("xml");
    const QString corpus = dir.filePath("corpus");
    makeSource(source);
    QVERIFY(runImport(source, corpus).failure.isEmpty());
    // Keeps the first lines of a file and adds the start of a row, as a kill during a write would
    // leave it. The search begins at -1 + 1 = 0 and moves one newline on each turn. The file must
    // hold that many lines, or indexOf gives -1 and the search begins again at the top.
    const auto keepLines = [](const QString &path, int lines) {
        QByteArray bytes = contents(path);
        int at = -1;
        for (int i = 0; i < lines; ++i) {
            at = bytes.indexOf('\n', at + 1);
        }
        write(path, bytes.left(at + 1) + "torn,li");
    };
    keepLines(corpus + "/manifest.csv", 2); // header and a.xml's row
    // The log is one article ahead of the manifest: the second article is logged but has no whole
    // manifest row. It must be imported again, so the log alone does not make it collected.
    keepLines(corpus + "/import.csv", 3);   // header, a.xml and 2019/05/b.xml
    // A half-written file under a temporary name, which the next run must clear away.
    const QString piece = corpus + "/auto/Methods/_10_1371_journal_pone_0000002.txt.Ab12Cd.part";
    write(piece, "half a sec");

    Outcome outcome = runImport(source, corpus);
    QVERIFY2(outcome.failure.isEmpty(), qPrintable(outcome.failure));
    // One kept, one imported and five skipped again make up the seven files.
    QCOMPARE(outcome.summary.already, 1);
    QCOMPARE(outcome.summary.imported, 1);
    QCOMPARE(outcome.summary.skipped, 5);
    const std::vector<CorpusManifest::Row> rows = CorpusManifest::read(corpus);
    QCOMPARE(rows.size(), size_t(2));
    QCOMPARE(rows[1].index, 2);
    // One row a file: neither the torn row nor the rows kept from the first run may lead to
    // doubles.
    QCOMPARE(ImportLog::read(corpus).size(), size_t(7));
    QCOMPARE(CorpusManifest::read_record(corpus).value("resumed").toArray().size(), 1);
    QVERIFY(!QFile::exists(piece));

    // The manifest still lists this article, but with one of its files gone it is no longer
    // complete.
    QVERIFY(QFile::remove(corpus + "/body/_10_1371_journal_pone_0000002.txt"));
    outcome = runImport(source, corpus);
    QCOMPARE(outcome.summary.already, 1);
    QCOMPARE(outcome.summary.imported, 1);
    QVERIFY(QFile::exists(corpus + "/body/_10_1371_journal_pone_0000002.txt"));

    // A stop before the first batch leaves the record saying so.
    outcome = runImport(source, corpus, true);
    // The stop is reported in the summary as well as in the record on disk.
    QVERIFY(outcome.summary.stopped);
    QCOMPARE(CorpusManifest::read_record(corpus).value("outcome").toString(),
             QStringLiteral("stopped"));
}

// Each refusal must come before anything is written, so the folders are checked as well as the
// messages.
void ArticleImportTest::refusals_leave_the_folder_as_it_was()
{
    QTemporaryDir dir;
    const QString source = dir.filePath("xml");
    makeSource(source);
    // A folder of a search's collection is no place for an import.
    const QString searched = dir.filePath("searched");
    write(searched + "/collection.json", R"({"query": "coral", "fields": ["id", "title"]})");
    Outcome outcome = runImport(source, searched);
    QVERIFY2(outcome.failure.contains("holds another collection"), qPrintable(outcome.failure));
    QCOMPARE(QDir(searched).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"collection.json"});
    // Nor is an import of other files; and there must be a folder to read.
    const QString other = dir.filePath("other");
    QDir().mkpath(other);
    // The corpus must first belong to one source; only then can an import from another folder be
    // refused.
    QVERIFY(runImport(source, dir.filePath("corpus")).failure.isEmpty());
    QVERIFY(runImport(other, dir.filePath("corpus")).failure.contains("holds another"));
    QVERIFY(runImport(source, source).failure.contains("another folder than that of the"));
    outcome = runImport(dir.filePath("missing"), dir.filePath("corpus2"));
    QVERIFY2(outcome.failure.contains("does not exist"), qPrintable(outcome.failure));
    // The source is looked for before the corpus folder is made.
    QVERIFY(!QFileInfo::exists(dir.filePath("corpus2")));
}

QTEST_GUILESS_MAIN(ArticleImportTest)
#include "ArticleImport_test.moc"
