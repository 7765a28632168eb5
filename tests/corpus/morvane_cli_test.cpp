// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlosTestService.h"
#include "TestCorpus.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStandardPaths>
#include <QUrlQuery>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <sys/stat.h>

namespace {

// Starts the morvane-cli program as a child process and checks what a user would see: its exit
// status, its two output streams and the files it leaves. Most checks go through run(), which
// waits for the command to end and packs the outcome into a Result; tests that interrupt the
// command start their own QProcess with the same environment(). Commands given no address talk to
// the one service that initTestCase() starts, so run() depends on it. Tests that make a service
// fail, stall or serve other articles build their own, which keeps the shared one unchanged.
struct Result
{
    // run() also reports -1 for a command that crashed or was killed, so such an end matches none
    // of the exit codes the tests expect.
    int exitCode = -1;
    QString out;
    QString err;
};

// The stacks of every thread of a running process, from gdb where it is
// installed.
QString stacksOf(qint64 pid)
{
    // The stacks are an extra in a failure message, so a machine without gdb gets a note in their
    // place and the test goes on.
    if (QStandardPaths::findExecutable(QStringLiteral("gdb")).isEmpty()) {
        return QStringLiteral("(no gdb to show its threads)");
    }
    QProcess gdb;
    // With both channels merged, gdb's own complaints, such as a refusal to attach, end up in the
    // returned text too.
    gdb.setProcessChannelMode(QProcess::MergedChannels);
    gdb.start(QStringLiteral("gdb"),
              {QStringLiteral("-batch"), QStringLiteral("-p"), QString::number(pid),
               QStringLiteral("-ex"), QStringLiteral("thread apply all bt")});
    // A gdb that hangs gets a minute as well. After kill() the second wait lets it end before the
    // QProcess is destroyed, and whatever it had printed is still returned below.
    if (!gdb.waitForFinished(60000)) {
        gdb.kill();
        gdb.waitForFinished();
    }
    return QString::fromLocal8Bit(gdb.readAll());
}

} // namespace

// Qt Test runs the private slots in the order declared here, with initTestCase() first and
// cleanupTestCase() last. A slot whose name ends in _data is not a test: it fills the table of
// rows for the slot named without that ending, which then runs once per row.
class MorvaneCliTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void count_prints_hits();
    void collect_writes_corpus_and_status_rows();
    void resume_after_kill_fetches_only_what_is_missing_data();
    void resume_after_kill_fetches_only_what_is_missing();
    void argument_errors_exit_2_data();
    void argument_errors_exit_2();
    void failures_exit_1_with_one_line();
    void tag_writes_one_line_per_sentence();
    void cluster_runs_the_engine_and_writes_json();
    void cluster_exit_codes();
    void a_search_of_days_is_not_started();
    void a_signal_ends_a_blocked_run();
    void cluster_crosses_clusters_with_sections();
    void edit_changes_a_report_in_place();
    void imported_articles_cluster_as_collected_ones();
    void a_signal_stops_the_run_and_leaves_no_sentences_data();
    void a_signal_stops_the_run_and_leaves_no_sentences();

private:
    QProcessEnvironment environment(const QString &url) const;
    // An empty serviceUrl means the shared service, and an empty input gives the command an empty
    // standard input that ends at once.
    Result run(const QStringList &arguments, const QString &serviceUrl = QString(),
               const QByteArray &input = QByteArray()) const;
    // Held by pointer so that it starts in initTestCase() and ends in cleanupTestCase(), not with
    // the test object. Its log of requests grows from test to test, as nothing here clears it.
    std::unique_ptr<testservice::PlosTestService> service;
};

void MorvaneCliTest::initTestCase()
{
    // Three generated articles come on top of the four the service has by default. Those numbered
    // 1 and 3 belong to "/Earth sciences", number 2 does not; the counts expected below rest on
    // this.
    service = std::make_unique<testservice::PlosTestService>(3);
    service->start();
}

void MorvaneCliTest::cleanupTestCase()
{
    service.reset();
}

QProcessEnvironment MorvaneCliTest::environment(const QString &url) const
{
    // Starts from the caller's environment so that the command still finds what it needs there.
    // The inserts replace values of the same names, so a developer's own key or service address
    // does not leak into a test.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MORVANE_SEARCH_URL"), url);
    env.insert(QStringLiteral("MORVANE_JOURNAL_URL"), url);
    env.insert(QStringLiteral("MORVANE_API_KEY"), QStringLiteral("CLI_KEY"));
    return env;
}

// Runs one command to its end and collects everything it printed. A command still running after a
// minute is killed, which makes its exit status abnormal and the returned code -1, so the caller's
// comparison fails instead of the whole test program hanging.
Result MorvaneCliTest::run(const QStringList &arguments, const QString &serviceUrl,
                           const QByteArray &input) const
{
    QProcess process;
    process.setProcessEnvironment(environment(
        serviceUrl.isEmpty() ? QString::fromStdString(service->baseUrl()) : serviceUrl));
    process.start(QStringLiteral(APP_CLI), arguments);
    // QProcess buffers the input and sends it while waiting. Closing the channel afterwards gives
    // the command its end of file; without it, a command that reads standard input to the end,
    // such as tag, would wait for more.
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        // A command that hangs says where before it goes: every thread's
        // stack, and what it had printed.
        qWarning().noquote() << "morvane-cli" << arguments.join(QLatin1Char(' '))
                             << "has not ended after a minute; it printed:\n"
                             << QString::fromUtf8(process.readAllStandardError())
                             << stacksOf(process.processId());
        // Killed after the report above, because the stacks and the process id are there to read
        // only while the process lives. What the warning read from standard error is used up and
        // does not appear in the Result.
        process.kill();
        process.waitForFinished();
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

void MorvaneCliTest::count_prints_hits()
{
    QCOMPARE(run({"--version"}).out, QStringLiteral("morvane-cli %1\n").arg(APP_VERSION));
    Result r = run({"count"});
    QCOMPARE(r.exitCode, 0);
    // Four default articles and three generated ones make seven hits when neither a subject nor a
    // query narrows the count.
    QCOMPARE(r.out, QStringLiteral("7\n"));
    // Repeated --subject options and a --query must work together in one command; of the seven
    // articles one is left.
    r = run({"count", "--subject", "/Medicine", "--subject", "/Earth sciences/Geology", "--query",
             "title:\"Heart\""});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("1\n"));
}

