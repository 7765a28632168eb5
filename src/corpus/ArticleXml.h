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
    };

    // One pass over the document; nothing when it does not parse, names no
    // DOI, or is not an article. External entities are never read.
    static std::optional<Fields> read(const QByteArray &xml);
};
