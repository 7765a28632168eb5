// SPDX-License-Identifier: GPL-3.0-or-later
#include "CsvTable.h"

namespace {

// Writes and reads comma-separated records. record() quotes a field when this check finds a
// character that would otherwise split it, and parse() undoes the quoting with a byte-by-byte
// state machine. spreadsheetText() stands apart: record() does not apply it, so a caller passes
// the fields through it first where that is wanted.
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
            // The field a"b is written as "a""b".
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
    std::vector<QStringList> records;
    QStringList fields;
    // Fields are gathered as bytes and decoded whole: the separators are ASCII, which never occurs
    // inside a longer UTF-8 sequence, so no character is cut in half.
    QByteArray field;
    bool quoted = false;
    bool inRecord = false;
    const auto endField = [&] {
        fields << QString::fromUtf8(field);
        field.clear();
    };
    for (int i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        // Any byte opens a record, so "a," at the end of the input still gives two fields, while a
        // final line end adds no empty record.
        inRecord = true;
        if (quoted) {
            if (c != '"') {
                field += c;
            } else if (i + 1 < bytes.size() && bytes[i + 1] == '"') {
                field += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            endField();
        } else if (c == '\n' || (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) {
            // Steps over the LF of a CR LF pair; a CR on its own is kept as part of the field.
            i += c == '\r' ? 1 : 0;
            endField();
            records.push_back(fields);
            fields.clear();
            inRecord = false;
        } else {
            field += c;
        }
    }
    if (inRecord && !completeOnly) {
        endField();
        records.push_back(fields);
    }
    return records;
}

QString CsvTable::spreadsheetText(const QString &text)
{
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    // The empty check comes first because front() needs a character. A negative number is marked
    // too: -5 becomes '-5.
    return !text.isEmpty() && formulaStarts.contains(text.front()) ? QLatin1Char('\'') + text
                                                                   : text;
}
