// SPDX-License-Identifier: GPL-3.0-or-later
#include "ArticleProse.h"
#include "ManuscriptSections.h"
#include "PlosSearch.h"

#include <QtTest>

#include <stdexcept>

namespace {

// Checks how JATS-style article XML is turned into an ordered map from cleaned section title to
// plain text, and how a whole element is turned into prose. Small inline documents pin down the
// exact keys and texts, while two tests walk a folder of real manuscripts and skip themselves when
// it is absent. The map type is tested first, because the later tests read its order and its
// exact-key lookup. Most results are compared through the helper here, which lists the keys in
// stored order, so a section in the wrong place fails as surely as a missing one.
QStringList keys(const ManuscriptSections::SectionMap &map)
{
    QStringList found;
    for (const auto &entry : map) {
        found << entry.first;
    }
    return found;
}

QString sharedDir()
{
    // The macro has to expand to a string literal, since QStringLiteral builds its data at compile
    // time and cannot take a pointer.
    return QStringLiteral(APP_SHARED_DIR);
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot whose name ends in _data is not a
// test itself: it fills the table for the slot of the same name without the suffix, so the two
// names must change together.
class ManuscriptSectionsTest : public QObject
{
    Q_OBJECT

private slots:
    void ordered_dict_keeps_first_place();
    void ordered_dict_defaults();
    void outermost_sections_hold_their_sub_sections();
    void repeated_and_empty_titles();
    void documents_without_sections_give_none_data();
    void documents_without_sections_give_none();
    void real_manuscripts_split_into_outermost_sections();
    void deep_and_wide_documents();
    void prose_leaves_out_what_is_not_read_data();
    void prose_leaves_out_what_is_not_read();
    void real_manuscripts_give_prose();
    void prose_of_a_whole_element();
};

void ManuscriptSectionsTest::ordered_dict_keeps_first_place()
{
    DefaultOrderedDict<QString, QString> map;
    map.assign(QStringLiteral("b"), QStringLiteral("1"));
    map.assign(QStringLiteral("a"), QStringLiteral("2"));
    // Assigning to a key already present replaces its value but leaves its position: b stays ahead
    // of a and now holds 3.
    map.assign(QStringLiteral("b"), QStringLiteral("3"));
    QCOMPARE(keys(map), (QStringList{"b", "a"}));
    QCOMPARE(map.at(QStringLiteral("b")), QStringLiteral("3"));
    QVERIFY(map.contains(QStringLiteral("a")));
    QVERIFY(!map.contains(QStringLiteral("c")));
}

void ManuscriptSectionsTest::ordered_dict_defaults()
{
    DefaultOrderedDict<QString, int> withFactory([] { return 7; });
    withFactory.assign(QStringLiteral("x"), 1);
    // Reading a missing key through operator[] stores what the factory returns, so this lookup
    // changes the map: the size goes from 1 to 2 and y lands after x.
    QCOMPARE(withFactory[QStringLiteral("y")], 7);
    QCOMPARE(withFactory.size(), size_t(2));
    QCOMPARE(withFactory.begin()[1].first, QStringLiteral("y"));

    DefaultOrderedDict<QString, int> plain;
    // Without a factory there is no default to insert, so operator[] throws just as at() does.
    QVERIFY_EXCEPTION_THROWN(plain[QStringLiteral("missing")], std::out_of_range);
    QVERIFY_EXCEPTION_THROWN(plain.at(QStringLiteral("missing")), std::out_of_range);

    try {
        // The braces matter: with parentheses this line would declare a function instead of
        // building a map, and nothing would be thrown.
        DefaultOrderedDict<QString, int> refused{std::function<int()>()};
        QFAIL("a factory that cannot be called must be refused");
    } catch (const std::invalid_argument &e) {
        // The message is compared word for word, so rewording it in the map class breaks this
        // test.
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("first argument must be callable"));
    }
}

void ManuscriptSectionsTest::outermost_sections_hold_their_sub_sections()
{
    // One document gathers the cases: sections in front and back matter, loose body text, markup
    // inside a title, an escaped ampersand, CDATA, an XML comment and a section wrapped in a box.
    const QByteArray xml = R"(<?xml version="1.0"?>
<!DOCTYPE article PUBLIC "-//NLM//DTD Journal Publishing DTD v3.0 20080202//EN" "http://dtd.nlm.nih.gov/publishing/3.0/journalpublishing3.dtd">
<article xmlns:mml="http://www.w3.org/1998/Math/MathML"><front><sec><title>Not in body</title></sec></front>
<body><p>Loose text.</p>
<sec><title>Introduction</title><p>Intro &amp; more.</p></sec>
<sec><title>Materials and <italic>Methods</italic></title>
  <sec><title>Sampling</title><p>Twelve sites.</p></sec>
  <sec><title>Analysis</title><p><![CDATA[x < y]]></p><!-- not text --></sec>
</sec>
<boxed-text><sec><title>1. Summary</title><p>Boxed.</p></sec></boxed-text>
</body><back><sec><title>After body</title></sec></back></article>)";
    const ManuscriptSections::SectionMap sections = ManuscriptSections::parse(xml);
    // Only sections within the body get an entry, and one inside boxed-text still counts as
    // outermost. The loose paragraph gets no entry of its own. Keys are cleaned titles: in "1.
    // Summary" the full stop and the space each become an underscore, and another goes before the
    // leading digit, giving _1__Summary.
    QCOMPARE(keys(sections), (QStringList{"Introduction", "Materials_and_Methods", "_1__Summary"}));
    QCOMPARE(sections.at(QStringLiteral("Introduction")),
             QStringLiteral("Introduction\n\nIntro & more."));
    // Sub-sections add no keys; their titles and paragraphs follow in the parent's text, which
    // keeps the title as written, not the cleaned key. The line breaks and indents between the
    // tags leave no trace, and the XML comment is dropped while the CDATA text stays.
    QCOMPARE(
        sections.at(QStringLiteral("Materials_and_Methods")),
        QStringLiteral("Materials and Methods\n\nSampling\n\nTwelve sites.\n\nAnalysis\n\nx < y"));
}

