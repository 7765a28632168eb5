// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QJsonArray>
#include <QString>

#include <chrono>
#include <deque>
#include <optional>
#include <vector>

// The search service's published limits on one user's requests: at most 10
// a minute, 300 an hour and 7,200 a day. The budget remembers when each
// request of the last day went and says how long the next one must wait so
// that no window of a minute, an hour or a day holds more than its limit.
// (A log of send times rather than token buckets: it holds the limits
// exactly, over any window, not only on average.)
class SearchBudget
{
public:
    using Clock = std::chrono::system_clock;

    struct Limit
    {
        std::chrono::seconds window;
        int requests = 0;
        QString name; // as the waiting text says it: "limit per minute", "hourly limit"
    };
    // The published limits; a run may be given others (tests give small ones).
    static std::vector<Limit> published();

    explicit SearchBudget(std::vector<Limit> limits = published());

    struct Wait
    {
        Clock::time_point until;
        QString limit; // the name of the limit that holds the request back
    };
    // When a request wanted at `now` may go; nothing when it may go at once.
    std::optional<Wait> wait(Clock::time_point now) const;
    // A request went at `at` (not before the last one recorded).
    void record(Clock::time_point at);
    // The last request recorded; the epoch when none.
    Clock::time_point latest() const;

    // The send times of the longest window before `now`, as ISO 8601 UTC
    // texts with milliseconds, and back (a time after `now` read as `now`).
    QJsonArray toJson(Clock::time_point now) const;
    void restore(const QJsonArray &times, Clock::time_point now);

private:
    void forget(Clock::time_point now);

    std::vector<Limit> limits;
    std::chrono::seconds longest{0};
    std::deque<Clock::time_point> sent; // rising
};
