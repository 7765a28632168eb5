// SPDX-License-Identifier: GPL-3.0-or-later
#include "ArticleXml.h"

#include "ArticleProse.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <vector>

namespace {

// The date of a pub-date element as the service writes dates.
QString isoDate(int year, int month, int day)
{
    // The year alone decides whether there is a date; without one the field stays empty.
    if (year <= 0) {
        return QString();
    }
    // A month or day of 0, as when the element is absent or its text is no number, becomes 1:
    // 2015, 3, 0 gives "2015-03-01T00:00:00Z".
    return QStringLiteral("%1-%2-%3T00:00:00Z")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(std::max(1, month), 2, 10, QLatin1Char('0'))
        .arg(std::max(1, day), 2, 10, QLatin1Char('0'));
}

// The prose of the element the reader stands at the start of, to its end;
// `deepest` becomes the depth of its deepest element below `at`, its own.
QString proseOf(QXmlStreamReader &reader, int at, int &deepest)
{
    ArticleProse prose;
    // The start tag is already read, so the count begins at 1 and reaches 0 at the element's own
    // end tag. That tag is not passed on, as its start was not either. On a parse error atEnd()
    // ends the loop and the caller finds the error in the reader.
    int depth = 1;
    while (depth > 0 && !reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            ++depth;
            // With `at` 2, a child raises `depth` to 2 and stands at 2 + 2 - 1 = 3 in the
            // document.
            deepest = std::max(deepest, at + depth - 1);
            prose.start_element(reader.qualifiedName().toString().toLower());
        } else if (reader.isEndElement()) {
            if (--depth > 0) {
                prose.end_element(reader.qualifiedName().toString().toLower());
            }
        } else if (reader.isCharacters()) {
            prose.characters(reader.text());
        }
    }
    return prose.text();
}

// The text of a simple element (a year, a subject), blanks folded.
QString textOf(QXmlStreamReader &reader)
{
    return reader.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
}

// An author as the service names one, "Given Surname", or a group's name;
// the reader stands at the start of a contrib element and ends at its end.
QString authorOf(QXmlStreamReader &reader)
{
    QString given;
    QString surname;
    QString collab;
    int depth = 1;
    // textOf reads an element through its end tag, so the three names taken leave `depth` alone;
    // other elements, such as one wrapped around the names, raise it until their end tag comes by.
    // For each part the first text that is not empty wins.
    while (depth > 0 && !reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement()) {
            --depth;
        } else if (reader.isStartElement()) {
            const QStringRef name = reader.name();
            if (name == QLatin1String("given-names") && given.isEmpty()) {
                given = textOf(reader);
            } else if (name == QLatin1String("surname") && surname.isEmpty()) {
                surname = textOf(reader);
            } else if (name == QLatin1String("collab") && collab.isEmpty()) {
                collab = textOf(reader);
            } else {
                ++depth;
            }
        }
    }
    // A given name without a surname is dropped. The result can be empty, which the caller has to
    // check.
    if (surname.isEmpty()) {
        return collab;
    }
    return given.isEmpty() ? surname : given + QLatin1Char(' ') + surname;
}

} // namespace

std::optional<ArticleXml::Fields> ArticleXml::read(const QByteArray &xml)
{
    return read_checked(xml).fields;
}

