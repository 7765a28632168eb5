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
    progress.reached(k, largest_k, best_k, best_score, now);
    const QString text = QStringLiteral("trying ") + progress.text(now);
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
