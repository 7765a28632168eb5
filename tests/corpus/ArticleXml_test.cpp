// SPDX-License-Identifier: GPL-3.0-or-later
#include "ArticleProse.h"
#include "ArticleXml.h"

#include <QtTest>

// Checks how article XML is read into fields, and what is refused. A small article made up for the
// test has its fields compared one by one, real article files are held to general rules, and
// faulty inputs must give no fields. The plain reading call only gives fields or nothing; the
// checked one also gives the problem in words. The body is compared with what ArticleProse makes
// of the same bytes, so the two must stay in step.
class ArticleXmlTest : public QObject
{
    Q_OBJECT

private slots:
    void fields_of_a_small_article();
    void real_article_files_give_their_fields();
    void what_is_no_article_gives_nothing();
};

namespace {

// Most fields have a rival beside them that must not be taken: a publisher's id before the DOI, an
// editor among the authors, a short abstract before the real one, a collection date before the
// full one. The text starts right after the bracket because an XML declaration may have nothing
// before it. The DOCTYPE names an outside DTD but declares no entities, so it is accepted.
const QByteArray kArticle = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE article PUBLIC "-//NLM//DTD JATS//EN" "http://example.org/none.dtd">
<article article-type="research-article"><front>
<journal-meta><journal-title-group><journal-title>PLOS ONE</journal-title></journal-title-group></journal-meta>
<article-meta><article-id pub-id-type="publisher-id">X-1</article-id>
<contrib-group><contrib contrib-type="author"><name><surname>Ng</surname><given-names>Ada</given-names></name><xref>1</xref></contrib>
<contrib contrib-type="editor"><name><surname>Ed</surname></name></contrib>
<contrib contrib-type="author"><collab>The Reef Group</collab></contrib></contrib-group>
<article-id pub-id-type="doi">10.1371/journal.pone.0000001</article-id>
<article-categories>
<subj-group subj-group-type="heading"><subject>Research Article</subject></subj-group>
<subj-group subj-group-type="Discipline-v3"><subject>Biology and life sciences</subject>
<subj-group><subject>Ecology</subject><subj-group><subject>Coral reefs</subject></subj-group></subj-group>
<subj-group><subject>Zoology</subject></subj-group></subj-group>
<subj-group subj-group-type="Discipline"><subject>Biology</subject><subject>Ecology</subject></subj-group>
</article-categories>
<title-group><article-title>Corals <italic>in</italic> warm seas</article-title></title-group>
<pub-date pub-type="collection"><year>2019</year></pub-date>
<pub-date pub-type="epub"><day>5</day><month>3</month><year>2019</year></pub-date>
<abstract abstract-type="toc"><p>Short.</p></abstract>
<abstract><p>Reefs <xref>1</xref> bleach.</p><p>Second paragraph.</p></abstract>
</article-meta></front>
<body><sec><title>Introduction</title><p>Corals live in reefs.</p>
<fig><caption><p>A figure.</p></caption></fig></sec></body></article>)";

} // namespace

void ArticleXmlTest::fields_of_a_small_article()
{
    const std::optional<ArticleXml::Fields> fields = ArticleXml::read(kArticle);
    QVERIFY(fields);
    QCOMPARE(fields->id, QStringLiteral("10.1371/journal.pone.0000001"));
    QCOMPARE(fields->journal, QStringLiteral("PLOS ONE"));
    // Taken from the subject group marked as heading, not from the root's attribute, which reads
    // "research-article".
    QCOMPARE(fields->article_type, QStringLiteral("Research Article"));
    QCOMPARE(fields->title, QStringLiteral("Corals in warm seas"));
    // The epub date wins over the collection date, which has only a year. Day 5 and month 3 are
    // padded to two digits and the time is midnight UTC.
    QCOMPARE(fields->publication_date, QStringLiteral("2019-03-05T00:00:00Z"));
    // The abstract marked toc is passed over, the text of inner elements stays, and paragraphs are
    // parted by a blank line.
    QCOMPARE(fields->abstract, QStringLiteral("Reefs 1 bleach.\n\nSecond paragraph."));
    QCOMPARE(fields->body, *ArticleProse::of_first(kArticle, QStringLiteral("body")));
    QVERIFY(!fields->body.contains(QStringLiteral("A figure")));
    // Given name before surname, in file order. A group counts as an author under its collab text,
    // and the footnote mark beside a name is left out.
    QCOMPARE(fields->authors, (QStringList{"Ada Ng", "The Reef Group"}));
    // Each subject is listed with the path of those above it, a parent before its children and
    // once only: Ecology and Zoology share one entry for their parent. The two subjects side by
    // side in the last group each start a path of their own.
    QCOMPARE(fields->subjects,
             (QStringList{"/Biology and life sciences", "/Biology and life sciences/Ecology",
                          "/Biology and life sciences/Ecology/Coral reefs",
                          "/Biology and life sciences/Zoology", "/Biology", "/Ecology"}));
}

