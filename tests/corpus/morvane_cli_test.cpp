// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlosTestService.h"

#include <QtTest>

namespace {

struct Result
{
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

class MorvaneCliTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void count_prints_hits();
    void collect_writes_corpus_and_status_rows();
    void argument_errors_exit_2_data();
    void argument_errors_exit_2();
    void failures_exit_1_with_one_line();

private:
    Result run(const QStringList &arguments, const QString &serviceUrl = QString()) const;
    std::unique_ptr<testservice::PlosTestService> service;
};

void MorvaneCliTest::initTestCase()
{
    service = std::make_unique<testservice::PlosTestService>(3);
    service->start();
}

void MorvaneCliTest::cleanupTestCase()
{
    service.reset();
}

Result MorvaneCliTest::run(const QStringList &arguments, const QString &serviceUrl) const
{
    const QString url =
        serviceUrl.isEmpty() ? QString::fromStdString(service->baseUrl()) : serviceUrl;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MORVANE_SEARCH_URL"), url);
    env.insert(QStringLiteral("MORVANE_JOURNAL_URL"), url);
    env.insert(QStringLiteral("MORVANE_API_KEY"), QStringLiteral("CLI_KEY"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(APP_CLI), arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

void MorvaneCliTest::count_prints_hits()
{
    Result r = run({"count"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("7\n"));
    r = run({"count", "--subject", "/Medicine", "--subject", "/Earth sciences/Geology", "--query",
             "title:\"Heart\""});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("1\n"));
}

void MorvaneCliTest::collect_writes_corpus_and_status_rows()
{
    QTemporaryDir corpus;
    const Result r = run({"collect", "--out", corpus.path(), "--sleep", "0", "--sections",
                          "--subject", "/Earth sciences"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("1\t_10_1371_journal_pone_0000001\tcreated\n"
                                   "2\t_10_1371_journal_pone_1000001\tcreated\n"
                                   "3\t_10_1371_journal_pone_1000003\tcreated\n"));
    QVERIFY(r.err.contains(QStringLiteral("collected 3 of 3")));
    const QDir dir(corpus.path());
    QCOMPARE(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             (QStringList{"abstract", "abstract_primary_display", "auto", "id", "title"}));
    QCOMPARE(QDir(dir.filePath("title")).entryList(QDir::Files).size(), 3);
    QCOMPARE(QDir(dir.filePath("auto")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             (QStringList{"Introduction", "Materials_and_Methods", "Results"}));
    for (const std::string &target : service->searchRequests()) {
        QVERIFY(target.find("api_key=CLI_KEY") != std::string::npos);
    }
}

void MorvaneCliTest::argument_errors_exit_2_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no command") << QStringList{};
    QTest::newRow("unknown command") << QStringList{"fetch"};
    QTest::newRow("collect without out") << QStringList{"collect"};
    QTest::newRow("bad max hits") << QStringList{"collect", "--out", "/tmp", "--max-hits", "many"};
    QTest::newRow("negative sleep") << QStringList{"collect", "--out", "/tmp", "--sleep", "-1"};
    QTest::newRow("unknown option") << QStringList{"count", "--colour"};
    QTest::newRow("count with out") << QStringList{"count", "--out", "/tmp"};
}

void MorvaneCliTest::argument_errors_exit_2()
{
    QFETCH(QStringList, arguments);
    const Result r = run(arguments);
    QCOMPARE(r.exitCode, 2);
    QVERIFY(r.err.startsWith(QStringLiteral("morvane-cli: ")));
    QVERIFY(r.err.contains(QStringLiteral("Usage:")));
    QVERIFY(r.out.isEmpty());
}

void MorvaneCliTest::failures_exit_1_with_one_line()
{
    QTemporaryDir corpus;
    Result r = run({"collect", "--out", corpus.filePath("missing")});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QStringLiteral("morvane-cli: The corpus folder %1 does not exist\n")
                        .arg(corpus.filePath("missing")));

    r = run({"collect", "--out", corpus.path(), "--fields", "title,../up"});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QStringLiteral("morvane-cli: Not a field name: \"../up\"\n"));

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

QTEST_GUILESS_MAIN(MorvaneCliTest)
#include "morvane_cli_test.moc"
