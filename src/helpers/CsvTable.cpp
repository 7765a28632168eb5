// SPDX-License-Identifier: GPL-3.0-or-later
#include "CsvTable.h"

#include "CsvReader.h"

#include <QBuffer>

#include <algorithm>

namespace {

// Converts between lists of fields and comma-separated bytes. record() quotes the fields that
// needsQuotes picks out, and parse() runs a CsvReader over the bytes in memory. spreadsheetText is
// a separate step that record() does not apply, so a caller who wants it calls it on the field
// first.
bool needsQuotes(const QString &field)
{
    for (const QChar c : field) {
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\r') ||
            c == QLatin1Char('\n')) {
            return true;
        }
    }
    return false;
}

} // namespace

QByteArray CsvTable::record(const QStringList &fields)
{
    QByteArray line;
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            line += ',';
        }
        const QString &field = fields[i];
        if (needsQuotes(field)) {
            line += '"';
            // The field a"b,c comes out as "a""b,c".
            line += QString(field).replace(QLatin1Char('"'), QLatin1String("\"\"")).toUtf8();
            line += '"';
        } else {
            line += field.toUtf8();
        }
    }
    line += "\r\n";
    return line;
}

std::vector<QStringList> CsvTable::parse(const QByteArray &bytes, bool completeOnly)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The piece size covers the whole input, with 1 as the least for empty bytes.
    CsvReader reader(buffer, std::max<qint64>(bytes.size(), 1));
    std::vector<QStringList> records;
    while (std::optional<QStringList> record = reader.next()) {
        // Only the last record can be incomplete, so at most one is dropped.
        if (reader.complete() || !completeOnly) {
            records.push_back(std::move(*record));
        }
    }
    return records;
}

QString CsvTable::spreadsheetText(const QString &text)
{
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    // The emptiness test comes first because front() needs a character. =1+2 becomes '=1+2, and a
    // negative number such as -5 gets the apostrophe too.
    return !text.isEmpty() && formulaStarts.contains(text.front()) ? QLatin1Char('\'') + text
                                                                   : text;
}
