// SPDX-License-Identifier: GPL-3.0-or-later
#include "SearchEstimate.h"

#include <algorithm>
#include <cmath>

SearchEstimate::SearchEstimate(int firstK, int lastK) : first(firstK), last(lastK)
{}

void SearchEstimate::reached(int k, Clock::time_point now)
{
    if (previous) {
        samples.emplace_back(previousK, std::chrono::duration<double>(now - *previous).count());
    } else {
        start = now;
    }
    previous = now;
    previousK = k;
}

std::optional<std::chrono::seconds> SearchEstimate::left() const
{
    if (samples.size() < 3) {
        return std::nullopt;
    }
    // Least squares: seconds = a + b k.
    double sk = 0;
    double st = 0;
    double skk = 0;
    double skt = 0;
    for (const auto &[k, t] : samples) {
        sk += k;
        st += t;
        skk += k * k;
        skt += k * t;
    }
    const double n = static_cast<double>(samples.size());
    const double spread = n * skk - sk * sk;
    const double b = spread > 0 ? (n * skt - sk * st) / spread : 0;
    const double a = (st - b * sk) / n;
    double total = 0;
    for (int k = std::max(previousK, first); k <= last; ++k) {
        total += std::max(0.0, a + b * k);
    }
    return std::chrono::seconds(static_cast<long long>(std::llround(total)));
}

std::chrono::seconds SearchEstimate::elapsed(Clock::time_point now) const
{
    return start ? std::chrono::duration_cast<std::chrono::seconds>(now - *start)
                 : std::chrono::seconds(0);
}

QString SearchEstimate::duration(std::chrono::seconds span)
{
    const long long total = std::max<long long>(0, span.count());
    const long long hours = total / 3600;
    const long long minutes = total % 3600 / 60;
    const long long seconds = total % 60;
    if (hours > 0) {
        return QStringLiteral("%1 h %2 min").arg(hours).arg(minutes);
    }
    if (minutes > 0) {
        return seconds > 0 ? QStringLiteral("%1 min %2 s").arg(minutes).arg(seconds)
                           : QStringLiteral("%1 min").arg(minutes);
    }
    return QStringLiteral("%1 s").arg(seconds);
}