void ManuscriptSectionsTest::repeated_and_empty_titles()
{
    const QByteArray xml =
        "<article><body>"
        "<sec><title>Remarks</title><p>early</p></sec>"
        "<sec><title/><p>untitled</p></sec>"
        "<sec><p>no title element</p></sec>"
        "<sec><title>Remarks</title><p>late</p><sec><title>Inner</title></sec></sec>"
        "</body></article>";
    const ManuscriptSections::SectionMap sections = ManuscriptSections::parse(xml);
    // An empty title element and a missing one both lead to the empty key, so the two sections
    // share one entry. Remarks keeps its first place although its second section comes last.
    QCOMPARE(keys(sections), (QStringList{"Remarks", ""}));
    // Both texts of the one name, in document order.
    QCOMPARE(sections.at(QStringLiteral("Remarks")),
             QStringLiteral("Remarks\n\nearly\n\nRemarks\n\nlate\n\nInner"));
    // A null QString compares equal to an empty one, so it finds the untitled entry. No title
    // paragraph is written in front of the text.
    QCOMPARE(sections.at(QString()), QStringLiteral("untitled\n\nno title element"));

    // An entity that only an external DTD would declare is left out.
    const QByteArray withEntity =
        "<!DOCTYPE article SYSTEM \"http://example.invalid/x.dtd\">"
        "<article><body><sec><title>A&nbsp;B</title><p>x&ndash;y</p></sec></body></article>";
    const ManuscriptSections::SectionMap entity = ManuscriptSections::parse(withEntity);
    // The entity vanishes without leaving a space, so A and B join in the key as well as in the
    // text.
    QCOMPARE(keys(entity), QStringList{"AB"});
    QCOMPARE(entity.at(QStringLiteral("AB")), QStringLiteral("AB\n\nxy"));
}

void ManuscriptSectionsTest::documents_without_sections_give_none_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::newRow("no body") << QByteArray(
        "<article><front><sec><title>A</title></sec></front></article>");
    QTest::newRow("body without sec")
        << QByteArray("<article><body><p>Retraction.</p></body></article>");
    QTest::newRow("not XML") << QByteArray("<html><body><p>Error page");
    QTest::newRow("empty") << QByteArray();
    // Unlike the document with a DOCTYPE in the test above, this one names no external DTD that
    // could declare the entity, so the reference is a parse error and no section results.
    QTest::newRow("undefined entity")
        << QByteArray("<article><body><sec><title>A&nbsp;B</title></sec></body></article>");
}

void ManuscriptSectionsTest::documents_without_sections_give_none()
{
    QFETCH(QByteArray, xml);
    // Input that fails to parse and a valid article with no body sections look the same here;
    // read() is what tells them apart.
    QVERIFY(ManuscriptSections::parse(xml).empty());
}

