// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterProfile.h"
#include "Random.h"
#include "Silhouette.h"
#include "TermVocabulary.h"

#include <QtTest>

namespace {

// Rows of counts from dense rows.
numeric::SparseRows sparse(const numeric::DenseRows &dense)
{
    return dense.sparseView();
}

} // namespace

class ClusterProfileTest : public QObject
{
    Q_OBJECT

private slots:
    void a_word_tagged_by_a_slip_is_no_keyword();
    void a_stop_word_is_no_keyword();
    void representatives_show_each_text_once();
    void representatives_stand_alone();
    void sentences_that_stand_alone_data();
    void sentences_that_stand_alone();
    void terms_join_the_forms_of_a_word();
    void clusters_silhouette_over_a_sample_estimates_the_whole();
};

// "however" entered the vocabulary because the tagger took it for a noun
// twice; the counts count it everywhere, so it headed every cluster's keywords. A
// word met as a chosen part of speech in fewer than half of its uses is
// never a keyword; without those counts nothing changes.
void ClusterProfileTest::a_word_tagged_by_a_slip_is_no_keyword()
{
    // Columns: however, cells, market. Two clusters of two sentences.
    numeric::DenseRows counts(4, 3);
    counts << 8, 1, 0, //
        8, 1, 0,       //
        1, 0, 1,       //
        1, 0, 1;
    const std::vector<int> labels{0, 0, 1, 1};
    const QStringList words{"however", "cells", "market"};
    const std::vector<QStringList> plain =
        ClusterProfile::keywords(sparse(counts), labels, 2, words, 2);
    QCOMPARE(plain[0].value(0), QStringLiteral("however"));
    const std::vector<QStringList> found =
        ClusterProfile::keywords(sparse(counts), labels, 2, words, 2, {2, 2, 2});
    QCOMPARE(found[0], QStringList{"cells"});
    QCOMPARE(found[1], QStringList{"market"});
}

// Counted as words of a chosen part of speech ("that" as a determiner), stop
// words headed the keywords of every mode: no stop word names a topic, nor
// does a modal verb or a figure's number.
void ClusterProfileTest::a_stop_word_is_no_keyword()
{
    numeric::DenseRows counts(4, 7);
    counts << 9, 5, 1, 0, 4, 2, 3, //
        9, 5, 1, 0, 4, 2, 3,       //
        1, 0, 0, 1, 0, 2, 0,       //
        1, 3, 0, 1, 3, 0, 0;
    const QStringList words{"the", "that", "cells", "market", "can", "will", "g001"};
    const std::vector<QStringList> found =
        ClusterProfile::keywords(sparse(counts), {0, 0, 1, 1}, 2, words, 10);
    QCOMPARE(found[0], QStringList{"cells"});
    QCOMPARE(found[1], QStringList{"market"});
}

// Copies of one caption sit on one point: they filled all three places.
void ClusterProfileTest::representatives_show_each_text_once()
{
    numeric::DenseRows rows(5, 2);
    rows << 0, 0, //
        0, 0,     //
        0, 0,     //
        1, 0,     //
        2, 0;
    const std::vector<int> labels(5, 0);
    numeric::DenseRows center(1, 2);
    center << 0, 0;
    const QStringList texts{"(TIFF)", "(TIFF)", " (TIFF)", "Cells grew.", "Cells died."};
    QCOMPARE(ClusterProfile::representatives(sparse(rows), labels, center, 3),
             (std::vector<std::vector<int>>{{0, 1, 2}}));
    QCOMPARE(ClusterProfile::representatives(sparse(rows), labels, center, 3, texts),
             (std::vector<std::vector<int>>{{0, 3, 4}}));
    // A sentence that stands alone, copied: its copy gives way to the next
    // one that stands alone, not to a nearer fragment.
    const QString whole = QStringLiteral("The cells grew in the dark for eleven long days.");
    const QStringList copies{whole, "(TIFF)", whole,
                             "Plants flowered in the light for nine short weeks.", "Cells died."};
    QCOMPARE(ClusterProfile::representatives(sparse(rows), labels, center, 2, copies),
             (std::vector<std::vector<int>>{{0, 3}}));
}