// Every article file of the shared real data: its DOI is its file's name,
// and it has a title, a journal, a date and a body as its sections do.
void ArticleXmlTest::real_article_files_give_their_fields()
{
    const QDir folder(QStringLiteral(APP_SHARED_DIR) + QStringLiteral("/realdata/manuscripts"));
    const QStringList files = folder.entryList({QStringLiteral("*.xml")}, QDir::Files);
    if (files.isEmpty()) {
        QSKIP("the shared real data is not beside the project");
    }
    for (const QString &name : files) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray xml = file.readAll();
        const std::optional<ArticleXml::Fields> fields = ArticleXml::read(xml);
        QVERIFY2(fields, qPrintable(name));
        // Dropping the four characters of ".xml" leaves the part of the DOI after the slash, so a
        // file named journal.pone.0000001.xml must hold 10.1371/journal.pone.0000001.
        QCOMPARE(fields->id, QStringLiteral("10.1371/") + name.chopped(4));
        QVERIFY2(!fields->title.isEmpty() && !fields->journal.isEmpty(), qPrintable(name));
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT00:00:00Z$"))
                     .match(fields->publication_date)
                     .hasMatch(),
                 qPrintable(name + ": " + fields->publication_date));
        QCOMPARE(fields->body, ArticleProse::of_first(xml, QStringLiteral("body")).value());
        for (const QString &subject : fields->subjects) {
            // A double slash would mean a level without a name.
            QVERIFY2(subject.startsWith('/') && !subject.contains(QStringLiteral("//")),
                     qPrintable(subject));
        }
    }
}

void ArticleXmlTest::what_is_no_article_gives_nothing()
{
    // In turn: a file that breaks off, a wrong root that does have a DOI, an article without a
    // DOI, and plain text.
    for (const QByteArray &xml :
         {QByteArray("<article><front><article-meta>"),
          QByteArray("<book><article-meta>"
                     "<article-id pub-id-type="
                     "\"doi\">10.1/x</article-id>"
                     "</article-meta></book>"),
          QByteArray("<article><front><article-meta></article-meta></front></article>"),
          QByteArray("not xml at all")}) {
        QVERIFY2(!ArticleXml::read(xml), xml.constData());
    }
    // Each refusal says why.
    const QByteArray meta = "<article><front><article-meta><article-id pub-id-type=\"doi\">10.1/x"
                            "</article-id></article-meta></front><body>";
    // The first three rows go on from an opening that has a DOI and leaves the body open, so each
    // must close it. That way the entity, the 600 levels or the unclosed paragraph is what gets
    // them refused.
    const struct
    {
        QByteArray xml;
        const char *problem;
    } refused[] = {
        {"<!DOCTYPE article [<!ENTITY a \"aaaa\">]>" + meta + "&a;</body></article>",
         "declares entities"},
        {meta + QByteArray("<p>").repeated(600) + QByteArray("</p>").repeated(600) +
             "</body></article>",
         "nest deeper than 512"},
        {meta + "<p></body></article>", "not well-formed XML (line 1"},
        {"<book/>", "no article"},
        {"<article><front/></article>", "names no DOI"},
    };
    for (const auto &[xml, problem] : refused) {
        const ArticleXml::Reading reading = ArticleXml::read_checked(xml);
        QVERIFY(!reading.fields);
        // Only a part of the message is looked for, so its other words may change.
        QVERIFY2(reading.problem.contains(QLatin1String(problem)), qPrintable(reading.problem));
    }
    // The same opening, properly closed, has no problem, which shows that the refusals above come
    // from what was added to it.
    QVERIFY(ArticleXml::read_checked(meta + "<p>x</p></body></article>").problem.isEmpty());
}

QTEST_GUILESS_MAIN(ArticleXmlTest)
#include "ArticleXml_test.moc"
