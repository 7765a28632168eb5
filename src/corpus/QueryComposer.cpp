// SPDX-License-Identifier: GPL-3.0-or-later
#include "QueryComposer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Turns search rows into one query string, and into JSON text and back. The functions share no
// state beyond a constant table of labels and keys. A row's field key goes into the query as it
// stands, without a lookup in that table.
const std::vector<QueryComposer::SearchField> &QueryComposer::search_fields()
{
    // Built once, on the first call, so the returned reference stays valid for later callers.
    // Order matters: the first kCommonFields entries, "All Fields" to "Subject", are the common
    // ones, so an entry inserted among them pushes "Subject" out.
    static const std::vector<SearchField> fields = {
        {QStringLiteral("All Fields"), QStringLiteral("everything")},
        {QStringLiteral("Title"), QStringLiteral("title")},
        {QStringLiteral("Author"), QStringLiteral("author")},
        {QStringLiteral("Body"), QStringLiteral("body")},
        {QStringLiteral("Abstract"), QStringLiteral("abstract")},
        {QStringLiteral("Subject"), QStringLiteral("subject")},
        {QStringLiteral("Publication Date"), QStringLiteral("publication_date")},
        {QStringLiteral("Accepted Date"), QStringLiteral("accepted_date")},
        {QStringLiteral("DOI (Digital Object Identifier)"), QStringLiteral("id")},
        {QStringLiteral("Article Type"), QStringLiteral("article_type")},
        {QStringLiteral("Author Affiliations"), QStringLiteral("author_affiliate")},
        {QStringLiteral("Competing Interest Statement"), QStringLiteral("competing_interest")},
        {QStringLiteral("Conclusions"), QStringLiteral("conclusions")},
        {QStringLiteral("Editor"), QStringLiteral("editor")},
        {QStringLiteral("eNumber"), QStringLiteral("elocation_id")},
        {QStringLiteral("Figure & Table Captions"), QStringLiteral("figure_table_caption")},
        {QStringLiteral("Financial Disclosure Statement"), QStringLiteral("financial_disclosure")},
        {QStringLiteral("Introduction"), QStringLiteral("introduction")},
        {QStringLiteral("Issue Number"), QStringLiteral("issue")},
        {QStringLiteral("Materials and Methods"), QStringLiteral("materials_and_methods")},
        {QStringLiteral("Received Date"), QStringLiteral("received_date")},
        {QStringLiteral("References"), QStringLiteral("reference")},
        {QStringLiteral("Results & Discussion"), QStringLiteral("results_and_discussion")},
        {QStringLiteral("Supporting Information"), QStringLiteral("supporting_information")},
        {QStringLiteral("Trial Registration"), QStringLiteral("trial_registration")},
        {QStringLiteral("Volume Number"), QStringLiteral("volume")},
    };
    return fields;
}

// Rows AND/title/"ant", OR/body/" ", NOT/author/"Lee" give (title:"ant") NOT (author:"Lee"). Terms
// join in row order, with no grouping around earlier ones.
QString QueryComposer::compose(const std::vector<Row> &rows)
{
    QString query;
    for (const Row &row : rows) {
        const QString text = row.text.trimmed();
        if (text.isEmpty()) {
            continue;
        }
        // The two-argument arg() fills both places in one pass, so a "%1" typed by the user stays
        // as typed.
        const QString term = QStringLiteral("(%1:\"%2\")").arg(row.field_key, text);
        // Tests the query, not the row's index: the first row with words loses its logic word even
        // when blank rows precede it.
        query += query.isEmpty() ? term : QStringLiteral(" %1 %2").arg(row.logic, term);
    }
    return query;
}

QString QueryComposer::rows_text(const std::vector<Row> &rows)
{
    QJsonArray kept;
    for (const Row &row : rows) {
        // Blank rows and outer spaces are kept, unlike in compose. The three names must match
        // those read in rows_from_text.
        kept.append(QJsonObject{{QStringLiteral("logic"), row.logic},
                                {QStringLiteral("field"), row.field_key},
                                {QStringLiteral("text"), row.text}});
    }
    return QString::fromUtf8(QJsonDocument(kept).toJson(QJsonDocument::Compact));
}

std::vector<QueryComposer::Row> QueryComposer::rows_from_text(const QString &text)
{
    std::vector<Row> rows;
    for (const QJsonValue &value : QJsonDocument::fromJson(text.toUtf8()).array()) {
        // An entry that is no object still yields a row, with three empty strings, which compose
        // skips.
        const QJsonObject row = value.toObject();
        rows.push_back({row.value(QStringLiteral("logic")).toString(),
                        row.value(QStringLiteral("field")).toString(),
                        row.value(QStringLiteral("text")).toString()});
    }
    return rows;
}
