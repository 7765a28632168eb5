// SPDX-License-Identifier: GPL-3.0-or-later
#include "ManuscriptSections.h"
#include "PlosSearch.h"

#include <QtTest>

#include <stdexcept>

namespace {

// Checks how a manuscript's XML becomes an ordered map from cleaned section titles to section
// texts, and the map type itself. Bytes go into parse(), and the result is compared through
// keys(), which lists the names in stored order, and through at() for the texts. Short documents
// written here fix the rules for titles, nesting and entities. Real manuscripts below
// APP_SHARED_DIR are then checked against their index, and very large inputs test depth, width and
// the bound on named sections.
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
    return QStringLiteral(APP_SHARED_DIR);
}

} // namespace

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
};

void ManuscriptSectionsTest::ordered_dict_keeps_first_place()
{
    DefaultOrderedDict<QString, QString> map;
    map.assign(QStringLiteral("b"), QStringLiteral("1"));
    map.assign(QStringLiteral("a"), QStringLiteral("2"));
    map.assign(QStringLiteral("b"), QStringLiteral("3"));
    // Assigning to a key again changes its value and not its place, so b stays ahead of a.
    QCOMPARE(keys(map), (QStringList{"b", "a"}));
    QCOMPARE(map.at(QStringLiteral("b")), QStringLiteral("3"));
    QVERIFY(map.contains(QStringLiteral("a")));
    QVERIFY(!map.contains(QStringLiteral("c")));
}

void ManuscriptSectionsTest::ordered_dict_defaults()
{
    DefaultOrderedDict<QString, int> withFactory([] { return 7; });
    withFactory.assign(QStringLiteral("x"), 1);
    // Reading an absent key with [] calls the factory and stores the result at the end, so a mere
    // lookup grows the map from one entry to two.
    QCOMPARE(withFactory[QStringLiteral("y")], 7);
    QCOMPARE(withFactory.size(), size_t(2));
    QCOMPARE(withFactory.begin()[1].first, QStringLiteral("y"));

    DefaultOrderedDict<QString, int> plain;
    // Without a factory [] has no default to insert and throws, just as at() does.
    QVERIFY_EXCEPTION_THROWN(plain[QStringLiteral("missing")], std::out_of_range);
    QVERIFY_EXCEPTION_THROWN(plain.at(QStringLiteral("missing")), std::out_of_range);

    try {
        // An empty std::function is not the same as passing no factory: it is refused at
        // construction, before a lookup could try to call it.
        DefaultOrderedDict<QString, int> refused{std::function<int()>()};
        QFAIL("a factory that cannot be called must be refused");
    } catch (const std::invalid_argument &e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("first argument must be callable"));
    }
}

void ManuscriptSectionsTest::outermost_sections_hold_their_sub_sections()
{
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
    // Sections in front and back do not count, while one inside boxed-text in the body does. In
    // names a space or a full stop becomes an underscore and a leading digit gets one in front, so
    // "1. Summary" turns into _1__Summary.
    QCOMPARE(keys(sections), (QStringList{"Introduction", "Materials_and_Methods", "_1__Summary"}));
    QCOMPARE(sections.at(QStringLiteral("Introduction")),
             QStringLiteral("Introduction\nIntro & more."));
    // Titles inside a section are part of its text, CDATA counts as text and comments do not.
    // White space between elements is kept, but the line break after a title is not doubled where
    // the source already has one.
    QCOMPARE(
        sections.at(QStringLiteral("Materials_and_Methods")),
        QStringLiteral("Materials and Methods\n  Sampling\nTwelve sites.\n  Analysis\nx < y\n"));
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
    // An empty title and a missing one share the empty name, so four sections give two entries.
    QCOMPARE(keys(sections), (QStringList{"Remarks", ""}));
    // The later section with the same title replaces the text of the earlier one but keeps its
    // first place in the order.
    QCOMPARE(sections.at(QStringLiteral("Remarks")), QStringLiteral("Remarks\nlate\nInner"));
    QCOMPARE(sections.at(QString()), QStringLiteral("no title element"));

    // An entity that only an external DTD would declare is left out.
    const QByteArray withEntity =
        "<!DOCTYPE article SYSTEM \"http://example.invalid/x.dtd\">"
        "<article><body><sec><title>A&nbsp;B</title><p>x&ndash;y</p></sec></body></article>";
    const ManuscriptSections::SectionMap entity = ManuscriptSections::parse(withEntity);
    // The unknown entity leaves nothing behind, not even a space, so the name is AB and not A_B.
    QCOMPARE(keys(entity), QStringList{"AB"});
    QCOMPARE(entity.at(QStringLiteral("AB")), QStringLiteral("AB\nxy"));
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
    // There is no DOCTYPE here, and XML then treats an undeclared entity as an error, so the whole
    // document gives nothing.
    QTest::newRow("undefined entity")
        << QByteArray("<article><body><sec><title>A&nbsp;B</title></sec></body></article>");
}

void ManuscriptSectionsTest::documents_without_sections_give_none()
{
    QFETCH(QByteArray, xml);
    // parse() gives the same empty map for a document that is not XML and for one that has no
    // sections; read() tells the two apart.
    QVERIFY(ManuscriptSections::parse(xml).empty());
}

