// SPDX-License-Identifier: GPL-3.0-or-later
#include "ArticleFields.h"

// Holds the table of fields on offer and derives from it which fields are free text and which are
// asked for by default. The group a field stands in matters beyond its display: free_text() tells
// grouping fields from the rest by the group's title. The default choice is gathered from the
// ticks and goes through request_keys(), as a user's choice can.
const std::vector<ArticleFields::Group> &ArticleFields::groups()
{
    static const std::vector<Group> table = {
        {QStringLiteral("Collected Fields (Main)"),
         {{QStringLiteral("Title"), QStringLiteral("title"), true},
          {QStringLiteral("Author"), QStringLiteral("author"), false},
          {QStringLiteral("Abstract"), QStringLiteral("abstract"), true},
          {QStringLiteral("Introduction"), QStringLiteral("introduction"), false},
          {QStringLiteral("Materials && Methods"), QStringLiteral("materials_and_methods"), false},
          {QStringLiteral("Results && Discussion"), QStringLiteral("results_and_discussion"),
           false},
          {QStringLiteral("Conclusions"), QStringLiteral("conclusions"), false},
          {QStringLiteral("Supporting Information"), QStringLiteral("supporting_information"),
           false}}},
        // What a researcher groups articles by: a cross-table's categories.
        {QLatin1String(kGroupingFields),
         {{QStringLiteral("Publication Date"), QStringLiteral("publication_date"), false},
          {QStringLiteral("Journal"), QStringLiteral("journal"), false},
          {QStringLiteral("Article Type"), QStringLiteral("article_type"), false},
          {QStringLiteral("Subject Areas"), QStringLiteral("subject"), false}}},
        {QStringLiteral("Collected Fields (Other)"),
         {{QStringLiteral("Author Affiliations"), QStringLiteral("author_affiliate"), false},
          {QStringLiteral("Figure && Table Captions"), QStringLiteral("figure_table_caption"),
           false},
          {QStringLiteral("Competing Interest Statement"), QStringLiteral("competing_interest"),
           false},
          {QStringLiteral("Financial Disclosure Statement"), QStringLiteral("financial_disclosure"),
           false},
          {QStringLiteral("References"), QStringLiteral("reference"), false}}},
        {QStringLiteral("Collected Fields (Extras)"),
         {{QStringLiteral("Body"), QStringLiteral("body"), false},
          {QStringLiteral("All Fields (Combined)"), QStringLiteral("everything"), false},
          {QStringLiteral("All Fields (Auto Generated)"), QLatin1String(kSections), false},
          {QStringLiteral("PDF File"), QLatin1String(kPdf), false}}},
    };
    return table;
}

bool ArticleFields::free_text(const QString &key)
{
    // These keys stand in no group, so the search below would give false for them, though they
    // belong to the article itself.
    if (key == QLatin1String("id") || key == QLatin1String("abstract_primary_display") ||
        key == QLatin1String("title_display")) {
        return true;
    }
    for (const Group &group : groups()) {
        for (const Field &field : group.fields) {
            if (field.key == key) {
                // The group decides, not the field: "abstract" gives true and "journal" false. A
                // field moved into or out of the grouping group changes its answer here, and
                // "auto" and "pdf" count as free text by their place in the table.
                return group.title != QLatin1String(kGroupingFields);
            }
        }
    }
    return false;
}

QStringList ArticleFields::request_keys(const QStringList &chosen)
{
    // Order and repeats are kept: "abstract", "body" becomes "abstract",
    // "abstract_primary_display", "body". A list that already names the added key gets it twice.
    QStringList keys;
    for (const QString &key : chosen) {
        keys.append(key);
        if (key == QLatin1String("abstract")) {
            keys.append(QStringLiteral("abstract_primary_display"));
        }
    }
    return keys;
}

QStringList ArticleFields::default_request_keys()
{
    QStringList chosen;
    for (const Group &group : groups()) {
        for (const Field &field : group.fields) {
            // With the ticks above this gathers "title" and "abstract", so the run's list is these
            // two and "abstract_primary_display".
            if (field.ticked) {
                chosen.append(field.key);
            }
        }
    }
    return request_keys(chosen);
}
