// SPDX-License-Identifier: GPL-3.0-or-later
#include "ArticleIds.h"
#include "TestFiles.h"

#include <QtTest>

#include <sys/stat.h>

namespace {

const QByteArray kRows = "index,id,name,status,fields,pdf,sections,time\r\n"
                         "1,10.1371/journal.pone.0000001,_10_1371_a,created,abstract,no,0,t\r\n";
const QByteArray kRecord = "{\"program\": \"Morvane\"}\n";

} // namespace

class ArticleIdsTest : public QObject
{
    Q_OBJECT

private slots:
    void only_a_corpus_manifest_is_read_data();
    void only_a_corpus_manifest_is_read();
};

void ArticleIdsTest::only_a_corpus_manifest_is_read_data()
{
    // How the corpus at top/ is laid out, which folder is clustered, and
    // whether its articles' identifiers are found.
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("found");
    QTest::newRow("a field folder") << "corpus"
                                    << "top/abstract" << true;
    QTest::newRow("a section folder") << "corpus"
                                      << "top/auto/Introduction" << true;
    QTest::newRow("the corpus itself") << "corpus"
                                       << "top" << true;
    QTest::newRow("three levels below") << "corpus"
                                        << "top/a/b/c" << false;
    QTest::newRow("no collection record") << "no record"
                                          << "top/abstract" << false;
    QTest::newRow("manifest a link") << "link"
                                     << "top/abstract" << false;
    QTest::newRow("manifest a pipe") << "fifo"
                                     << "top/abstract" << false;
    QTest::newRow("manifest too large") << "huge"
                                        << "top/abstract" << false;
}

// A manifest is read only where a collection left one: a regular file beside
// its collection record, in the clustered folder or a few levels above. A
// pipe there would hang the run, a link to /dev/zero eat the memory, and one
// planted in a shared folder higher up give wrong identifiers.
void ArticleIdsTest::only_a_corpus_manifest_is_read()
{
    QFETCH(QString, layout);
    QFETCH(QString, source);
    QFETCH(bool, found);
    QTemporaryDir dir;
    const QString top = dir.filePath(QStringLiteral("top"));
    QVERIFY(QDir().mkpath(dir.filePath(source)));
    const QString manifest = top + QStringLiteral("/manifest.csv");
    if (layout != QLatin1String("no record")) {
        writeFile(top + QStringLiteral("/collection.json"), kRecord);
    }
    if (layout == QLatin1String("link")) {
        writeFile(dir.filePath(QStringLiteral("elsewhere.csv")), kRows);
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("elsewhere.csv")), manifest));
    } else if (layout == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(manifest).constData(), 0600), 0);
    } else if (layout == QLatin1String("huge")) {
        writeFile(manifest, kRows);
        QFile file(manifest);
        QVERIFY(file.resize(ArticleIds::kMaxManifestBytes + 1)); // sparse: no disk used
    } else {
        writeFile(manifest, kRows);
    }
    const ArticleIds ids = ArticleIds::forFolder(dir.filePath(source));
    QCOMPARE(ids.idOf(QStringLiteral("/any/where/_10_1371_a.txt")),
             found ? QStringLiteral("10.1371/journal.pone.0000001") : QString());
}

QTEST_GUILESS_MAIN(ArticleIdsTest)
#include "ArticleIds_test.moc"