void ManuscriptSectionsTest::real_manuscripts_split_into_outermost_sections()
{
    QFile index(sharedDir() + QStringLiteral("/realdata/manuscripts/INDEX.tsv"));
    if (!index.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QSKIP("the shared real data is not beside the project");
    }
    const QStringList header =
        QString::fromUtf8(index.readLine()).trimmed().split(QLatin1Char('\t'));
    // Columns are found by their header names, so the index may gain or reorder columns.
    const int fileColumn = header.indexOf(QStringLiteral("file"));
    const int titlesColumn = header.indexOf(QStringLiteral("outermost_body_sec_titles"));
    QVERIFY(fileColumn >= 0 && titlesColumn >= 0);
    int checked = 0;
    while (!index.atEnd()) {
        // Removes just the line end. Trimming would also take trailing tabs and with them empty
        // last columns.
        const QStringList row =
            QString::fromUtf8(index.readLine()).chopped(1).split(QLatin1Char('\t'));
        QFile manuscript(sharedDir() + QStringLiteral("/realdata/manuscripts/") + row[fileColumn]);
        QVERIFY(manuscript.open(QIODevice::ReadOnly));
        const ManuscriptSections::SectionMap sections =
            ManuscriptSections::parse(manuscript.readAll());

        QStringList expected;
        if (row[titlesColumn] != QLatin1String("<no sec in body>")) {
            for (QString title : row[titlesColumn].split(QStringLiteral(" | "))) {
                // An empty title is marked in the index and stays empty; the others go through the
                // same cleaning as the names in the map.
                title =
                    title == QLatin1String("<empty>") ? QString() : PlosSearch::clean_name(title);
                // Titles that are equal after cleaning share one entry at the place of the first,
                // so the expected list holds them once.
                if (!expected.contains(title)) {
                    expected << title;
                }
            }
        }
        QCOMPARE(keys(sections), expected);
        for (const auto &entry : sections) {
            // A named section has at least its own title as text, so a blank one would be an
            // error. An untitled section may be blank.
            QVERIFY2(!entry.second.trimmed().isEmpty() || entry.first.isEmpty(),
                     qPrintable(row[fileColumn]));
        }
        ++checked;
    }
    // Guards against an index that is cut short, with which the loop would pass after checking too
    // little.
    QCOMPARE(checked, 15);
}

// Nesting as deep as the input goes, and tens of thousands of sections, in
// one pass: no stack that grows with the depth, no walk per section.
void ManuscriptSectionsTest::deep_and_wide_documents()
{
    // A parser that called itself once for each level would be likely to exhaust the stack at this
    // depth.
    constexpr int depth = 100000;
    const QByteArray deep = "<article><body><sec><title>Top</title>" +
                            QByteArray("<sec>").repeated(depth) + "x" +
                            QByteArray("</sec>").repeated(depth) + "</sec></body></article>";
    const ManuscriptSections::SectionMap nested = ManuscriptSections::parse(deep);
    QCOMPARE(keys(nested), QStringList{"Top"});
    // Sections without a title add no line breaks, so 100,000 levels leave just the title and the
    // one letter.
    QCOMPARE(nested.at(QStringLiteral("Top")), QStringLiteral("Top\nx"));

    // An outer section without a title of its own is named by the first title inside it.
    QByteArrayList parts{"<article><body><sec>"};
    for (int i = 0; i < 40000; ++i) {
        // The numbers 0 to 39999 have 188,890 digits, and with 40,000 letters S that makes the
        // 228,890 title characters in the size check below.
        parts << "<sec><title>S" + QByteArray::number(i) + "</title>t</sec>";
    }
    parts << "</sec><sec><title>Last</title></sec></body></article>";
    const QByteArray wide = parts.join();
    const ManuscriptSections::SectionMap siblings = ManuscriptSections::parse(wide);
    QCOMPARE(keys(siblings), (QStringList{"S0", "Last"}));

    // Outermost sections past the bound join the untitled text instead of
    // making a folder each (80,000 titles made 80,000 folders).
    QByteArrayList many{"<article><body>"};
    for (int i = 0; i < 1000; ++i) {
        many << "<sec><title>T" + QByteArray::number(i) + "</title>x</sec>";
    }
    many << "</body></article>";
    const ManuscriptSections::SectionMap bounded = ManuscriptSections::parse(many.join());
    // The extra entry is the untitled one that takes the overflow. Its text starts with T200, so
    // T0 to T199 have kept their own names.
    QCOMPARE(bounded.size(), ManuscriptSections::kMostSections + 1);
    QVERIFY(bounded.at(QString()).startsWith(QStringLiteral("T200\nx\nT201\nx")));
    QVERIFY(bounded.at(QString()).endsWith(QStringLiteral("T999\nx")));
    // The titles and texts, each on a line of its own: a break after every
    // title and between the sections.
    QCOMPARE(siblings.at(QStringLiteral("S0")).size(), 228890 + 40000 + 2 * 40000 - 1);

    // Only a document that does not parse gives nothing at all.
    QVERIFY(!ManuscriptSections::read("<article><body><sec>"));
    // A document that parses but has no sections yields an empty map and not an empty optional, so
    // callers can tell it from damaged XML.
    QVERIFY(ManuscriptSections::read("<article/>").has_value());
}

QTEST_GUILESS_MAIN(ManuscriptSectionsTest)
#include "ManuscriptSections_test.moc"
