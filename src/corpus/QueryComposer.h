// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <vector>

// The query of the collection tab's rows, in the search service's syntax.
class QueryComposer
{
public:
    // A field a row can search: what the row shows and the service's key.
    struct SearchField
    {
        QString label;
        QString key;
    };

    // One row: its logic word ("AND", "OR", "NOT"), field key and words.
    struct Row
    {
        QString logic;
        QString field_key;
        QString text;
    };

    // The fields a row offers, the common ones first.
    static const std::vector<SearchField> &search_fields();
    // How many of search_fields() are the common ones.
    static constexpr int kCommonFields = 6;

    // Each row with words becomes (KEY:"WORDS"), the words trimmed; the first
    // of them stands alone, each later one joins with its logic word. Blank
    // rows add nothing, above the first term too (no query begins " OR").
    static QString compose(const std::vector<Row> &rows);

    // Rows as text to keep between launches (JSON), and back; a text that
    // is no such list gives no rows.
    static QString rows_text(const std::vector<Row> &rows);
    static std::vector<Row> rows_from_text(const QString &text);
};
