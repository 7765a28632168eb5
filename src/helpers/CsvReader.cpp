// SPDX-License-Identifier: GPL-3.0-or-later
#include "CsvReader.h"

#include <QIODevice>

// Splits a byte stream into comma-separated records. peek() refills the buffer when it runs out
// and take() consumes a byte, so next() never sees where a piece ends: a doubled quote or a CR LF
// split between two reads is still recognised.
CsvReader::CsvReader(QIODevice &device, qint64 pieceBytes) : source(device), pieceSize(pieceBytes)
{}

int CsvReader::peek()
{
    if (at >= piece.size()) {
        if (readFailed) {
            return -1;
        }
        piece = source.read(pieceSize);
        at = 0;
        if (piece.isEmpty()) {
            // An empty read means the end or an error, and atEnd() tells which.
            readFailed = !source.atEnd();
            return -1;
        }
    }
    // The unsigned cast keeps bytes above 127 from turning negative and passing for the end mark.
    return static_cast<unsigned char>(piece[at]);
}

int CsvReader::take()
{
    const int c = peek();
    if (c >= 0) {
        ++at;
    }
    return c;
}

std::optional<QStringList> CsvReader::next()
{
    QStringList fields;
    QByteArray field;
    bool quoted = false;
    bool any = false;
    const auto endField = [&] {
        // Decoding waits for the whole field, so a multi-byte character split between pieces stays
        // intact.
        fields << QString::fromUtf8(field);
        field.clear();
    };
    for (int c = take(); c >= 0; c = take()) {
        any = true;
        if (quoted) {
            if (c != '"') {
                field += static_cast<char>(c);
            } else if (peek() == '"') {
                field += '"';
                take();
            } else {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            endField();
        } else if (c == '\n' || (c == '\r' && peek() == '\n')) {
            if (c == '\r') {
                take();
            }
            endField();
            lastComplete = true;
            return fields;
        } else {
            field += static_cast<char>(c);
        }
    }
    // Input that ends with a line end yields no extra record, while an empty line yields one empty
    // field.
    if (!any) {
        return std::nullopt;
    }
    endField();
    lastComplete = false;
    return fields;
}
