// SPDX-License-Identifier: GPL-3.0-or-later
#include "SearchBudget.h"

#include <QDateTime>

#include <algorithm>

using namespace std::chrono_literals;

// Each window is checked on its own by wait(), so the order matters only when two limits would end
// at the same moment: the earlier entry then gives its name to the wait.
std::vector<SearchBudget::Limit> SearchBudget::published()
{
    return {{60s, 10, QStringLiteral("limit per minute")},
            {3600s, 300, QStringLiteral("hourly limit")},
            {86400s, 7200, QStringLiteral("daily limit")}};
}

SearchBudget::SearchBudget(std::vector<Limit> given) : limits(std::move(given))
{
    // The longest window decides how long a send time must be remembered.
    for (const Limit &limit : limits) {
        longest = std::max(longest, limit.window);
    }
}

std::optional<SearchBudget::Wait> SearchBudget::wait(Clock::time_point now) const
{
    std::optional<Wait> longestWait;
    for (const Limit &limit : limits) {
        // A limit of zero or fewer requests is switched off. Without this, a zero would make the
        // step back from the end below read past the last entry.
        if (limit.requests <= 0) {
            continue;
        }
        // The requests inside (now - window, now] and any recorded later.
        const auto inside = std::upper_bound(sent.begin(), sent.end(), now - limit.window);
        // With 10 requests per 60 s and ten sent at seconds 0 to 9, a call at second 30 counts 10
        // and waits until 0 + 60 = 60. At second 60 the first has left the window, nine remain and
        // the request may go.
        const auto count = std::distance(inside, sent.end());
        if (count < limit.requests) {
            continue;
        }
        // The next request may go once the oldest that keeps the window full has left it.
        const Clock::time_point until = *(sent.end() - limit.requests) + limit.window;
        // Every limit must be met, so the latest end wins.
        if (until > now && (!longestWait || until > longestWait->until)) {
            longestWait = Wait{until, limit.name};
        }
    }
    return longestWait;
}

void SearchBudget::record(Clock::time_point at)
{
    // The system clock can be set back. Raising the time to the last one keeps the log rising,
    // which the binary search in wait() needs.
    sent.push_back(std::max(at, latest()));
    forget(at);
}

SearchBudget::Clock::time_point SearchBudget::latest() const
{
    return sent.empty() ? Clock::time_point() : sent.back();
}

void SearchBudget::forget(Clock::time_point now)
{
    // An entry exactly one longest window old no longer counts in wait() either, so dropping it
    // changes no answer.
    while (!sent.empty() && sent.front() <= now - longest) {
        sent.pop_front();
    }
}

QJsonArray SearchBudget::toJson(Clock::time_point now) const
{
    QJsonArray times;
    for (const Clock::time_point at : sent) {
        if (at > now - longest) {
            times.append(
                QDateTime::fromMSecsSinceEpoch(
                    std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch())
                        .count(),
                    Qt::UTC)
                    .toString(Qt::ISODateWithMs));
        }
    }
    return times;
}

void SearchBudget::restore(const QJsonArray &times, Clock::time_point now)
{
    std::vector<Clock::time_point> read;
    for (const QJsonValue &value : times) {
        const QDateTime at = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
        if (at.isValid()) {
            read.push_back(Clock::time_point(std::chrono::milliseconds(at.toMSecsSinceEpoch())));
        }
    }
    std::sort(read.begin(), read.end());
    for (const Clock::time_point at : read) {
        // A time far after now (a tampered record, a clock that was set
        // wrong) is no request of ours: kept, it would hold every later run
        // back for a whole window again. A little after now (clocks that
        // differ) counts as now.
        if (at > now + std::chrono::minutes(1)) {
            continue;
        }
        if (at > now - longest) {
            sent.push_back(std::max(std::min(at, now), latest()));
        }
    }
}
