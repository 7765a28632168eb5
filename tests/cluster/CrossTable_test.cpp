// SPDX-License-Identifier: GPL-3.0-or-later
//
// Where a run's clusters come from: section headings grouped into families,
// the cross-table of clusters and categories, and each sentence's section,
// article and collected field in a corpus laid out as the collection tool
// writes one.
#include "CrossTable.h"
#include "SectionFamilies.h"
#include "SentenceCategories.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

class CrossTableTest : public QObject
{
    Q_OBJECT

private slots:
    void heading_families_data();
    void heading_families();
    void counts_shares_and_residuals();
    void categories_of_a_collected_corpus();
    void a_large_table_keeps_only_its_filled_cells();
};

void CrossTableTest::heading_families_data()
{
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("family");
    const QList<QPair<const char *, const char *>> table{
        {"Introduction", "Introduction"},
        {"1. Introduction", "Introduction"},
        {"Background", "Introduction"},
        {"Materials and Methods", "Methods"},
        {"Materials_and_methods", "Methods"}, // as a section folder is named
        {"METHODS", "Methods"},
        {"Statistical methods", "Methods"},
        {"Experimental Procedures", "Methods"},
        {"Results", "Results"},
        {"Results and Discussion", "Results"},
        {"Discussion", "Discussion"},
        {"Limitations", "Discussion"},
        {"Conclusions", "Conclusions"},
        {"Conclusion.", "Conclusions"},
        {"Concluding remarks", "Conclusions"},
        {"Acknowledgments", "Other"},
        {"Supporting information", "Other"},
        {"", "Other"},
    };
    for (const auto &[heading, family] : table) {
        QTest::newRow(heading) << QString::fromUtf8(heading) << QString::fromUtf8(family);
    }
}

void CrossTableTest::heading_families()
{
    QFETCH(QString, heading);
    QFETCH(QString, family);
    QCOMPARE(SectionFamilies::family_of(heading), family);
}

// Cluster 0 holds most of the Methods sentences: its cell stands out above
// chance and the cells beside it below; the counts add up to the sentences.
void CrossTableTest::counts_shares_and_residuals()
{
    // Twelve sentences, three times over.
    const std::vector<int> some{0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 1};
    const QStringList someSections{"Methods", "Methods", "Methods", "Methods", "Results", "Results",
                                   "Results", "Results", "Results", "Methods", "(none)",  "(none)"};
    std::vector<int> labels;
    QStringList sections;
    for (int copy = 0; copy < 3; ++copy) {
        labels.insert(labels.end(), some.begin(), some.end());
        sections << someSections;
    }
    const CrossTable table(QStringLiteral("section"), labels, 2, sections,
                           SectionFamilies::families());
    QCOMPARE(table.categories(), (QStringList{"Methods", "Results", "(none)"}));
    int total = 0;
    int cells = 0;
    table.for_each_cell([&](const CrossTable::Cell &cell) {
        total += cell.count;
        ++cells;
    });
    QCOMPARE(total, static_cast<int>(labels.size()));
    QCOMPARE(cells, 6);
    const CrossTable::Cell methods = table.at(0, 0);
    QCOMPARE(methods.count, 12);
    QCOMPARE(methods.share_of_cluster, 4.0 / 6);
    QCOMPARE(methods.share_of_category, 4.0 / 5);
    QVERIFY(methods.residual > 2);
    QVERIFY(table.at(1, 0).residual < -2);
    QVERIFY(table.at(0, 1).residual < -2);
    // Spread alike over both clusters: no residual to speak of.
    QCOMPARE(table.at(0, 2).residual, 0.0);
    const QByteArray rows = table.csv_rows();
    QVERIFY(rows.startsWith("section,1,Methods,12,"));
    QCOMPARE(rows.count('\n'), 6);
    QVERIFY_EXCEPTION_THROWN(CrossTable(QStringLiteral("x"), {0}, 1, {}), std::invalid_argument);

    // Sentences set aside (-1) are in no cell: the same table.
    labels.push_back(-1);
    sections << QStringLiteral("Methods");
    const CrossTable without(QStringLiteral("section"), labels, 2, sections,
                             SectionFamilies::families());
    QCOMPARE(without.csv_rows(), rows);
    QVERIFY_EXCEPTION_THROWN(CrossTable(QStringLiteral("x"), {-2}, 1, {QStringLiteral("a")}),
                             std::invalid_argument);
}

