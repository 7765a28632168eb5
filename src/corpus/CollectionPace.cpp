// SPDX-License-Identifier: GPL-3.0-or-later
#include "CollectionPace.h"

#include "DurationText.h"
#include "NumberText.h"

#include <cmath>

namespace {

// Tells a run's speed and the time it has left, judged by the average since its start. The text
// stays empty for the first 60 seconds, while nothing is done, and once the limit is reached.
constexpr std::chrono::seconds kSettled(60);

} // namespace

CollectionPace::CollectionPace(Clock::time_point begun) : start(begun)
{}

QString CollectionPace::text(int done, int limit, Clock::time_point now) const
{
    const std::chrono::duration<double> elapsed = now - start;
    if (elapsed < kSettled || done <= 0 || done >= limit) {
        return {};
    }
    const double perMinute = done / (elapsed.count() / 60);
    // With 30 of 120 done in 90 seconds, perMinute is 20 and the other 90 take 270 seconds.
    const auto left = std::chrono::seconds(std::llround((limit - done) / perMinute * 60));
    const QString rate = perMinute >= 10 ? NumberText::grouped(std::lround(perMinute))
                                         : NumberText::english().toString(perMinute, 'f', 1);
    return QStringLiteral(" \u00b7 %1 articles a minute \u00b7 about %2 left")
        .arg(rate, DurationText::of(left));
}
