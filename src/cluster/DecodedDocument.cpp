// SPDX-License-Identifier: GPL-3.0-or-later
#include "DecodedDocument.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

#include <algorithm>

namespace {

// Turns a file's bytes into text with uniform line breaks and remembers enough to find any stretch
// of it in the file again. read() checks the size, readUtf8() rejects what is not plain UTF-8, and
// the constructor rewrites the breaks while noting where one index of the new text does not equal
// one code point of the file. place() later corrects an index by counting the notes before it.
// Files that cannot be used end in this function, which throws Unusable.
[[noreturn]] void unusable(const QString &message)
{
    throw DecodedDocument::Unusable(message.toStdString());
}

qint64 countBelow(const std::vector<int> &sorted, int index)
{
    // Counts the entries smaller than index, which needs a sorted list; the constructor appends in
    // rising order. For 3 and 8 with index 8 the result is 1.
    return std::lower_bound(sorted.begin(), sorted.end(), index) - sorted.begin();
}

} // namespace

QString DecodedDocument::readUtf8(const QString &path, bool keepByteOrderMark)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        unusable(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    // readAll() can return part of a file when reading fails, so the error state is what tells.
    if (file.error() != QFileDevice::NoError) {
        unusable(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    }
    // A zero byte is valid UTF-8, so the decoder below would let it through.
    if (bytes.contains('\0')) {
        unusable(QStringLiteral("%1 holds binary data, not text").arg(path));
    }
    QTextCodec::ConverterState state(keepByteOrderMark ? QTextCodec::IgnoreHeader
                                                       : QTextCodec::DefaultConversion);
    const QString text =
        QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    // remainingChars catches a character cut off at the end of the file, which is not counted as
    // invalid.
    if (state.invalidChars > 0 || state.remainingChars > 0) {
        unusable(QStringLiteral("%1 is not valid UTF-8 text").arg(path));
    }
    return text;
}

DecodedDocument DecodedDocument::read(const QString &path, qint64 maxBytes)
{
    if (QFileInfo(path).size() > maxBytes) {
        unusable(QStringLiteral("%1 is larger than %2 MiB: split it into smaller files")
                     .arg(path)
                     .arg(static_cast<double>(maxBytes) / (qint64(1) << 20)));
    }
    // The mark is kept so that the constructor can see it and leave it out of the offsets.
    return DecodedDocument(readUtf8(path, true));
}

DecodedDocument::DecodedDocument(const QString &decoded)
{
    byteOrderMark = decoded.startsWith(QChar(0xFEFF));
    normalized.resize(decoded.size());
    QChar *out = normalized.data();
    const int n = decoded.size();
    int j = 0;
    for (int i = 0; i < n; ++i, ++j) {
        const QChar c = decoded[i];
        if (c == QLatin1Char('\r')) {
            if (i + 1 < n && decoded[i + 1] == QLatin1Char('\n')) {
                // j is the index in the new text, while the extra step of i skips the line feed. A
                // lone carriage return needs no note, being one character before and after.
                collapsedBreaks.push_back(j);
                ++i;
            }
            out[j] = QLatin1Char('\n');
            continue;
        }
        if (c.isLowSurrogate() && i > 0 && decoded[i - 1].isHighSurrogate()) {
            lowSurrogates.push_back(j);
        }
        out[j] = c;
    }
    normalized.truncate(j);
}

qint64 DecodedDocument::codePointsBefore(int index) const
{
    // Each collapsed break stood for two characters, each pair for one.
    return index + countBelow(collapsedBreaks, index) - countBelow(lowSurrogates, index) -
           (byteOrderMark && index > 0 ? 1 : 0);
}

DecodedDocument::Place DecodedDocument::place(int begin, int end) const
{
    // The length is a difference of two file offsets, so a "\r\n" inside counts as two: for
    // "a\r\nb", place(0, 2) gives offset 0 and length 3.
    const qint64 offset = codePointsBefore(begin);
    return {offset, codePointsBefore(end) - offset};
}