void MorvaneCliTest::collect_writes_corpus_and_status_rows()
{
    QTemporaryDir corpus;
    // Sections are asked for although two of the three articles have none. Without --strict that
    // is reported in their rows and in the summary, but the exit code stays 0.
    const Result r = run({"collect", "--out", corpus.path(), "--sleep", "0", "--sections",
                          "--subject", "/Earth sciences"});
    QCOMPARE(r.exitCode, 0);
    // The generated articles have no manuscript.
    QCOMPARE(r.out, QStringLiteral("1\t_10_1371_journal_pone_0000001\tcreated\n"
                                   "2\t_10_1371_journal_pone_1000001\tcreated; no sections "
                                   "(status 404)\n"
                                   "3\t_10_1371_journal_pone_1000003\tcreated; no sections "
                                   "(status 404)\n"));
    QVERIFY(r.err.contains(QStringLiteral("collected 3 of 3\n")));
    // Counted against the limit, the hits beside it.
    QTemporaryDir limited;
    const Result some = run({"collect", "--out", limited.path(), "--sleep", "0", "--subject",
                             "/Earth sciences", "--max-hits", "2"});
    QCOMPARE(some.exitCode, 0);
    QVERIFY2(some.err.contains(QStringLiteral("collected 2 of 2 (3 hits)\n")),
             qPrintable(some.err));
    // The three section files all come from the first article: Introduction, Materials_and_Methods
    // and Results. The two missing pieces are the sections of the two generated articles, one
    // piece for each article and not one for each section.
    QVERIFY2(r.err.endsWith(QStringLiteral("Finished collection. 3 articles, 3 section files, 2 "
                                           "pieces missing.\ncollect --resume --retry-missing "
                                           "asks for the missing pieces again\n")),
             qPrintable(r.err));
    // --strict: a missing piece is a failure of its own.
    QTemporaryDir strict;
    QCOMPARE(run({"collect", "--out", strict.path(), "--sleep", "0", "--sections", "--subject",
                  "/Earth sciences", "--strict"})
                 .exitCode,
             4);
    // The counterpart of the run above: without --sections nothing is missing, so --strict by
    // itself must not change the exit code.
    QCOMPARE(run({"collect", "--out", strict.path(), "--sleep", "0", "--subject", "/Earth sciences",
                  "--strict"})
                 .exitCode,
             0);
    const QDir dir(corpus.path());
    // entryList() sorts by name, so the expected folders are in alphabetical order. Each field has
    // its own folder, the sections lie under "auto", and no "pdf" folder appears because --pdf was
    // not given. The Dirs filter leaves out the files beside them, such as the manifest.
    QCOMPARE(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             (QStringList{"abstract", "abstract_primary_display", "auto", "id", "title"}));
    QCOMPARE(QDir(dir.filePath("title")).entryList(QDir::Files).size(), 3);
    QCOMPARE(QDir(dir.filePath("auto")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             (QStringList{"Introduction", "Materials_and_Methods", "Results"}));
    // The shared service remembers earlier tests' searches too, so this holds for every search
    // request it has had so far, not just for those of this test.
    for (const std::string &target : service->searchRequests()) {
        QVERIFY(target.find("api_key=CLI_KEY") != std::string::npos);
    }
}

namespace {

// The identifiers in a corpus folder's manifest, in order.
QStringList manifestIds(const QString &folder)
{
    // A manifest that cannot be opened gives an empty list, which the callers' size checks then
    // report.
    QFile file(QDir(folder).filePath(QStringLiteral("manifest.csv")));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList ids;
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Starts at 1 to skip the header row. The file ends with a line break, so split() yields an
    // empty last element, which is passed over. The identifier is the second column; value(1)
    // gives an empty string for a row too short to have one.
    for (int i = 1; i < lines.size(); ++i) {
        if (!lines[i].isEmpty()) {
            ids << QString::fromUtf8(lines[i].split(',').value(1));
        }
    }
    return ids;
}

// The identifiers whose article files were asked for.
QStringList fileRequests(const std::vector<std::string> &targets)
{
    // Order and repetitions are kept on purpose: comparing the size of this list with the number
    // of articles shows whether one was asked for twice.
    QStringList ids;
    for (const std::string &target : targets) {
        const QString t = QString::fromStdString(target);
        if (t.startsWith(QStringLiteral("/plosone/article/file"))) {
            ids << QUrlQuery(QUrl(t).query()).queryItemValue(QStringLiteral("id"));
        }
    }
    return ids;
}

} // namespace

void MorvaneCliTest::resume_after_kill_fetches_only_what_is_missing_data()
{
    // The moment of the kill: while the PDF of the 111th article is on its
    // way (its fields written, its manifest row not), or while the second
    // page of hits is.
    QTest::addColumn<QString>("heldArticle");
    QTest::addColumn<int>("collectedBefore");
    // The hits start with the reef article, followed by the generated ones with odd numbers. The
    // 111th is therefore the 110th odd number, 2 * 110 - 1 = 219, which leaves 110 complete
    // articles before it.
    QTest::newRow("during an article") << QStringLiteral("10.1371/journal.pone.1000219") << 110;
    // The empty identifier selects the other way of stopping in the test. A page holds 100 hits,
    // so 100 articles are complete when the second page is asked for.
    QTest::newRow("between pages") << QString() << 100;
}

void MorvaneCliTest::resume_after_kill_fetches_only_what_is_missing()
{
    QFETCH(QString, heldArticle);
    QFETCH(int, collectedBefore);
    // 126 articles in "/Earth sciences": the reef article and 125 generated ones.
    testservice::PlosTestService big(250);
    big.start();
    const QString url = QString::fromStdString(big.baseUrl());
    QTemporaryDir corpus;
    const QStringList arguments{"collect", "--out", corpus.path(), "--sleep",
                                "0",       "--pdf", "--subject",   "/Earth sciences"};
    if (heldArticle.isEmpty()) {
        big.failSearch(testservice::SearchFailure::Stall, 2); // the count and the first page
    } else {
        // The service keeps back its answer for this one article's files, so the command stands
        // still at a known place until release().
        big.holdFiles(heldArticle.toStdString());
    }
    QProcess killed;
    killed.setProcessEnvironment(environment(url));
    killed.start(QStringLiteral(APP_CLI), arguments);
    // Waits for the request that proves how far the command has come instead of for a fixed time.
    // The third search is the second page, after the count and the first page; in the other case
    // it is the request for the held article's file. Killing earlier would leave fewer rows than
    // collectedBefore.
    QTRY_VERIFY_WITH_TIMEOUT(heldArticle.isEmpty()
                                 ? big.searchRequests().size() == 3
                                 : fileRequests(big.requests()).contains(heldArticle),
                             60000);
    killed.kill(); // SIGKILL: nothing of the process runs after it
    // The process must be gone before its files are read, or the manifest could still change.
    QVERIFY(killed.waitForFinished());
    // Both ways of holding are undone, whichever was used, since the runs below need a service
    // that answers normally.
    big.failSearch(testservice::SearchFailure::None);
    big.release();
    const QStringList before = manifestIds(corpus.path());
    // A row is in the manifest for complete articles alone; the one whose PDF was on its way must
    // not be counted.
    QCOMPARE(before.size(), collectedBefore);
    // Without --resume, a copy of the folder is collected again, with a hint.
    QTemporaryDir copy;
    // The restart below writes into its folder, while the resumed run further down needs the
    // folder exactly as the kill left it. So the restart gets a copy.
    for (QDirIterator files(corpus.path(), QDir::Files, QDirIterator::Subdirectories);
         files.hasNext();) {
        // next() moves to the following file and filePath() then names that same file, so the
        // target must be computed before the copy. mkpath() makes the subfolders, which
        // QFile::copy() would not.
        const QString to = copy.filePath(QDir(corpus.path()).relativeFilePath(files.next()));
        QVERIFY(QDir().mkpath(QFileInfo(to).path()) && QFile::copy(files.filePath(), to));
    }
    QStringList again = arguments;
    // Index 2 is the value after "--out" in the argument list; if the list is reordered, this
    // index must follow.
    again[2] = copy.path();
    // One hit is enough to see the restart, and it keeps the run short. The hint still speaks of
    // 126 articles, because it describes the earlier collection and not this one.
    const Result restarted = run(again << "--max-hits"
                                       << "1",
                                 url);
    QCOMPARE(restarted.exitCode, 0);
    QVERIFY2(restarted.err.startsWith(
                 QStringLiteral("starting over: the folder holds an unfinished collection of this "
                                "query (%1 of 126 articles); --resume carries it on\n"
                                "keeping the folder's earlier collection record as collection-")
                     .arg(collectedBefore)),
             qPrintable(restarted.err));
    // The killed run's record and manifest are kept beside the new ones.
    QCOMPARE(QDir(copy.path()).entryList({"collection-*.json", "manifest-*.csv"}).size(), 2);
    QCOMPARE(restarted.out, QStringLiteral("1\t_10_1371_journal_pone_0000001\tcreated\n"));
    // From here on the log holds the resumed run's requests alone, which the count of fetched
    // files below relies on.
    big.clearRequests();

    // The arguments are copied before the option is added, since the list itself is constant.
    // Otherwise this is the same command as the killed one; a different query would be refused, as
    // the end of this test shows.
    const Result r = run(QStringList(arguments) << "--resume", url);
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.err.startsWith(
                 QStringLiteral("resuming: %1 of 126 articles collected\n").arg(collectedBefore)),
             qPrintable(r.err));
    // Articles that were complete still get their row in the output, marked as such, so the output
    // covers the whole query.
    QCOMPARE(r.out.count(QStringLiteral("\talready collected\n")), collectedBefore);
    QVERIFY(
        r.err.contains(QStringLiteral("126 articles (%1 already collected)").arg(collectedBefore)));
    // No complete article asked for again, every other one asked for once.
    const QStringList fetched = fileRequests(big.requests());
    // One file request for each article not yet complete: 126 - 110 = 16 when an article was
    // interrupted, 126 - 100 = 26 between pages. The interrupted article is among the 16, although
    // its fields had been written.
    QCOMPARE(fetched.size(), 126 - collectedBefore);
    for (const QString &id : before) {
        QVERIFY2(!fetched.contains(id), qPrintable(id));
    }
    // Every article of the query present exactly once.
    const QStringList after = manifestIds(corpus.path());
    QCOMPARE(after.size(), 126);
    // The set drops repetitions, so an equal size proves that no article got a second row when the
    // interrupted one was collected again.
    QCOMPARE(QSet<QString>(after.begin(), after.end()).size(), 126);
    QCOMPARE(QDir(corpus.filePath("title")).entryList(QDir::Files).size(), 126);
    // Just one of the 126 articles leaves a PDF; the folder must hold no empty or partial file in
    // place of the others.
    QCOMPARE(QDir(corpus.filePath("pdf")).entryList(QDir::Files).size(), 1);
    // Called on the spot, so that the file is closed again before the next command runs in this
    // folder. If it cannot be opened the object is empty and the comparisons below fail.
    const QJsonObject record = [&] {
        QFile file(corpus.filePath("collection.json"));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                              : QJsonObject();
    }();
    QCOMPARE(record.value("outcome").toString(), QStringLiteral("finished"));
    QCOMPARE(record.value("resumed").toArray().size(), 1);

    // Another query is not mixed into this corpus.
    const Result other = run({"collect", "--out", corpus.path(), "--sleep", "0", "--pdf",
                              "--subject", "/Medicine", "--resume"},
                             url);
    // The arguments are well formed and it is the folder's content that rules them out, hence 1
    // and not 2. The manifest must come through unchanged.
    QCOMPARE(other.exitCode, 1);
    QVERIFY2(other.err.contains(QStringLiteral("holds a collection of another query")),
             qPrintable(other.err));
    QCOMPARE(manifestIds(corpus.path()), after);
}

