// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

#include <stdexcept>
#include <vector>

// A source document read once as strict UTF-8, with its line breaks made
// line feeds ("\r\n" and "\r" alike) for the sentence splitter. It maps a
// place in that text back to the file's own text: offsets and lengths count
// Unicode code points of the decoded file, line breaks as they stand in the
// file, a leading byte-order mark not counted (as readers of UTF-8 files such
// as Python's "utf-8-sig" or R's readr see the text).
class DecodedDocument
{
public:
    // Why a file is no usable text: unreadable, binary, not UTF-8, too large.
    struct Unusable : std::runtime_error
    {
        using std::runtime_error::runtime_error;
    };

    struct Place
    {
        qint64 offset;
        qint64 length;
    };

    // Throws Unusable naming the path.
    static DecodedDocument read(const QString &path, qint64 maxBytes);
    // The text of a UTF-8 file, strictly decoded; a byte-order mark stays in
    // the text when `keepByteOrderMark`. Throws Unusable naming the path.
    static QString readUtf8(const QString &path, bool keepByteOrderMark);

    explicit DecodedDocument(const QString &decoded);

    // The text with line feeds only; a leading byte-order mark stays.
    const QString &text() const { return normalized; }
    // The place in the file of text()[begin, end).
    Place place(int begin, int end) const;

private:
    qint64 codePointsBefore(int index) const;

    QString normalized;
    bool byteOrderMark = false;
    std::vector<int> collapsedBreaks; // indexes of line feeds that were "\r\n"
    std::vector<int> lowSurrogates;   // indexes of the second halves of surrogate pairs
};
