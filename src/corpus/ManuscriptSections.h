// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DefaultOrderedDict.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Cuts an article manuscript (JATS/NLM XML) into its outermost sections.
class ManuscriptSections
{
public:
    using SectionMap = DefaultOrderedDict<QString, QString>;
    // No manuscript makes more sections (folders) than this: the text of a
    // later section with a title not met before joins the untitled text.
    static constexpr size_t kMostSections = 200;

    // Cleaned section title -> the section's prose (ArticleProse: headings
    // and paragraphs, without figures, tables, formulas or identifiers), for
    // every `sec` of the first `body` that lies in no other `sec`: so exactly
    // the outermost sections, each with the prose of its sub-sections. A
    // section's title is the first `title` element inside it. Sections of
    // one title share its first place, their texts in document order,
    // separated by an empty line. A section without a title element files
    // under the empty title. A document without a body gives no sections; one
    // that does not parse gives nothing at all.
    //
    // One pass over the document in time and memory linear in its size,
    // however deep its elements nest.
    static std::optional<SectionMap> read(const QByteArray &xml);
    // The same, with no sections for a document that does not parse.
    static SectionMap parse(const QByteArray &xml);
};
