// SPDX-License-Identifier: GPL-3.0-or-later
#include "DurationText.h"

#include "NumberText.h"

#include <algorithm>

// Words a span in its largest fitting unit and at most one smaller one, rounding down: 3725 s
// gives "1 h 2 min", the last 5 s dropped. A negative span counts as 0 s.
QString DurationText::of(std::chrono::seconds span)
{
    const long long total = std::max<long long>(0, span.count());
    const long long hours = total / 3600;
    const long long minutes = total % 3600 / 60;
    const long long seconds = total % 60;
    // 47 h 59 min is still given in hours; 48 h is the first to read as days, "2 days", so the
    // plural always fits.
    if (hours >= 48) {
        return QStringLiteral("%1 days").arg(NumberText::grouped(total / 86400));
    }
    if (hours > 0) {
        return QStringLiteral("%1 h %2 min").arg(hours).arg(minutes);
    }
    if (minutes > 0) {
        return seconds > 0 ? QStringLiteral("%1 min %2 s").arg(minutes).arg(seconds)
                           : QStringLiteral("%1 min").arg(minutes);
    }
    return QStringLiteral("%1 s").arg(seconds);
}
