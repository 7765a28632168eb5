// SPDX-License-Identifier: GPL-3.0-or-later
#include "CollectionRecord.h"
#include "CorpusManifest.h"

#include <QtTest>

class CollectionRecordTest : public QObject
{
    Q_OBJECT

private slots:
    void manifest_reading_skips_a_torn_last_row();
    void edited_manifest_rows_count_for_nothing();
};

void CollectionRecordTest::manifest_reading_skips_a_torn_last_row()
{
    const QTemporaryDir corpus;
    {
        CorpusManifest manifest(corpus.path());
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
    QCOMPARE(rows.size(), size_t(2));
    QCOMPARE(rows[0].id, QStringLiteral("10.1/a,\"b\""));
    QCOMPARE(rows[0].fields, (QStringList{"id", "title"}));
    QCOMPARE(rows[1].status, QStringLiteral("created; no PDF (status 404)"));
    QCOMPARE(rows[1].sections, 2);
    // A new manifest replaces the old one.
    CorpusManifest fresh(corpus.path());
    QVERIFY(CorpusManifest::read(corpus.path()).empty());
    QVERIFY(CorpusManifest::read(corpus.filePath("nowhere")).empty());
}

// Rows a resume would trust without fetching: only those this program
// writes. A name that leads out of the folder, a row without fields, and a
// second row of a name already taken count for nothing.
void CollectionRecordTest::edited_manifest_rows_count_for_nothing()
{
    const QTemporaryDir corpus;
    const QDir dir(corpus.path());
    QVERIFY(dir.mkpath("title"));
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
        manifest.append({2, "10.1/x", "../x", "created", {"title"}, false, 0, "t"});
        manifest.append({3, "10.1/e", "b", "created", {}, false, 0, "t"});
        manifest.append({4, "10.1/b", "b", "created", {"title"}, false, 0, "t"});
        manifest.append({5, "10.1/c", "b", "created", {"title"}, false, 0, "t"});
        manifest.append({6, "10.1/d", "a", "created", {"../title"}, false, 0, "t"});
    }
    QStringList kept;
    for (const CorpusManifest::Row &row : CorpusManifest::collected(corpus.path())) {
        kept << row.id;
    }
    QCOMPARE(kept, (QStringList{"10.1/a", "10.1/b"}));
}

QTEST_GUILESS_MAIN(CollectionRecordTest)
#include "CollectionRecord_test.moc"
