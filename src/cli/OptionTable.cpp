// SPDX-License-Identifier: GPL-3.0-or-later
#include "OptionTable.h"

#include "NumberText.h"

namespace cli {

// Checks the number given to an option and stores it only when it is in range; on a wrong value
// into keeps what it held.
std::optional<QString> wholeNumberInto(int &into, const QString &text, int minimum,
                                       const char *option, std::optional<int> maximum)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    // With a maximum, each refusal leaves here, text that is no number included, so the message
    // names both bounds.
    if (maximum && (!ok || value < minimum || value > *maximum)) {
        return QStringLiteral("%1 takes a whole number from %2 to %3")
            .arg(QLatin1String(option), NumberText::grouped(minimum),
                 NumberText::grouped(*maximum));
    }
    if (!ok || value < minimum) {
        return QStringLiteral("%1 takes a whole number of %2 or more")
            .arg(QLatin1String(option))
            .arg(minimum);
    }
    into = value;
    return std::nullopt;
}

} // namespace cli