void ManuscriptSectionsTest::real_manuscripts_split_into_outermost_sections()
{
    QFile index(sharedDir() + QStringLiteral("/realdata/manuscripts/INDEX.tsv"));
    if (!index.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QSKIP("the shared real data is not beside the project");
    }
    // Columns are found by name, so the index may gain or reorder columns without a change here.
    const QStringList header =
        QString::fromUtf8(index.readLine()).trimmed().split(QLatin1Char('\t'));
    const int fileColumn = header.indexOf(QStringLiteral("file"));
    const int titlesColumn = header.indexOf(QStringLiteral("outermost_body_sec_titles"));
    QVERIFY(fileColumn >= 0 && titlesColumn >= 0);
    int checked = 0;
    while (!index.atEnd()) {
        // chopped(1) removes just the newline, where trimmed() would also strip trailing tabs and
        // lose empty last columns. It removes one character whatever that is, so the last row
        // needs its newline too.
        const QStringList row =
            QString::fromUtf8(index.readLine()).chopped(1).split(QLatin1Char('\t'));
        QFile manuscript(sharedDir() + QStringLiteral("/realdata/manuscripts/") + row[fileColumn]);
        QVERIFY(manuscript.open(QIODevice::ReadOnly));
        const ManuscriptSections::SectionMap sections =
            ManuscriptSections::parse(manuscript.readAll());

        // The expected keys are rebuilt from the index by the rules of the map: a marker for no
        // sections gives an empty list, a marker for an empty title gives the empty key, and other
        // titles go through the same cleaning as the keys.
        QStringList expected;
        if (row[titlesColumn] != QLatin1String("<no sec in body>")) {
            for (QString title : row[titlesColumn].split(QStringLiteral(" | "))) {
                title =
                    title == QLatin1String("<empty>") ? QString() : PlosSearch::clean_name(title);
                // Duplicates are dropped after cleaning, so two titles that differ only in
                // characters the cleaning replaces also count as one, at the place of the first.
                if (!expected.contains(title)) {
                    expected << title;
                }
            }
        }
        QCOMPARE(keys(sections), expected);
        for (const auto &entry : sections) {
            // Blank text is accepted only under the empty key, since a named section has at least
            // its title as text.
            QVERIFY2(!entry.second.trimmed().isEmpty() || entry.first.isEmpty(),
                     qPrintable(row[fileColumn]));
        }
        ++checked;
    }
    // The exact count keeps an empty or shortened index from passing unnoticed; it has to change
    // whenever a manuscript is added or removed.
    QCOMPARE(checked, 15);
}

// Nesting as deep as the input goes, and tens of thousands of sections, in
// one pass: no stack that grows with the depth, no walk per section.
void ManuscriptSectionsTest::deep_and_wide_documents()
{
    constexpr int depth = 100000;
    // The single x sits in the innermost section, so it must be carried up through all the levels
    // to Top. The untitled levels between must not add empty paragraphs.
    const QByteArray deep = "<article><body><sec><title>Top</title>" +
                            QByteArray("<sec>").repeated(depth) + "x" +
                            QByteArray("</sec>").repeated(depth) + "</sec></body></article>";
    const ManuscriptSections::SectionMap nested = ManuscriptSections::parse(deep);
    QCOMPARE(keys(nested), QStringList{"Top"});
    QCOMPARE(nested.at(QStringLiteral("Top")), QStringLiteral("Top\n\nx"));

    // An outer section without a title of its own is named by the first title inside it.
    QByteArrayList parts{"<article><body><sec>"};
    for (int i = 0; i < 40000; ++i) {
        parts << "<sec><title>S" + QByteArray::number(i) + "</title>t</sec>";
    }
    parts << "</sec><sec><title>Last</title></sec></body></article>";
    const QByteArray wide = parts.join();
    const ManuscriptSections::SectionMap siblings = ManuscriptSections::parse(wide);
    // All 40,000 inner sections belong to one entry, named S0 after the first of them. The second
    // outer section gets its own name, so a borrowed title must not carry over.
    QCOMPARE(keys(siblings), (QStringList{"S0", "Last"}));

    // Outermost sections past the bound join the untitled text instead of
    // making a folder each (80,000 titles made 80,000 folders).
    QByteArrayList many{"<article><body>"};
    for (int i = 0; i < 1000; ++i) {
        many << "<sec><title>T" + QByteArray::number(i) + "</title>x</sec>";
    }
    many << "</body></article>";
    const ManuscriptSections::SectionMap bounded = ManuscriptSections::parse(many.join());
    // The extra one is the untitled entry that takes the overflow. That text starts at T200, so T0
    // to T199 are the 200 sections that keep their names.
    QCOMPARE(bounded.size(), ManuscriptSections::kMostSections + 1);
    QVERIFY(bounded.at(QString()).startsWith(QStringLiteral("T200\n\nx\n\nT201\n\nx")));
    QVERIFY(bounded.at(QString()).endsWith(QStringLiteral("T999\n\nx")));
    // The titles and texts, each a paragraph of its own: an empty line after
    // every title and between the sections.
    QCOMPARE(siblings.at(QStringLiteral("S0")).size(), 228890 + 40000 + 4 * 40000 - 2);

    // Only a document that does not parse gives nothing at all.
    QVERIFY(!ManuscriptSections::read("<article><body><sec>"));
    QVERIFY(ManuscriptSections::read("<article/>").has_value());
}

