// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlainName.h"

#include <QRegularExpression>

// Judges names by their text alone, without looking at the disk.
bool PlainName::entry(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(0));
}

bool PlainName::word(const QString &name)
{
    // Without the Unicode option \w would match only ASCII letters, digits and the underscore. The
    // pattern is built once.
    static const QRegularExpression words(QStringLiteral("^\\w+$"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    return words.match(name).hasMatch();
}
