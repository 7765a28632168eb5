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

    // The records of a table; a record may end with CR LF or LF alone. A last
    // record that the file does not complete (no line end: a writer stopped
    // mid-record) is left out when `completeOnly` is set.
    static std::vector<QStringList> parse(const QByteArray &bytes, bool completeOnly = false);
};