void MorvaneCliTest::argument_errors_exit_2_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no command") << QStringList{};
    QTest::newRow("unknown command") << QStringList{"fetch"};
    QTest::newRow("collect without out") << QStringList{"collect"};
    // "/tmp" exists, so in this row and the next the bad number is the one thing left to complain
    // about.
    QTest::newRow("bad max hits") << QStringList{"collect", "--out", "/tmp", "--max-hits", "many"};
    QTest::newRow("negative sleep") << QStringList{"collect", "--out", "/tmp", "--sleep", "-1"};
    QTest::newRow("unknown option") << QStringList{"count", "--colour"};
    // An option that another command knows is still an error for a command that has no use for it.
    QTest::newRow("count with out") << QStringList{"count", "--out", "/tmp"};
    QTest::newRow("import without out") << QStringList{"import", "/tmp"};
    QTest::newRow("import of a field it has not")
        << QStringList{"import", "/tmp", "--out", "/tmp/x", "--fields", "title,pdf"};
}

// Mistakes that show in the arguments themselves end with 2 and the usage text. Standard output
// stays empty, so a script reading it does not take the usage for a result.
void MorvaneCliTest::argument_errors_exit_2()
{
    QFETCH(QStringList, arguments);
    const Result r = run(arguments);
    QCOMPARE(r.exitCode, 2);
    QVERIFY(r.err.startsWith(QStringLiteral("morvane-cli: ")));
    QVERIFY(r.err.contains(QStringLiteral("Usage:")));
    QVERIFY(r.out.isEmpty());
}

