// SPDX-License-Identifier: GPL-3.0-or-later
#include "SearchProgressLine.h"

#include "Console.h"

namespace cli {

namespace {

constexpr std::chrono::seconds kLogInterval(5);

} // namespace

SearchProgressLine::SearchProgressLine(bool onTerminal) : terminal(onTerminal)
{}

void SearchProgressLine::show(int k, int largest_k, int best_k, double best_score)
{
    const auto now = SearchEstimate::Clock::now();
    if (!estimate) {
        estimate.emplace(2, largest_k);
    }
    estimate->reached(k, now);
    // Until a k has scored there is no best to name.
    const QString best = best_k > 0 ? QStringLiteral("best so far k = %1, silhouette %2")
                                          .arg(best_k)
                                          .arg(best_score, 0, 'f', 4)
                                    : QStringLiteral("no k scored yet");
    QString text = QStringLiteral("trying k = %1 of %2 (%3), %4 elapsed")
                       .arg(QString::number(k), QString::number(largest_k), best,
                            SearchEstimate::duration(estimate->elapsed(now)));
    if (const std::optional<std::chrono::seconds> left = estimate->left()) {
        text += QStringLiteral(", about %1 left").arg(SearchEstimate::duration(*left));
    }
    if (terminal) {
        // Blanks wipe what a longer earlier line left behind.
        const int width = static_cast<int>(text.size());
        print(stderr, QLatin1Char('\r') + text.leftJustified(std::max(width, shownWidth)));
        shownWidth = width;
        return;
    }
    if (!lastPrinted || now - *lastPrinted >= kLogInterval) {
        print(stderr, text + QLatin1Char('\n'));
        lastPrinted = now;
    }
}

void SearchProgressLine::finish()
{
    if (terminal && shownWidth > 0) {
        print(stderr, QStringLiteral("\n"));
        shownWidth = 0;
    }
}

} // namespace cli
