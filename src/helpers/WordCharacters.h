// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>

// A word character in the Unicode sense: a letter, a combining mark, a
// decimal digit or connector punctuation (the underscore among them), of any
// script.
inline bool isWordCharacter(uint codePoint)
{
    switch (QChar::category(codePoint)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Punctuation_Connector:
        return true;
    default:
        return false;
    }
}
