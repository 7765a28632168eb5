// SPDX-License-Identifier: GPL-3.0-or-later
#include "SearchProgress.h"

// Keeps the latest report of a k search and words it for display. Each reached() feeds the time
// estimate and overwrites the stored k and best score. text() only reads that state, so it can be
// called at any moment between reports. reset() must come before another search, or its ks would
// be timed as a continuation of the last.
void SearchProgress::reached(int k, int largest_k, int best_k, double best_score,
                             SearchEstimate::Clock::time_point now)
{
    // The range is fixed by the first report: a later largest_k changes the "of" figure in the
    // text, not the estimate's last k.
    if (!estimate) {
        estimate.emplace(2, largest_k);
    }
    estimate->reached(k, now);
    current = k;
    largest = largest_k;
    bestK = best_k;
    best = best_score;
}

QString SearchProgress::text(SearchEstimate::Clock::time_point now) const
{
    if (!estimate) {
        return {};
    }
    // Until a k has scored there is no best to name.
    const QString so_far =
        bestK > 0
            ? QStringLiteral("best so far k = %1, silhouette %2").arg(bestK).arg(best, 0, 'f', 3)
            : QStringLiteral("no k scored yet");
    QString text = QStringLiteral("k = %1 of %2 (%3), %4 elapsed")
                       .arg(QString::number(current), QString::number(largest), so_far,
                            SearchEstimate::duration(estimate->elapsed(now)));
    if (const std::optional<std::chrono::seconds> left = estimate->left()) {
        text += QStringLiteral(", about %1 left").arg(SearchEstimate::duration(*left));
    }
    return text;
}

QString SearchProgress::choice_reason(const std::vector<numeric::KSearch::Point> &curve, int chosen)
{
    const numeric::KSearch::Point *highest = nullptr;
    for (const numeric::KSearch::Point &point : curve) {
        // Strictly greater, so the earliest of equal scores stays. With scores 0.090 at k = 12 and
        // 0.110 at k = 39, a choice of 12 names 39; a choice of 39 gives no reason.
        if (!highest || point.silhouette > highest->silhouette) {
            highest = &point;
        }
    }
    if (!highest || highest->k == chosen) {
        return {};
    }
    return QStringLiteral("the knee of the curve; the highest score was at k = %1 (%2)")
        .arg(highest->k)
        .arg(highest->silhouette, 0, 'f', 3);
}

void SearchProgress::reset()
{
    estimate.reset();
    current = 0;
    largest = 0;
    bestK = 0;
    best = 0;
}
