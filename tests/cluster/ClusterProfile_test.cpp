// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterProfile.h"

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
    void representatives_show_each_text_once();
};

// "the" entered the vocabulary because the tagger took it for a noun twice;
// the counts count it everywhere, so it headed every cluster's keywords. A
// word met as a chosen part of speech in fewer than half of its uses is
// never a keyword; without those counts nothing changes.
void ClusterProfileTest::a_word_tagged_by_a_slip_is_no_keyword()
{
    // Columns: the, cells, market. Two clusters of two sentences.
    numeric::DenseRows counts(4, 3);
    counts << 8, 1, 0, //
        8, 1, 0,       //
        1, 0, 1,       //
        1, 0, 1;
    const std::vector<int> labels{0, 0, 1, 1};
    const QStringList words{"the", "cells", "market"};
    const std::vector<QStringList> plain =
        ClusterProfile::keywords(sparse(counts), labels, 2, words, 2);
    QCOMPARE(plain[0].value(0), QStringLiteral("the"));
    const std::vector<QStringList> found =
        ClusterProfile::keywords(sparse(counts), labels, 2, words, 2, {2, 2, 2});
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
    numeric::DenseRows centre(1, 2);
    centre << 0, 0;
    const QStringList texts{"(TIFF)", "(TIFF)", " (TIFF)", "Cells grew.", "Cells died."};
    QCOMPARE(ClusterProfile::representatives(sparse(rows), labels, centre, 3),
             (std::vector<std::vector<int>>{{0, 1, 2}}));
    QCOMPARE(ClusterProfile::representatives(sparse(rows), labels, centre, 3, texts),
             (std::vector<std::vector<int>>{{0, 3, 4}}));
}

QTEST_GUILESS_MAIN(ClusterProfileTest)
#include "ClusterProfile_test.moc"
