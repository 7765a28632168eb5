// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <chrono>

// The pace of a collection run, for its progress line: articles a minute and
// the time left at that pace. Said only once the run is long enough for the
// pace to mean something (a minute in, an article written, some still to come).
class CollectionPace
{
public:
    using Clock = std::chrono::steady_clock;

    explicit CollectionPace(Clock::time_point start);

    // " · 31 articles a minute · about 2 h 35 min left" after `done` of
    // `limit` articles at `now`; empty while it is too early to tell.
    QString text(int done, int limit, Clock::time_point now) const;

private:
    const Clock::time_point start;
};
