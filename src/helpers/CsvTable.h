// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// Comma-separated tables as RFC 4180 has them, in UTF-8: records end with
// CR LF, and a field holding a comma, a double quote, CR or LF is quoted,
// its double quotes doubled. Spreadsheets, pandas and R read them as they are.
class CsvTable
{
public:
    // One record, CR LF included.
    static QByteArray record(const QStringList &fields);

    // A text as a spreadsheet should show it, not run it: one that begins
    // like a formula (=, +, -, @, a tab or CR) gets a leading apostrophe,
    // which spreadsheets take as "text follows" and do not show. Other
    // readers (pandas, R) see the apostrophe: for a table meant for them,
    // write the text as it is.
    static QString spreadsheetText(const QString &text);

    // The records of a table; a record may end with CR LF or LF alone. A last
    // record that the file does not complete (no line end: a writer stopped
    // mid-record) is left out when `completeOnly` is set.
    static std::vector<QStringList> parse(const QByteArray &bytes, bool completeOnly = false);
};