// A thousand clusters by a thousand articles: a million cells, nearly all
// empty. The table keeps and lists the filled ones; an empty one is still
// there when asked for.
void CrossTableTest::a_large_table_keeps_only_its_filled_cells()
{
    const int k = 1001;
    std::vector<int> labels;
    QStringList articles;
    for (int i = 0; i < 3000; ++i) {
        labels.push_back(i % k);
        articles << QStringLiteral("a%1").arg(i % 1000, 4, 10, QLatin1Char('0'));
    }
    const CrossTable table(QStringLiteral("article"), labels, k, articles);
    QVERIFY(!table.lists_every_cell());
    const size_t filled = table.filled_cells().size();
    QVERIFY(filled <= labels.size());
    QCOMPARE(static_cast<size_t>(table.csv_rows().count('\n')), filled);
    const CrossTable::Cell first = table.filled_cells().front();
    QCOMPARE(table.at(first.cluster, first.category).count, first.count);
    const CrossTable::Cell empty = table.at(0, 999);
    QCOMPARE(empty.count, 0);
    QVERIFY(empty.residual < 0);
    QVERIFY_EXCEPTION_THROWN(table.at(k, 0), std::out_of_range);
}

void CrossTableTest::categories_of_a_collected_corpus()
{
    QTemporaryDir dir;
    const QString corpus = dir.path();
    writeFile(corpus + "/collection.json", "{}");
    writeFile(corpus + "/manifest.csv", "index,id,name,status,fields,pdf,sections,time\r\n"
                                        "1,10.1371/journal.pone.0000001,A1,ok,,,2,\r\n"
                                        "2,10.1371/journal.pone.0000002,A2,ok,,,1,\r\n");
    writeFile(corpus + "/auto/Materials_and_methods/A1.txt", "We measured it. Twice.\n");
    writeFile(corpus + "/auto/Introduction/A1.txt", "It matters.\n");
    writeFile(corpus + "/auto/Acknowledgments/A2.txt", "Thanks.\n");
    writeFile(corpus + "/publication_date/A1.txt", "2019-05-03T00:00:00Z\n");
    writeFile(corpus + "/publication_date/A2.txt", "\n"); // empty: no value
    writeFile(corpus + "/journal/A1.txt", "PLOS ONE\n");
    // A binary file is no value (its bytes are no UTF-8).
    writeFile(corpus + "/journal/A2.txt", "%PDF-1.4\n\xff\xfe");
    writeFile(corpus + "/article_type/A1.txt", "Research Article\n");
    writeFile(corpus + "/article_type/A2.txt", "research article\n");
    writeFile(corpus + "/title/A1.txt", "A title\n");
    const QString source = corpus + "/auto";
    const QStringList documents{source + "/Materials_and_methods/A1.txt",
                                source + "/Introduction/A1.txt",
                                source + "/Acknowledgments/A2.txt"};
    const SentencePlaces places{{0, 0, 0, 15}, {0, 1, 16, 6}, {1, 0, 0, 11}, {2, 0, 0, 7}};
    const SentenceCategories categories(source, documents);
    // The fifth sentence has no place (handed over without its origin).
    QCOMPARE(categories.of("section", places, 5),
             (QStringList{"Methods", "Methods", "Introduction", "Other", "(none)"}));
    QCOMPARE(categories.of("article", places, 4),
             (QStringList{"10.1371/journal.pone.0000001", "10.1371/journal.pone.0000001",
                          "10.1371/journal.pone.0000001", "10.1371/journal.pone.0000002"}));
    QCOMPARE(categories.of("publication_date", places, 4),
             (QStringList{"2019", "2019", "2019", "(none)"}));
    QCOMPARE(categories.of("journal", places, 4),
             (QStringList{"PLOS ONE", "PLOS ONE", "PLOS ONE", "(none)"}));
    // Spelt in another case, one category.
    QCOMPARE(categories.of("article_type", places, 4),
             (QStringList{"Research Article", "Research Article", "Research Article",
                          "Research Article"}));
    QCOMPARE(categories.of("no_such_field", places, 1), QStringList{"(none)"});
    // Free-text fields are no groupings.
    QCOMPARE(SentenceCategories::groupings(source),
             (QStringList{"section", "article", "article_type", "journal", "publication_date"}));
    // A field folder that is a link leads out of the corpus: not read.
    QVERIFY(QFile::link(corpus + "/journal", corpus + "/linked"));
    QCOMPARE(categories.of("linked", places, 1), QStringList{"(none)"});
    // A grouping is a plain name, never a path out of the corpus.
    QVERIFY(SentenceCategories::refusal("journal") == std::nullopt);
    for (const char *path : {"../journal", "a/b", "..", ""}) {
        QVERIFY2(SentenceCategories::refusal(QString::fromUtf8(path)), path);
    }

    // Outside a corpus: no sections or fields; articles by their file.
    const QTemporaryDir plain;
    writeFile(plain.filePath("notes.txt"), "Plain text.\n");
    const SentenceCategories loose(plain.path(), {plain.filePath("notes.txt")});
    QCOMPARE(loose.of("section", {{0, 0, 0, 11}}, 1), QStringList{"(none)"});
    QCOMPARE(loose.of("article", {{0, 0, 0, 11}}, 1), QStringList{"notes.txt"});
}

QTEST_GUILESS_MAIN(CrossTableTest)
#include "CrossTable_test.moc"
