// SPDX-License-Identifier: GPL-3.0-or-later
#include "OptionTable.h"

namespace cli {

// Parses into a local first, so `into` keeps its old value on a refusal: with a minimum of 1, both
// "0" and "2x" are refused.
std::optional<QString> wholeNumberInto(int &into, const QString &text, int minimum,
                                       const char *option)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < minimum) {
        return QStringLiteral("%1 takes a whole number of %2 or more")
            .arg(QLatin1String(option))
            .arg(minimum);
    }
    into = value;
    return std::nullopt;
}

} // namespace cli
