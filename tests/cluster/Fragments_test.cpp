// SPDX-License-Identifier: GPL-3.0-or-later
#include "Fragments.h"

#include <QtTest>

// Checks how sentences are told apart as prose or as one of several kinds of fragment, which words
// look like pieces of identifiers, and how verdicts are counted. The sentence cases are
// data-driven: sentences_data() fills the rows and sentences() runs once for each. Fragment is
// declared as a metatype because it is a column type of that table.
Q_DECLARE_METATYPE(Fragment)

class FragmentsTest : public QObject
{
    Q_OBJECT

private slots:
    void sentences_data();
    void sentences();
    void identifier_like_words();
};

void FragmentsTest::sentences_data()
{
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<Fragment>("reason");
    // Reads the literals as UTF-8, which the ± in the numbers row needs.
    const auto row = [](const char *name, const char *sentence, Fragment reason) {
        QTest::newRow(name) << QString::fromUtf8(sentence) << reason;
    };
    row("prose", "Biomass declined by 76% over 27 years in protected areas.", Fragment::None);
    // Three words with a full stop pass as prose, while the two of "Data shown." below are Short
    // in spite of theirs.
    row("short prose with a full stop", "The market recovered.", Fragment::None);
    row("prose citing figures", "Re-estimation revealed a similar rate of decline (S4 Fig).",
        Fragment::None);
    row("question", "Why do insects decline?", Fragment::None);
    row("bare DOI", "10.1371/journal.pone.0185809.g002", Fragment::Identifier);
    row("identifier glued to a label", "10.1371/journal.ppat.1000166.g010Figure 10",
        Fragment::Identifier);
    row("URL", "https://doi.org/10.5061/dryad.1234", Fragment::Identifier);
    row("supplement list", "S1 Fig. S2 Fig. S3 Table.", Fragment::Identifier);
    row("file type caption", "(TIFF)", Fragment::Identifier);
    row("numbers", "1989 12 0.53 ± 0.02 14.7 3", Fragment::Table);
    row("table row", "Year 1989 1990 1991 1992 1993 1994", Fragment::Table);
    row("heading", "Materials and Methods", Fragment::Short);
    // Six words, but no closing stop: more words alone do not make a heading prose.
    row("long heading", "Global Temperature and Earth's Energy Balance", Fragment::Short);
    row("two words with a stop", "Data shown.", Fragment::Short);
    row("label", "(A)", Fragment::Short);
    row("empty", "", Fragment::Short);
}

void FragmentsTest::sentences()
{
    QFETCH(QString, sentence);
    QFETCH(Fragment, reason);
    // Compared by name, so a failing row reports the reasons in words.
    QCOMPARE(Fragments::name(Fragments::of(sentence)), Fragments::name(reason));
}

void FragmentsTest::identifier_like_words()
{
    for (const char *word : {"g001", "s1", "t002", "e3", "s2a", "tif", "doi", "fig", "pdf"}) {
        QVERIFY2(Fragments::identifier_like(QString::fromLatin1(word)), word);
    }
    // Names such as p53 also join letters and digits but carry meaning, so they must stay words.
    for (const char *word : {"p53", "cd19", "il6", "insects", "s", "t", "gene", "sex"}) {
        QVERIFY2(!Fragments::identifier_like(QString::fromLatin1(word)), word);
    }
    // Every verdict but None is counted, so Short and FewTerms give 2.
    QCOMPARE(Fragments::count({Fragment::None, Fragment::Short, Fragment::FewTerms}), 2);
}

QTEST_GUILESS_MAIN(FragmentsTest)
#include "Fragments_test.moc"
