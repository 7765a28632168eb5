// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The article fields a collection can ask for, as the collection tab offers
// them, and the rules that turn the chosen ones into the field list of a run.
class ArticleFields
{
public:
    struct Field
    {
        QString label; // as shown, a doubled ampersand for one
        QString key;   // the service's field name; "auto" and "pdf" ask for sections and the PDF
        bool ticked;   // chosen at start-up
    };

    struct Group
    {
        QString title;
        std::vector<Field> fields;
    };

    // The two keys that are no field of the service: the article's sections
    // (one file per section, below the corpus's folder of this name) and its
    // PDF (into the folder of this name).
    static constexpr char kSections[] = "auto";
    static constexpr char kPdf[] = "pdf";

    // The group of the fields articles are grouped by (dates, journals, ...).
    static constexpr char kGroupingFields[] = "Collected Fields (For Grouping)";

    // The four groups in the order they are shown.
    static const std::vector<Group> &groups();
    // True for a field whose values are each article's own text (title,
    // abstract, body, ...), never a grouping of articles; false for dates,
    // journals, types, subjects and fields this table does not know.
    static bool free_text(const QString &key);

    // The field list of a run for the chosen keys, in the given order: an
    // abstract also asks for "abstract_primary_display" right after it.
    static QStringList request_keys(const QStringList &chosen);
    // The field list of a run with the start-up choice.
    static QStringList default_request_keys();
};