void ManuscriptSectionsTest::prose_leaves_out_what_is_not_read_data()
{
    // The column names and types must match the QFETCH calls in the test. Each row holds only the
    // inside of a section; the test adds the article around it and the title in front of the
    // expected prose.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("prose");
    // The whole figure goes, including the title and paragraph in its caption, which would count
    // as prose elsewhere.
    QTest::newRow("figure with object-id, label and caption")
        << QByteArray(
               "<p>Decline shown (Fig 2).</p>"
               "<fig id=\"g002\"><object-id pub-id-type=\"doi\">10.1371/journal.pone.0185809."
               "g002</object-id><label>Fig 2</label><caption><title>Temporal "
               "distribution.</title><p>(A) Boxplots.</p></caption><graphic "
               "xlink:href=\"info:doi/10.1371/journal.pone.0185809.g002\"/></fig>"
               "<p>Next paragraph.</p>")
        << QStringLiteral("Decline shown (Fig 2).\n\nNext paragraph.");
    // A figure cut out of a sentence still separates the words around it, so the result is not
    // "Beforeafter."
    QTest::newRow("figure inside a paragraph")
        << QByteArray("<p>Before<fig><label>Figure 10</label><caption><p>Killing "
                      "curves</p></caption></fig>after.</p>")
        << QStringLiteral("Before after.");
    QTest::newRow("table-wrap with cells and footer")
        << QByteArray("<p>See Table 1.</p><table-wrap><object-id>10.1371/x.t001</object-id>"
                      "<label>Table 1</label><caption><title>Sizes.</title></caption><table><tr>"
                      "<th>Year</th><th>n</th></tr><tr><td>1989</td><td>12</td></tr></table>"
                      "<table-wrap-foot><fn><p>mm: millimetres</p></fn></table-wrap-foot>"
                      "</table-wrap><p>Done.</p>")
        << QStringLiteral("See Table 1.\n\nDone.");
    // The spaces on both sides of the removed inline formula fold into one, and the display
    // formula leaves only the normal paragraph break.
    QTest::newRow("formulas")
        << QByteArray("<p>where <inline-formula><mml:math><mml:mi>x</mml:mi></mml:math>"
                      "</inline-formula> is the mass and</p><disp-formula id=\"e1\"><alternatives>"
                      "<graphic/><tex-math>E=mc^2</tex-math></alternatives><label>(1)</label>"
                      "</disp-formula><p>holds.</p>")
        << QStringLiteral("where is the mass and\n\nholds.");
    QTest::newRow("list items and their labels")
        << QByteArray("<p>Steps:</p><list list-type=\"order\"><list-item><label>1.</label><p>Cut"
                      "</p></list-item><list-item><p>Stain</p></list-item></list>")
        << QStringLiteral("Steps:\n\nCut\n\nStain");
    // The number in the label is dropped while the title stays, and the nested section continues
    // as further paragraphs.
    QTest::newRow("nested sections, numbered")
        << QByteArray("<sec><label>2.1</label><title>Sites</title><p>Twelve.</p><sec><title>"
                      "Soil</title><p>Clay.</p></sec></sec>")
        << QStringLiteral("Sites\n\nTwelve.\n\nSoil\n\nClay.");
    QTest::newRow("supplementary material")
        << QByteArray("<title>Supporting information</title><supplementary-material "
                      "id=\"s001\"><label>S1 Appendix</label><caption><title>Permits."
                      "</title><p>(PDF)</p></caption></supplementary-material>")
        << QStringLiteral("Supporting information");
    QTest::newRow("white space folded, elements never glued")
        << QByteArray("<p>Reefs\n\t recover <italic>very</italic> slowly.</p><p>A\u00a0second."
                      "</p><p>Third</p>")
        << QStringLiteral("Reefs recover very slowly.\n\nA second.\n\nThird");
    QTest::newRow("boxed text and quotes, references left out")
        << QByteArray("<boxed-text><p>Box one.</p></boxed-text><disp-quote><p>Quoted.</p>"
                      "</disp-quote><ref-list><ref><mixed-citation>Smith J.</mixed-citation></ref>"
                      "</ref-list>")
        << QStringLiteral("Box one.\n\nQuoted.");
}