// Walks the document once, with `depth` as the number of open elements. An element whose content
// is wanted is handed to a helper that reads it through its end tag; the others are just stepped
// into. The fields are returned only after the whole document has passed the checks at the end, so
// a file cut short gives a reason and no fields, even when all of them had been read.
ArticleXml::Reading ArticleXml::read_checked(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    Fields fields;
    int depth = 0;
    int deepest = 0;
    bool article = false;
    bool inMeta = false;
    // The subject path of nested subj-groups of a discipline group: the
    // depth of each open group, and the subjects above it.
    int groupDepth = 0;
    int disciplineDepth = 0; // the depth of the open discipline group; 0: none
    bool heading = false;
    QStringList path;
    std::vector<int> pathAt; // per subject in `path`, the group depth it was met at
    bool abstractTaken = false;
    while (!reader.atEnd()) {
        reader.readNext();
        // A plain DOCTYPE passes. The declarations come before the root element, so a file with
        // its own entities is refused before any of its content is read.
        if (reader.isDTD() && !reader.entityDeclarations().isEmpty()) {
            return {std::nullopt, QStringLiteral("it declares entities of its own")};
        }
        if (reader.isEndElement()) {
            --depth;
            const QStringRef name = reader.name();
            if (name == QLatin1String("article-meta")) {
                inMeta = false;
            } else if (name == QLatin1String("subj-group")) {
                // Drops the subjects met in the group that closes and keeps those of the groups
                // around it, which the next nested group continues from.
                while (!pathAt.empty() && pathAt.back() >= groupDepth) {
                    pathAt.pop_back();
                    path.removeLast();
                }
                if (groupDepth == disciplineDepth) {
                    disciplineDepth = 0;
                }
                // Set by the start of a group and cleared by the end of one, so only subjects that
                // come before a nested group count as the heading.
                heading = false;
                --groupDepth;
            }
            continue;
        }
        if (!reader.isStartElement()) {
            continue;
        }
        // This covers the elements the loop itself meets; those inside a title, abstract or body
        // are measured by proseOf and checked after the loop.
        if (++depth > kMostDepth) {
            return {std::nullopt,
                    QStringLiteral("its elements nest deeper than %1 levels").arg(kMostDepth)};
        }
        const QStringRef name = reader.name();
        if (name == QLatin1String("article")) {
            article = true;
        } else if (name == QLatin1String("article-meta")) {
            // Reference lists hold elements such as article-title too; `inMeta` keeps them from
            // being taken for the article's own.
            inMeta = true;
        } else if (name == QLatin1String("journal-title") && fields.journal.isEmpty()) {
            // Journal titles stand outside article-meta, hence no test of `inMeta`.
            fields.journal = textOf(reader);
            // The helper has consumed the end tag, so the loop will not see it. Each branch that
            // calls one takes back its own level; otherwise `depth` would creep up with every
            // field and a flat file could reach kMostDepth.
            --depth;
        } else if (inMeta && name == QLatin1String("article-id") &&
                   reader.attributes().value(QLatin1String("pub-id-type")) ==
                       QLatin1String("doi")) {
            fields.id = textOf(reader);
            --depth;
        } else if (inMeta && name == QLatin1String("subj-group")) {
            ++groupDepth;
            const QStringRef type = reader.attributes().value(QLatin1String("subj-group-type"));
            heading = type == QLatin1String("heading");
            if (type.startsWith(QLatin1String("Discipline"))) {
                // Nested groups need no type of their own: their subjects count until the group at
                // this depth closes.
                disciplineDepth = groupDepth;
            }
        } else if (inMeta && name == QLatin1String("subject")) {
            const QString subject = textOf(reader);
            --depth;
            if (heading && fields.article_type.isEmpty()) {
                fields.article_type = subject;
            } else if (disciplineDepth > 0 && !subject.isEmpty()) {
                // A subject beside another of its group replaces it.
                while (!pathAt.empty() && pathAt.back() >= groupDepth) {
                    pathAt.pop_back();
                    path.removeLast();
                }
                path << subject;
                pathAt.push_back(groupDepth);
                // Each level is listed as a path of its own. "Biology" in a discipline group gives
                // "/Biology"; "Genetics" in a group nested in it gives "/Biology/Genetics". A path
                // that several branches share is kept once.
                const QString joined = QLatin1Char('/') + path.join(QLatin1Char('/'));
                if (!fields.subjects.contains(joined)) {
                    fields.subjects << joined;
                }
            }
        } else if (inMeta && name == QLatin1String("article-title") && fields.title.isEmpty()) {
            fields.title = proseOf(reader, depth, deepest);
            --depth;
        } else if (inMeta && name == QLatin1String("pub-date") &&
                   reader.attributes().value(QLatin1String("pub-type")) == QLatin1String("epub")) {
            int year = 0;
            int month = 0;
            int day = 0;
            // Ends at the end tag of pub-date, since each part is read through its own end tag by
            // textOf.
            while (reader.readNextStartElement()) {
                const QStringRef part = reader.name();
                const int value = textOf(reader).toInt();
                if (part == QLatin1String("year")) {
                    year = value;
                } else if (part == QLatin1String("month")) {
                    month = value;
                } else if (part == QLatin1String("day")) {
                    day = value;
                }
            }
            fields.publication_date = isoDate(year, month, day);
            --depth;
        } else if (inMeta && name == QLatin1String("abstract") && !abstractTaken) {
            // A summary of another type ("toc", "summary") is no abstract;
            // the first such stands in until the abstract itself comes.
            const bool main = reader.attributes().value(QLatin1String("abstract-type")).isEmpty();
            // Read even when the result is not kept, because this also moves the reader to the end
            // tag that the next line counts.
            const QString prose = proseOf(reader, depth, deepest);
            --depth;
            if (main || fields.abstract.isEmpty()) {
                fields.abstract = prose;
            }
            // After "toc", an abstract without a type, then "summary": the first is kept for now,
            // the second replaces it and sets this, and the third is no longer read here.
            abstractTaken = main;
        } else if (inMeta && name == QLatin1String("contrib") &&
                   reader.attributes().value(QLatin1String("contrib-type")) ==
                       QLatin1String("author")) {
            const QString author = authorOf(reader);
            if (!author.isEmpty()) {
                fields.authors << author;
            }
            --depth; // read to its end
        } else if (name == QLatin1String("body") && fields.body.isEmpty()) {
            // The first body with any prose is the one kept, so the body of a response or
            // sub-article further down does not replace it.
            fields.body = proseOf(reader, depth, deepest);
            --depth;
        }
    }
    // Tested before the parse error, so a file with both faults is reported as nested too deep.
    if (deepest > kMostDepth) {
        return {std::nullopt,
                QStringLiteral("its elements nest deeper than %1 levels").arg(kMostDepth)};
    }
    if (reader.hasError()) {
        return {std::nullopt, QStringLiteral("it is not well-formed XML (line %1: %2)")
                                  .arg(reader.lineNumber())
                                  .arg(reader.errorString())};
    }
    if (!article) {
        return {std::nullopt, QStringLiteral("it is no article")};
    }
    // The DOI is the one field an article must have; the others may be empty in the result.
    if (fields.id.isEmpty()) {
        return {std::nullopt, QStringLiteral("it names no DOI")};
    }
    return {std::move(fields), QString()};
}
