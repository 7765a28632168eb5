// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The fields of an article file (JATS/NLM XML, one article a file as PLOS's
// bulk corpus holds them) in the form the search service gives them to a
// collection: the DOI, title, abstract and body as prose (ArticleProse), the
// online publication date ("2012-03-20T00:00:00Z"), the journal's title, the
// article type (its heading subject, "Research Article") and the subject
// areas as taxonomy paths ("/Biology and life sciences/Immunology", each
// once, in document order; a flat discipline as "/Biology").
class ArticleXml
{
public:
    struct Fields
    {
        QString id;
        QString title;
        QString abstract; // the main abstract, not a summary of another type
        QString body;
        QString publication_date;
        QString journal;
        QString article_type;
        QStringList subjects;
        QStringList authors; // "Given Surname", or a group's name, in order
    };

    // Deeper nesting than this is no article's: such a file is refused.
    static constexpr int kMostDepth = 512;

    // The fields, or why the document gives none: it does not parse, declares
    // entities of its own (an article needs none, and expanding them is how a
    // small file grows huge), nests deeper than kMostDepth, is not an article
    // or names no DOI. One pass; external entities and DTDs are never read.
    struct Reading
    {
        std::optional<Fields> fields;
        QString problem; // empty when there are fields
    };
    static Reading read_checked(const QByteArray &xml);
    // The fields; nothing when read_checked finds a problem.
    static std::optional<Fields> read(const QByteArray &xml);
};