// The captions and headings nearest the centre were shown as what a cluster
// is about. A sentence that stands alone comes first, however far; the rest
// fill a cluster that has too few; a row that took no part comes last.
void ClusterProfileTest::representatives_stand_alone()
{
    numeric::DenseRows rows(5, 1);
    rows << 0, 0, 1, 3, 2;
    const std::vector<int> labels(5, 0);
    numeric::DenseRows center(1, 1);
    center << 0;
    const QString whole = QStringLiteral("The cells grew in the dark for eleven long days.");
    const QStringList texts{"Results", "(TIFF)", whole, "BS, baking soda.",
                            "Plants flowered in the light for nine short weeks."};
    QCOMPARE(ClusterProfile::representatives(sparse(rows), labels, center, 3, texts),
             (std::vector<std::vector<int>>{{2, 4, 0}}));
    QCOMPARE(ClusterProfile::representatives(sparse(rows), labels, center, 4, texts, {1, 2, 3}),
             (std::vector<std::vector<int>>{{2, 1, 3, 0}}));
}

void ClusterProfileTest::sentences_that_stand_alone_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("alone");
    QTest::newRow("statement") << "The cells grew in the dark for eleven long days." << true;
    QTest::newRow("question") << "Why did the cells grow in the dark for so long?" << true;
    QTest::newRow("quoted end") << "He wrote that \"the cells grew in the dark for days.\"" << true;
    QTest::newRow("figure reference") << "Cells grew in the dark for eleven days (Fig 2B)." << true;
    QTest::newRow("heading") << "Materials and Methods" << false;
    QTest::newRow("caption") << "(TIFF)" << false;
    QTest::newRow("abbreviation") << "LB, lysogeny broth." << false;
    QTest::newRow("citation fragment")
        << "al., 2005) showed that the cells grew in the dark." << false;
    QTest::newRow("no end") << "The cells grew in the dark for eleven long days and" << false;
    QTest::newRow("numbers are no words")
        << "Values were 1.2, 3.4, 5.6, 7.8 and 9.1 in all." << false;
}

void ClusterProfileTest::sentences_that_stand_alone()
{
    QFETCH(QString, text);
    QTEST(ClusterProfile::stands_alone(text), "alone");
}

// A term is a stem named by its most frequent word; stop words are none;
// the limits count terms, not words.
void ClusterProfileTest::terms_join_the_forms_of_a_word()
{
    WordCounter words;
    words.add("cell", 3);
    words.add("the", 50);
    words.add("cells", 5);
    words.add("studies", 2);
    words.add("study", 2);
    words.add("market", 4);
    words.add("were", 9);
    const TermVocabulary all(words);
    QCOMPARE(all.names(), (QStringList{"cells", "studies", "market"}));
    QCOMPARE(all.terms().count("cells"), 8LL);
    QCOMPARE(all.terms().count("studies"), 4LL); // a tie: the first met names it
    QCOMPARE(all.columns().value("cell"), 0);
    QCOMPARE(all.columns().value("study"), 1);
    QVERIFY(!all.columns().contains("the"));
    // Two terms at most, each counted more than 4 times: "studies" (4) goes.
    const TermVocabulary kept(words, 2, 4);
    QCOMPARE(kept.names(), QStringList{"cells"});
    QVERIFY(!kept.columns().contains("study") && kept.columns().contains("cell"));
}

// The silhouette of the clusters made is the mean over every sentence, with
// no error, up to the sampling bound; above it, that of a sample, within
// three of its standard errors of the whole.
void ClusterProfileTest::clusters_silhouette_over_a_sample_estimates_the_whole()
{
    numeric::DenseRows points(900, 2);
    std::vector<int> labels;
    numeric::Random random(7);
    for (Eigen::Index i = 0; i < points.rows(); ++i) {
        const int blob = static_cast<int>(i / 300);
        points(i, 0) = (blob == 1 ? 6 : 0) + 4 * random.uniform() - 2;
        points(i, 1) = (blob == 2 ? 6 : 0) + 4 * random.uniform() - 2;
        labels.push_back(blob);
    }
    const numeric::SparseRows rows = sparse(points);
    const double exact = numeric::silhouette_score(rows, labels, 3);
    const ClusterProfile::Silhouettes whole = ClusterProfile::silhouettes(rows, labels, 3);
    QCOMPARE(whole.scored, Eigen::Index(900));
    QVERIFY(std::abs(whole.overall.mean - exact) < 1e-12);
    QCOMPARE(whole.overall.standard_error, 0.0);
    const ClusterProfile::Silhouettes part = ClusterProfile::silhouettes(rows, labels, 3, 90);
    QCOMPARE(part.scored, Eigen::Index(90));
    QVERIFY(part.overall.standard_error > 0);
    QVERIFY2(std::abs(part.overall.mean - exact) < 3 * part.overall.standard_error,
             qPrintable(QStringLiteral("%1 vs %2 +- %3")
                            .arg(part.overall.mean)
                            .arg(exact)
                            .arg(part.overall.standard_error)));
}

QTEST_GUILESS_MAIN(ClusterProfileTest)
#include "ClusterProfile_test.moc"