// What a reader reads, paragraph by paragraph; identifiers, captions, cells
// and formulas nowhere.
void ManuscriptSectionsTest::prose_leaves_out_what_is_not_read()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, prose);
    // The fragments use the xlink and mml prefixes without declaring them, so the wrapper has to
    // do it for the document to be namespace-correct.
    const ManuscriptSections::SectionMap sections = ManuscriptSections::parse(
        "<article xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "xmlns:mml=\"http://www.w3.org/1998/Math/MathML\"><body><sec><title>Results</title>" +
        content + "</sec></body></article>");
    QCOMPARE(keys(sections), QStringList{"Results"});
    // Comparing the entire text means that any leaked label, cell or identifier fails the row, as
    // does a lost word or break.
    QCOMPARE(sections.at(QStringLiteral("Results")), QStringLiteral("Results\n\n") + prose);
}

// No identifier of a figure, table or supplement, and no table cell, reaches
// the prose of the real manuscripts; every paragraph keeps its words.
void ManuscriptSectionsTest::real_manuscripts_give_prose()
{
    const QDir folder(sharedDir() + QStringLiteral("/realdata/manuscripts"));
    const QStringList files = folder.entryList({QStringLiteral("*.xml")}, QDir::Files);
    if (files.isEmpty()) {
        QSKIP("the shared real data is not beside the project");
    }
    // Matches identifiers that end in a dot, one of g, t or s, and three digits, such as
    // 10.1371/journal.pone.0185809.g002.
    const QRegularExpression identifier(QStringLiteral("10\\.1371/\\S+\\.[gts]\\d{3}"));
    int words = 0;
    for (const QString &name : files) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        for (const auto &entry : ManuscriptSections::parse(file.readAll())) {
            QVERIFY2(!identifier.match(entry.second).hasMatch(),
                     qPrintable(name + QLatin1Char(' ') + entry.first));
            // Paragraphs are parted by exactly two newlines, so three in a row would mean an empty
            // paragraph or a stray break.
            QVERIFY2(!entry.second.contains(QStringLiteral("\n\n\n")), qPrintable(name));
            // This is a rough count: it splits at spaces only, so the words on either side of a
            // paragraph break count as one.
            words += entry.second.split(QLatin1Char(' ')).size();
        }
    }
    // The checks above would also pass on empty text; this floor catches a rule that throws away
    // too much prose.
    QVERIFY(words > 50000);
}

// An article's abstract or body, whole, by the same rules.
void ManuscriptSectionsTest::prose_of_a_whole_element()
{
    const QByteArray xml = "<article><front><abstract><p>Reefs recover.</p><sec><title>Author "
                           "summary</title><p>Slowly.</p></sec></abstract></front><body><p>Body "
                           "text<fig><label>Fig 1</label></fig>.</p></body></article>";
    // Paragraphs outside any section are kept here, unlike in the section map, and the nested
    // section's title becomes a paragraph.
    QCOMPARE(ArticleProse::of_first(xml, QStringLiteral("abstract")),
             std::optional<QString>(QStringLiteral("Reefs recover.\n\nAuthor summary\n\nSlowly.")));
    // No space is left before the full stop where the figure was, although a figure between two
    // words does leave one.
    QCOMPARE(ArticleProse::of_first(xml, QStringLiteral("body")),
             std::optional<QString>(QStringLiteral("Body text.")));
    // A valid document that lacks the element gives an empty string, not an empty optional.
    QCOMPARE(ArticleProse::of_first(xml, QStringLiteral("back")),
             std::optional<QString>(QString()));
    // The element is missing here too, so what makes the optional empty is the failed parse.
    // Callers can therefore tell a broken document from an absent element.
    QVERIFY(!ArticleProse::of_first("<article><body><p>", QStringLiteral("back")));
}

// Generates a main() with a QCoreApplication, so the tests need no display. The moc output is
// included after it because the Q_OBJECT class is defined in a source file and moc's code needs
// the full class.
QTEST_GUILESS_MAIN(ManuscriptSectionsTest)
#include "ManuscriptSections_test.moc"