// Failures met while working end with 1. Standard error is compared as a whole, which shows that
// there is one line and no usage text after it.
void MorvaneCliTest::failures_exit_1_with_one_line()
{
    QTemporaryDir corpus;
    // filePath() only builds the name, nothing makes the folder: collect expects its output folder
    // to exist and does not create it.
    Result r = run({"collect", "--out", corpus.filePath("missing")});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QStringLiteral("morvane-cli: The corpus folder %1 does not exist\n")
                        .arg(corpus.filePath("missing")));

    // Each field name becomes a folder in the corpus, so "../up" would place files outside of it.
    r = run({"collect", "--out", corpus.path(), "--fields", "title,../up"});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QStringLiteral("morvane-cli: Not a field name: \"../up\"\n"));

    // A service of its own, because failSearch() on the shared one would also break the tests that
    // follow.
    testservice::PlosTestService failing;
    failing.start();
    failing.failSearch(testservice::SearchFailure::Refuse);
    r = run({"collect", "--out", corpus.path(), "--sleep", "0"},
            QString::fromStdString(failing.baseUrl()));
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err,
             QStringLiteral("morvane-cli: The search service refused the query (status 400): "
                            "undefined field: \"adsfad\"\n"));
}

void MorvaneCliTest::tag_writes_one_line_per_sentence()
{
    // The input covers the ways a sentence can end. A single line break and the dots of "e.g." and
    // "Fig." do not end one, while a blank line does, so "Results" becomes a sentence without a
    // full stop.
    Result r =
        run({"tag"}, QString(), "The cells grew. They did not die,\ne.g. in Fig. 2.\n\nResults");
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out,
             QStringLiteral(
                 "The/DET cells/NOUN grew/VERB ./.\n"
                 "They/PRON did/VERB not/PRT die/VERB ,/. e.g./NOUN in/ADP Fig./NOUN 2/NUM ./.\n"
                 "Results/NOUN\n"));

    // Here the caller has split the text: one sentence a line, its words separated by tabs. The
    // output holds only tags, one for each word, and keeps the blank line, so input and output can
    // be matched line by line and column by column.
    r = run({"tag", "--pretokenized"}, QString(), "The\tcells\tgrew\t.\n\nI\tdo\tn't\tknow\n");
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("DET\tNOUN\tVERB\t.\n\nPRON\tVERB\tPRT\tVERB\n"));

    r = run({"tag", "--penn"}, QString(), "She runs fast.");
    QCOMPARE(r.out, QStringLiteral("She/prp runs/vbz fast/rb ./pp\n"));

    // The folder exists but "none" in it does not. The message must name the path that was tried
    // and the way to get the model.
    QTemporaryDir empty;
    r = run({"tag", "--model", empty.filePath("none")}, QString(), "x");
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(empty.filePath("none")) &&
                 r.err.contains(QStringLiteral("install-deps")),
             qPrintable(r.err));
    QCOMPARE(run({"tag", "--out", "/tmp"}).exitCode, 2);
}

