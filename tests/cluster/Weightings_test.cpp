// SPDX-License-Identifier: GPL-3.0-or-later
#include "TermVocabulary.h"
#include "Weightings.h"

#include <QFile>
#include <QSet>
#include <QtTest>

// Checks the table of weightings and the row space made for each of its rows. The first test looks
// each entry up by name and by weighting and searches the help text for its label. The second runs
// four short texts through the same steps for each entry: count words, ask the space for its
// vocabulary, build a matrix of counts, have the space turn it into rows. Topics is the one
// weighting expected to give dense rows, so a flag set from it decides which results are right.
class WeightingsTest : public QObject
{
    Q_OBJECT

private slots:
    void every_row_is_named_once_and_in_the_help();
    void each_space_makes_its_rows_in_their_own_form();
};

// A name finds its own row, an unknown one none; the window's labels are
// the help's.
void WeightingsTest::every_row_is_named_once_and_in_the_help()
{
    QFile help(QStringLiteral(APP_SOURCE_DIR "/docs/help.md"));
    QVERIFY(help.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(help.readAll());
    QSet<QString> names;
    for (const Weightings::Entry &entry : Weightings::all()) {
        const QString name = QLatin1String(entry.name);
        QVERIFY2(!names.contains(name), entry.name);
        names << name;
        // Addresses are compared, so both lookups must give the very row of the table and not an
        // equal copy.
        QCOMPARE(Weightings::named(name), &entry);
        QCOMPARE(&Weightings::of(entry.weighting), &entry);
        QVERIFY2(text.contains(QStringLiteral("*%1*").arg(QString::fromUtf8(entry.label))),
                 entry.label);
    }
    // An unknown name gives null and not the fallback row, so a caller has to ask for the fallback
    // itself.
    QCOMPARE(Weightings::named(QStringLiteral("Counts")), nullptr);
    QCOMPARE(Weightings::fallback().weighting, Weighting::Counts);
}

// Word rows come sparse alone, whole numbers only from counts; the topic
// space comes dense as well, one named column a direction, and proposes
// the knee of a bounded search.
void WeightingsTest::each_space_makes_its_rows_in_their_own_form()
{
    const QStringList texts{QStringLiteral("cells divide and cells grow"),
                            QStringLiteral("the cell grows"), QStringLiteral("proteins fold"),
                            QStringLiteral("a protein folds and divides")};
    WordCounter counted;
    for (const QString &text : texts) {
        for (const QString &word : text.split(QLatin1Char(' '))) {
            counted.add(word, 1);
        }
    }
    for (const Weightings::Entry &entry : Weightings::all()) {
        const std::unique_ptr<RowSpace> space = Weightings::space(entry.weighting, 2);
        const RowSpace::Vocabulary vocabulary = space->vocabulary(counted, 0, 0);
        QStringList words;
        for (const auto &item : vocabulary.clustered.items()) {
            words << item.first;
        }
        numeric::SparseRows counts(texts.size(), vocabulary.terms.size());
        for (int row = 0; row < texts.size(); ++row) {
            for (const QString &word : texts[row].split(QLatin1Char(' '))) {
                // Words the space left out of its terms have no column and are passed over.
                const auto column = vocabulary.terms.columns().constFind(word);
                if (column != vocabulary.terms.columns().cend()) {
                    // The entry starts at zero when first touched, so repeats add up: "cells"
                    // stands twice in the first text and counts 2 where it has a column.
                    counts.coeffRef(row, *column) += 1;
                }
            }
        }
        // Filling entry by entry leaves gaps in Eigen's storage; this closes them before the space
        // reads the matrix.
        counts.makeCompressed();
        const numeric::HeldRows rows = space->rows({texts, words, counts}, {});
        QCOMPARE(rows.sparse.rows(), Eigen::Index(texts.size()));
        const bool dense = entry.weighting == Weighting::Topics;
        QCOMPARE(rows.dense.has_value(), dense);
        QCOMPARE(entry.dimensions, dense);
        QCOMPARE(space->proposes_knee(), dense);
        QCOMPARE(space->largest_k().has_value(), dense);
        QCOMPARE(space->whole_numbers(), entry.weighting == Weighting::Counts);
        if (dense) {
            QCOMPARE(rows.sparse.nonZeros(), Eigen::Index(0)); // the shape alone
            QCOMPARE(rows.dense->rows(), Eigen::Index(texts.size()));
            QCOMPARE(rows.sparse.cols(), Eigen::Index(2));
            QCOMPARE(space->column_names(words, 2),
                     (QStringList{QStringLiteral("dimension 1"), QStringLiteral("dimension 2")}));
            // Stop words leave the terms; the forms of a word are one.
            QVERIFY(!vocabulary.clustered.items().empty());
            // The texts hold 13 different words. Without "and", "the" and "a" there are 10, and
            // the size must be below 13 - 3 = 10, so dropping stop words is not enough: some
            // forms, such as "cell" and "cells", must have merged too.
            QVERIFY(vocabulary.terms.size() < static_cast<int>(counted.items().size()) - 3);
        } else {
            QCOMPARE(rows.sparse.cols(), Eigen::Index(words.size()));
            QCOMPARE(space->column_names(words, static_cast<int>(words.size())), words);
        }
    }
}

QTEST_GUILESS_MAIN(WeightingsTest)
#include "Weightings_test.moc"
