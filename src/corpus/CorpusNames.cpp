// SPDX-License-Identifier: GPL-3.0-or-later
#include "CorpusNames.h"

#include "WordCharacters.h"

#include <QByteArray>
#include <QVector>

namespace corpus {

// Makes service text fit for file names and for request values. Names are cleaned by whole code
// points, so a character outside the 16-bit range becomes one "_", not two.
QString clean_name(const QString &dirty)
{
    QString cleaned;
    cleaned.reserve(dirty.size() + 1);
    const QVector<uint> codePoints = dirty.toUcs4();
    for (const uint codePoint : codePoints) {
        if (isWordCharacter(codePoint)) {
            cleaned += QString::fromUcs4(&codePoint, 1);
        } else {
            cleaned += QLatin1Char('_');
        }
    }
    // Looks at the original first character: "2nd run" becomes "_2nd_run".
    if (!codePoints.isEmpty() &&
        QChar::category(codePoints.front()) == QChar::Number_DecimalDigit) {
        cleaned.prepend(QLatin1Char('_'));
    }
    return cleaned;
}

QString percent_encode(const QString &text)
{
    // "/" is exempted from encoding: "a b/c" gives "a%20b/c".
    return QString::fromLatin1(text.toUtf8().toPercentEncoding("/", QByteArray(), '%'));
}

} // namespace corpus