void MorvaneCliTest::cluster_runs_the_engine_and_writes_json()
{
    QTemporaryDir dir;
    // Makes the folders in the name first, so "src/cats.txt" works in an empty directory. The file
    // is closed when the lambda returns, so its text is on disk before a command reads it.
    const auto write = [&](const QString &name, const QByteArray &text) {
        QDir().mkpath(QFileInfo(dir.filePath(name)).path());
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    // Three sentences about a cat and three about a market: six in all, with two clear groups for
    // --k 2. "cat" occurs three times and "market" twice, which is why "cat" is expected first in
    // the vocabulary.
    write("src/cats.txt",
          "The cat chased the mouse. The cat slept on the mat. The cat drank the milk.");
    write("src/market.txt",
          "The market fell today. Investors sold the stocks. The market recovered.");
    const QString json = dir.filePath("result.json");
    // A target inside the source would be read as source by the next run.
    Result r =
        run({"cluster", dir.filePath("src"), "--target", dir.filePath("src/out"), "--output"});
    QCOMPARE(r.exitCode, 2);
    QVERIFY(r.err.contains(QStringLiteral("must not lie inside the source folder")));
    r = run({"cluster", dir.filePath("src"), "--k", "2", "--seed", "7", "--json", json, "--target",
             dir.filePath("out"), "--output", "--pos", "noun,verb"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.err.contains(QStringLiteral("clustered 6 sentences into 2 clusters")));
    // Progress counts the two documents, and nothing else as a document.
    QCOMPARE(r.err.count(QStringLiteral(" documents\n")), 2);
    QVERIFY(r.err.contains(QStringLiteral("read 2 of 2 documents\n")));
    // Many documents into a log: a few lines, not one a document; the last
    // one always.
    for (int i = 1; i <= 40; ++i) {
        write(QStringLiteral("many/%1.txt").arg(i),
              QByteArray(i % 2 ? "The cat sat on the mat." : "The market fell today."));
    }
    // Run without --json, so the result file checked below is still the one from the run with seed
    // 7.
    r = run({"cluster", dir.filePath("many"), "--k", "2", "--seed", "1"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.err.count(QStringLiteral(" documents\n")) < 40, qPrintable(r.err));
    QVERIFY(r.err.contains(QStringLiteral("read 1 of 40 documents\n")));
    QVERIFY(r.err.contains(QStringLiteral("read 40 of 40 documents\n")));
    QFile file(json);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject result = QJsonDocument::fromJson(file.readAll()).object();
    QCOMPARE(result.value("k").toInt(), 2);
    // The seed is written as text, not as a number; toInt() on it would give 0.
    QCOMPARE(result.value("seed").toString(), QStringLiteral("7"));
    // isNull() is false for a key that is absent, so the key has to be there with a null value
    // when k was given and nothing was scored.
    QVERIFY(result.value("silhouette").isNull());
    QCOMPARE(result.value("labels").toArray().size(), 6);
    QCOMPARE(result.value("data2D").toArray().size(), 6);
    QCOMPARE(result.value("centers2D").toArray().size(), 2);
    QCOMPARE(result.value("sentences").toArray().size(), 6);
    QCOMPARE(result.value("vocabulary").toArray().first().toArray().first().toString(),
             QStringLiteral("cat"));
    QCOMPARE(QDir(dir.filePath("out")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);

    // The scratch sentence files went with the command; the cluster folders'
    // copies stay.
    for (const QJsonValue &path : result.value("sentences").toArray()) {
        QVERIFY(!QFileInfo::exists(path.toString()));
    }
    // Sentence files and a vocabulary handed over, with an automatic k bounded at 3.
    QFile list(dir.filePath("sentences.txt"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    // Lists the copies that the first run put into its cluster folders. Those outlive the command,
    // unlike the scratch files, and there are six of them in two folders.
    for (const QString &folder :
         QDir(dir.filePath("out")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const QString &name : QDir(dir.filePath("out/" + folder)).entryList(QDir::Files)) {
            list.write(QFile::encodeName(dir.filePath("out/" + folder + "/" + name)) + '\n');
        }
    }
    // Closing writes out what is still buffered; the command would otherwise read a shortened
    // list.
    list.close();
    write("vocabulary.tsv", "cat\t3\nmarket\t2\n");
    // The folder "ignored" does not exist. The run must still succeed, because the sentences and
    // the vocabulary come from the two files instead of the source.
    r = run({"cluster", dir.filePath("ignored"), "--sentences", list.fileName(), "--vocabulary",
             dir.filePath("vocabulary.tsv"), "--auto", "--max-k", "3", "--json", json});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.err.contains(QStringLiteral("read 6 of 6 sentence files\n")), qPrintable(r.err));
    // Before any k has scored there is no best to name.
    QVERIFY2(r.err.contains(QStringLiteral("trying k = 2 of 3 (no k scored yet)")),
             qPrintable(r.err));
    QVERIFY(!r.err.contains(QStringLiteral("k = 0")));
    QVERIFY(!r.err.contains(QStringLiteral("trying k = 4")));
    // The forecast comes first; with a Max k no bound is proposed.
    QVERIFY(r.err.contains(QStringLiteral("searching k = 2 .. 3 over 6 sentences: about 0 s "
                                          "by a rough forecast\n")));
    // The file is still open from reading the first result. It has to be closed before open() can
    // succeed again, and the second run has since written a new result under this name.
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject second = QJsonDocument::fromJson(file.readAll()).object();
    QVERIFY(second.value("silhouette").isDouble());
    QCOMPARE(second.value("vocabulary").toArray().size(), 2);
    // The search curve: k = 2 and 3, the best of them the run's silhouette.
    const QJsonArray curve = second.value("k_search").toArray();
    QCOMPARE(curve.size(), 2);
    // Follows the highest silhouette on the curve, which must be exactly the one reported for the
    // run. Starting at 0 is enough as long as some k scores no worse than that.
    double best = 0;
    for (int i = 0; i < curve.size(); ++i) {
        const QJsonObject point = curve.at(i).toObject();
        QCOMPARE(point.value("k").toInt(), i + 2);
        QVERIFY(point.value("inertia").toDouble() >= 0);
        QVERIFY(!point.contains("standard_error")); // every sentence scored, as in k_search.csv
        best = std::max(best, point.value("silhouette").toDouble());
    }
    QCOMPARE(second.value("silhouette").toDouble(), best);
    QVERIFY(!result.contains("k_search")); // k given: no search
}

// A corpus with sections: the report crosses the clusters with them and
// with a collected field; a grouping that is a path is refused.
void MorvaneCliTest::cluster_crosses_clusters_with_sections()
{
    QTemporaryDir corpus;
    const auto write = [&](const QString &name, const QByteArray &text) {
        QDir().mkpath(QFileInfo(corpus.filePath(name)).path());
        QFile file(corpus.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    // A corpus made by hand in the layout collect uses: a folder for each field, a folder for each
    // section under "auto", and files named after the manifest's name column, here A1.
    write("collection.json", "{}");
    write("manifest.csv", "index,id,name,status,fields,pdf,sections,time\r\n"
                          "1,10.1371/journal.pone.0000001,A1,ok,,,2,\r\n");
    write("auto/Methods/A1.txt", "The cat chased the mouse. The cat slept on the mat.");
    // Two sentences plus a heading and a figure's identifier. With the two sentences in Methods
    // this gives the 4 sentences and 2 fragments of the summary.
    write("auto/Results/A1.txt", "Results\n\nThe market fell today. Investors sold the stocks.\n\n"
                                 "10.1371/journal.pone.0000001.g001");
    write("publication_date/A1.txt", "2020-01-02T00:00:00Z\n");
    write("title/A1.txt", "Cats and markets\n");
    QTemporaryDir report;
    Result r =
        run({"cluster", corpus.filePath("auto"), "--k", "2", "--seed", "1", "--crosstab", "section",
             "--crosstab", "publication_date", "--crosstab", "section", "--report", report.path()});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.err.contains(QStringLiteral("wrote the report into %1\n").arg(report.path())),
             qPrintable(r.err));
    // The heading and the figure's DOI take no part, and the summary says so.
    QVERIFY2(r.err.contains(
                 QStringLiteral("clustered 4 sentences into 2 clusters; 2 fragments set aside\n")),
             qPrintable(r.err));
    QFile table(report.filePath("crosstab.csv"));
    QVERIFY(table.open(QIODevice::ReadOnly));
    // Rows end in "\r\n", so splitting at "\n" leaves a "\r" on the last cell, as in the expected
    // header. The cells read below come earlier in the row and are not affected.
    const QList<QByteArray> rows = table.readAll().split('\n');
    QCOMPARE(rows.first(), QByteArray("by,cluster,category,count,share_of_cluster,"
                                      "share_of_category,residual\r"));
    // Each of the four sentences has one section and one date, so the counts of each grouping add
    // up to 4 however the clusters fall. A table written twice for the repeated option would give
    // 8.
    int sections = 0;
    int dated = 0;
    for (const QByteArray &row : rows) {
        const QList<QByteArray> cells = row.split(',');
        // The size check passes over the empty piece after the last line break before any cell is
        // read.
        if (cells.size() > 3 && cells[0] == "section") {
            QVERIFY2(cells[2] == "Methods" || cells[2] == "Results", row.constData());
            sections += cells[3].toInt();
        }
        if (cells.size() > 3 && cells[0] == "publication_date") {
            // The field holds a full time, "2020-01-02T00:00:00Z", and the table groups it by
            // year.
            QCOMPARE(cells[2], QByteArray("2020"));
            dated += cells[3].toInt();
        }
    }
    QCOMPARE(sections, 4); // once, though asked twice
    QCOMPARE(dated, 4);
    r = run({"cluster", corpus.filePath("auto"), "--crosstab", "../publication_date"});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(QStringLiteral("--crosstab: ../publication_date is no grouping")),
             qPrintable(r.err));
    // A misspelt grouping, a field not collected and one of free text are
    // refused before the run, naming what the corpus has.
    for (const QString &by : QStringList{"sectoin", "journal", "title"}) {
        r = run({"cluster", corpus.filePath("auto"), "--crosstab", by});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(QStringLiteral("--crosstab: %1 is no grouping of ").arg(by)) &&
                     r.err.contains(QStringLiteral("it has section, article, publication_date\n")),
                 qPrintable(r.err));
        // No document may have been read: the grouping is checked before the work starts.
        QVERIFY(!r.err.contains(QStringLiteral("read 1 of")));
    }
}

// edit names, merges and splits a report's clusters in the order given and
// writes the report again in place, listing the changes in run.json; a
// change that cannot be made leaves the report as it was.
void MorvaneCliTest::edit_changes_a_report_in_place()
{
    QTemporaryDir corpus;
    // Two articles of six sentences, each with two about the sky, two about bread and two about
    // farming. That gives the 12 sentences and a natural k of 3.
    const QStringList articles{
        "Telescopes observe distant galaxies at night. Astronomers point telescopes at distant "
        "stars. Bakers knead bread dough in the morning. The bakers shape the bread and bake the "
        "loaves. Farmers plant wheat in the fields. The farmers harvest wheat and barley.",
        "Stars and planets fill distant galaxies. The astronomers saw the light of the stars. "
        "The oven baked the bread and the dough. Bakers mix flour and butter for the bread. "
        "Farmers water the fields of barley. The fields of wheat need rain and farmers."};
    for (int a = 0; a < articles.size(); ++a) {
        QFile file(corpus.filePath(QStringLiteral("a%1.txt").arg(a)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(articles[a].toUtf8());
    }
    QTemporaryDir report;
    Result r = run({"cluster", corpus.path(), "--k", "3", "--seed", "2", "--weighting", "tfidf",
                    "--report", report.path()});
    QCOMPARE(r.exitCode, 0);
    // Merging clusters 2 and 3 takes the count from 3 to 2 and leaves number 1 with its new name.
    // The name contains a comma, which must neither split the option nor, further down, the CSV
    // row.
    r = run({"edit", report.path(), "--name", "1=Sky, stars", "--merge", "2,3"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(r.out.endsWith(QStringLiteral("Wrote the edited report of 12 sentences in 2 "
                                           "clusters to %1\n")
                                .arg(report.path())),
             qPrintable(r.out));
    // Reads run.json afresh on each call, since every edit writes it again.
    const auto record = [&report] {
        QFile file(report.filePath("run.json"));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                              : QJsonObject();
    };
    QCOMPARE(record().value("k").toInt(), 2);
    QCOMPARE(record().value("edits").toArray().size(), 2);
    QFile clusters(report.filePath("clusters.csv"));
    QVERIFY(clusters.open(QIODevice::ReadOnly));
    const QByteArray table = clusters.readAll();
    QVERIFY2(table.contains(",\"Sky, stars\"\r\n"), table.constData());
    // The next edit replaces the report, so the file is closed here and opened again below to read
    // the new content and not the old.
    clusters.close();
    // What a save killed half-way left beside the report goes with the next.
    QVERIFY(QDir(report.path()).mkpath(".morvane-save-Ab12Cd/part"));
    // Cuts cluster 2 into two, so k goes from 2 back to 3. The list of edits grows from 2 to 3: it
    // goes on across commands and does not start anew.
    r = run({"edit", report.path(), "--split", "2:2"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(record().value("k").toInt(), 3);
    QCOMPARE(record().value("edits").toArray().size(), 3);
    // Hidden entries are listed too, or a leftover folder whose name starts with a dot would go
    // unnoticed.
    QCOMPARE(QDir(report.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{"clusters.csv", "run.json", "sentences.csv"}));

    QVERIFY(clusters.open(QIODevice::ReadOnly));
    const QByteArray before = clusters.readAll();
    clusters.close();
    // The first change could be made and the second could not. The bytes compared below show that
    // the name was not applied either: the changes count together or not at all.
    r = run({"edit", report.path(), "--name", "1=Kept", "--merge", "1,9"});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err,
             QStringLiteral("morvane-cli: There is no cluster 9: the clusters are 1 to 3\n"));
    QVERIFY(clusters.open(QIODevice::ReadOnly));
    QCOMPARE(clusters.readAll(), before);
    // These are wrong whatever the report holds: a merge of one cluster, no change at all, a split
    // into one part and a cluster that is no number. They end with 2, while the unknown cluster 9
    // above needed the report to be read and ended with 1.
    for (const QStringList &wrong : {QStringList{"edit", report.path(), "--merge", "1"},
                                     {"edit", report.path()},
                                     {"edit", report.path(), "--split", "1:1"},
                                     {"edit", report.path(), "--name", "x=A"}}) {
        QCOMPARE(run(wrong).exitCode, 2);
    }
    r = run({"edit", corpus.path(), "--name", "1=A"});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("is not a report folder")), qPrintable(r.err));
}

// Ten thousand sentences, none sampled: every k of 2 .. 9,999 costs the
// square of the sentences, days in all. The search is not started without
// a --max-k from the user.
void MorvaneCliTest::a_search_of_days_is_not_started()
{
    QTemporaryDir dir;
    QFile text(dir.filePath("many.txt"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    for (int i = 0; i < 10000; ++i) {
        // The blank line after each text makes it a sentence of its own, 10,000 in all. The
        // highest k tried is one less than that, hence the 9,999 in the message.
        text.write(QStringLiteral("Word%1 cat sat on mat%2.\n\n").arg(i % 97).arg(i % 89).toUtf8());
    }
    text.close();
    const Result r = run({"cluster", dir.path(), "--silhouette-sample", "0"});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(QStringLiteral("morvane-cli: a search of k = 2 .. 9,999 over 10,000 "
                                           "sentences would take about ")) &&
                 r.err.contains(QStringLiteral("not started. Bound it with --max-k")),
             qPrintable(r.err));
    QVERIFY(!r.err.contains(QStringLiteral("clustered")));
}

void MorvaneCliTest::cluster_exit_codes()
{
    QTemporaryDir dir;
    QFile text(dir.filePath("one.txt"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("A cat sat. A cat ran.");
    text.close();
    // Settings the data cannot satisfy have an exit code of their own, 3, apart from wrong
    // arguments (2) and failed work (1). With two sentences the advice is at most 2 - 1 = 1.
    Result r = run({"cluster", dir.path(), "--k", "5"});
    QCOMPARE(r.exitCode, 3);
    // Progress goes to standard error as well, so the lines are filtered by the program's name
    // before the comparison, which also shows that there is exactly one such line.
    QCOMPARE(r.err.split(QLatin1Char('\n')).filter(QStringLiteral("morvane-cli:")),
             QStringList{"morvane-cli: The current settings could not produce clusters: 5 clusters "
                         "were asked for, but there are only 2 sentences; choose at most 1. "});
    QCOMPARE(run({"cluster"}).exitCode, 2);
    QCOMPARE(run({"cluster", dir.path(), "--k", "2", "--auto"}).exitCode, 2);
    QCOMPARE(run({"cluster", dir.path(), "--pos", "NOUN,FOO"}).exitCode, 2);
    QCOMPARE(run({"cluster", dir.path(), "--output"}).exitCode, 2);
    // A labels file's line that carries terminal controls is shown escaped.
    QFile hostileLabels(dir.filePath("labels.txt"));
    QVERIFY(hostileLabels.open(QIODevice::WriteOnly));
    // The first line is a valid label, so the complaint must be about the second. Its control
    // characters would otherwise change the title or the colours of the terminal that shows the
    // message.
    hostileLabels.write("1\n\x1b]2;pwned\x07\x1b[31mred\n");
    hostileLabels.close();
    r = run({"cluster", dir.path(), "--labels", hostileLabels.fileName()});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("not a whole number: \\x1B]2;pwned\\x07\\x1B[31mred")),
             qPrintable(r.err));
    QVERIFY(!r.err.contains(QChar(0x1b)));
    r = run({"cluster", dir.path(), "--vocabulary", dir.filePath("missing.tsv")});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.contains(dir.filePath("missing.tsv")));

    // Empty names and options that would be ignored are refused.
    for (const QStringList &given : QList<QStringList>{{"--json", ""},
                                                       {"--report", ""},
                                                       {"--export-matrix", ""},
                                                       {"--labels", ""},
                                                       {"--target", dir.filePath("t")},
                                                       {"--k", "2", "--max-k", "5"}}) {
        // The first four cases have an empty file name. --target does nothing without --output,
        // and --max-k has nothing to bound once --k fixes the number.
        r = run(QStringList{"cluster", dir.path()} + given);
        QVERIFY2(r.exitCode == 2 && !r.err.contains(QStringLiteral("clustered")),
                 qPrintable(given.join(' ') + ": " + r.err));
    }

    // Numbers past what the data can use are refused before the run.
    for (const QStringList &numbers : QList<QStringList>{{"--dims", "1001"},
                                                         {"--stability-runs", "101"},
                                                         {"--silhouette-sample", "3"},
                                                         {"--search-fit-sample", "99"}}) {
        r = run(QStringList{"cluster", dir.path()} + numbers);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(numbers.first() + QStringLiteral(" takes ")), qPrintable(r.err));
    }

    // Output named as a device is refused before the run; a link into the
    // process's own descriptors (as /dev/stdout is) is written into, and
    // stays a link.
    for (const char *option : {"--json", "--export-matrix"}) {
        // Every write to /dev/full fails for want of space. The command must turn it down by its
        // kind, before the clustering and not after it.
        r = run({"cluster", dir.path(), "--k", "1", QLatin1String(option), "/dev/full"});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(QStringLiteral("%1: /dev/full is a device or a socket, not a "
                                               "regular file, a pipe or a terminal")
                                    .arg(QLatin1String(option))),
                 qPrintable(r.err));
        QVERIFY(!r.err.contains(QStringLiteral("clustered")));
    }
    const QString stdoutLink = dir.filePath(QStringLiteral("stdout"));
    // "/proc/self" is resolved by whichever process opens the link, so it leads to the command's
    // own standard output, here the pipe to this test.
    QVERIFY(QFile::link(QStringLiteral("/proc/self/fd/1"), stdoutLink));
    r = run({"cluster", dir.path(), "--k", "1", "--json", stdoutLink});
    QCOMPARE(r.exitCode, 0);
    // The whole of standard output has to parse as JSON; a progress line among it would make the
    // object empty and k 0.
    QCOMPARE(QJsonDocument::fromJson(r.out.toUtf8()).object().value("k").toInt(), 1);
    // Writing a new file and renaming it over the target would have replaced the link with a
    // regular file.
    QVERIFY(QFileInfo(stdoutLink).isSymLink());
    QVERIFY(r.err.contains(QStringLiteral("into one cluster: with k = 1 every sentence is in it")));
    // A pipe has no end to seek to: nothing about it reaches the terminal.
    QVERIFY2(!r.err.contains(QStringLiteral("QFile")), qPrintable(r.err));
}

void MorvaneCliTest::a_signal_stops_the_run_and_leaves_no_sentences_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
}

// Ctrl+C, a closed terminal or a kill during a run end it with the signal's
// status and leave nothing in the temporary folder: the command keeps its
// sentences in memory (a scratch file each would be a million files for a
// large run).
void MorvaneCliTest::a_signal_stops_the_run_and_leaves_no_sentences()
{
    QFETCH(int, signal);
    QTemporaryDir corpus;
    QTemporaryDir temp; // the run's own temporary folder
    // 1,500 sentences of a few hundred made-up words: a search over every k
    // takes many seconds, far longer than it takes to see it start.
    const auto word = [](int i) {
        // Spells the number with three letters to the base of 26, the lowest place first: 1 gives
        // "baa", and 107 gives "dea" (3, 4, 0). Sentence 1 thus reads "The baael cells grew in the
        // deaor dish."
        QByteArray letters;
        for (int place = 0; place < 3; ++place, i /= 26) {
            letters += static_cast<char>('a' + i % 26);
        }
        return letters;
    };
    QByteArray text;
    for (int i = 0; i < 1500; ++i) {
        text +=
            "The " + word(i % 97) + "el cells grew in the " + word(i * 7 % 89 + 100) + "or dish. ";
    }
    QFile file(corpus.filePath("long.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    QProcess process;
    // Clustering needs no service, so the addresses are left empty.
    QProcessEnvironment env = environment(QString());
    // Temporary files go where TMPDIR says on Unix. A folder of its own means that whatever is
    // found there afterwards came from this run.
    env.insert(QStringLiteral("TMPDIR"), temp.path());
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(APP_CLI), {"cluster", corpus.path(), "--auto"});
    QByteArray said;
    // Each read empties the channel and the text may arrive in pieces, so the pieces are joined in
    // "said" before the search. The signal is sent only after the search has begun, when the
    // sentences have been read.
    QTRY_VERIFY_WITH_TIMEOUT((said += process.readAllStandardError()).contains("searching k = 2"),
                             60000);
    QCOMPARE(::kill(static_cast<pid_t>(process.processId()), signal), 0);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
    // A process that dies of a signal counts as a crash in Qt. A normal exit shows that the
    // command caught the signal and ended by itself, with 128 plus its number: 130 for SIGINT, 143
    // for SIGTERM, 129 for SIGHUP.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 128 + signal);
}

// A run blocked where no event loop runs (opening a pipe for --json that
// nobody reads) still ends on a signal: after a short grace, with the
// signal's status and a word of why.
void MorvaneCliTest::a_signal_ends_a_blocked_run()
{
    QTemporaryDir dir;
    QFile text(dir.filePath("src/a.txt"));
    QVERIFY(QDir().mkpath(dir.filePath("src")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("The cat sat on the mat today.\n\nThe dog ran in the park today.\n\nA bird sang "
               "in the tree today.\n");
    text.close();
    const QString pipe = dir.filePath("pipe");
    // Opening a pipe for writing blocks until somebody opens it for reading, and this test does
    // not.
    QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QProcess process;
    process.setProcessEnvironment(environment(QString()));
    process.start(QStringLiteral(APP_CLI),
                  {"cluster", dir.filePath("src"), "--k", "2", "--json", pipe});
    QVERIFY(process.waitForStarted());
    // Blocked: a thread of it waits for the pipe's reader.
    const auto blocked = [&process] {
        // Every thread is looked at, not just the main one, as any of them may be the one that
        // opens the pipe.
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(process.processId()));
        for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile wchan(tasks.filePath(task + QStringLiteral("/wchan")));
            // "wchan" names the kernel function a thread sleeps in, and "wait_for_partner" is
            // where Linux holds an open() on a pipe that lacks its other end. Sending the signal
            // before that would test an ordinary stop instead of a blocked one.
            if (wchan.open(QIODevice::ReadOnly) && wchan.readAll() == "wait_for_partner") {
                return true;
            }
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(blocked(), 60000);
    QCOMPARE(::kill(static_cast<pid_t>(process.processId()), SIGTERM), 0);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 128 + SIGTERM);
    QVERIFY2(process.readAllStandardError().contains("the process ends without it"),
             "no word of why");
}

// The real article files, collected with their sections from the service
// and imported from a folder of them: the same corpus, clustered and crossed
// with sections, journals and articles the same way.
void MorvaneCliTest::imported_articles_cluster_as_collected_ones()
{
    const QString files = QStringLiteral(APP_SHARED_DIR "/realdata/manuscripts");
    // The data lies outside the project, so a checkout without it skips this test and does not
    // fail it.
    if (!QFileInfo(files).isDir()) {
        QSKIP("the shared real data is not beside the project");
    }
    testservice::PlosTestService served(
        testservice::TestCorpus::fromManuscripts(files.toStdString()));
    served.start();
    QTemporaryDir dir;
    const QString url = QString::fromStdString(served.baseUrl());
    // collect needs its folder to exist, as failures_exit_1_with_one_line() shows. import gets the
    // name of a folder that is not made here.
    QVERIFY(QDir().mkpath(dir.filePath("collected")));
    Result r = run({"collect", "--out", dir.filePath("collected"), "--sections", "--fields",
                    "title,journal,publication_date", "--sleep", "0"},
                   url);
    QCOMPARE(r.exitCode, 0);
    // For import, the field "auto" takes the place of collect's --sections; both fill the folder
    // that is clustered below.
    r = run({"import", files, "--out", dir.filePath("imported"), "--fields",
             "title,journal,publication_date,auto"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.err.contains(QStringLiteral("Imported 15 articles from 15 files in ")),
             qPrintable(r.err));
    for (const QString &corpus : {QStringLiteral("collected"), QStringLiteral("imported")}) {
        // The same k, seed and groupings for both corpora, so any difference between the reports
        // must come from the corpora themselves.
        r = run({"cluster", dir.filePath(corpus + "/auto"), "--k", "4", "--seed", "1", "--crosstab",
                 "section", "--crosstab", "journal", "--crosstab", "article", "--report",
                 dir.filePath(corpus + "-report")});
        QCOMPARE(r.exitCode, 0);
    }
    for (const QString &file : {QStringLiteral("clusters.csv"), QStringLiteral("crosstab.csv")}) {
        QFile collected(dir.filePath("collected-report/" + file));
        QFile imported(dir.filePath("imported-report/" + file));
        QVERIFY(collected.open(QIODevice::ReadOnly) && imported.open(QIODevice::ReadOnly));
        const QByteArray expected = collected.readAll();
        // Two tables lacking the groupings would also be equal, so the expected one must name
        // journals and a known article first. clusters.csv is exempt, as this content belongs to
        // the crosstab.
        QVERIFY(file == "clusters.csv" || (expected.contains("journal,") &&
                                           expected.contains("10.1371/journal.pone.0081648")));
        QCOMPARE(imported.readAll(), expected);
    }
}

// This main() creates a QCoreApplication, so the tests run without a display. The moc file is
// included after it because the class with Q_OBJECT is declared in a source file and not in a
// header.
QTEST_GUILESS_MAIN(MorvaneCliTest)
#include "morvane_cli_test.moc"
