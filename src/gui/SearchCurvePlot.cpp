// SPDX-License-Identifier: GPL-3.0-or-later
#include "SearchCurvePlot.h"

#include "NumberText.h"

#include <algorithm>
#include <cmath>

// Draws silhouette against k with three graphs: the curve, a red dot at the best k and an open
// ring around the k on show. show_curve replaces the data, removes the ring and keeps the points,
// in which mark_shown then looks up where to put the ring. A left click inside the axes goes
// through k_at to the nearest k, which signal_k_chosen reports.
SearchCurvePlot::SearchCurvePlot(QWidget *parent) : QCustomPlot(parent)
{
    xAxis->setLabel(QStringLiteral("k"));
    yAxis->setLabel(QStringLiteral("silhouette"));
    curveGraph = addGraph();
    curveGraph->setPen(QPen(QColor(31, 119, 180), 1.5));
    bestGraph = addGraph();
    bestGraph->setLineStyle(QCPGraph::lsNone);
    bestGraph->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(Qt::red, 2), QBrush(Qt::red), 8));
    shownGraph = addGraph();
    shownGraph->setLineStyle(QCPGraph::lsNone);
    shownGraph->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(QColor(20, 20, 20), 2), Qt::NoBrush, 13));
    setToolTip(QStringLiteral("Click a k to preview its clusters."));
    setMinimumSize(200, 150);
}

SearchCurvePlot::~SearchCurvePlot() = default;

void SearchCurvePlot::show_curve(const std::vector<ClusterData::SearchPoint> &curve, int best_k,
                                 int sample, std::uint64_t seed)
{
    // The widest error of the curve, as the margin of two standard errors.
    double error = 0;
    // The label doubles this value: a widest error of 0.012 reads ± 0.024.
    for (const ClusterData::SearchPoint &point : curve) {
        error = std::max(error, point.error);
    }
    // Under the axis, where no point of the curve can hide it.
    xAxis->setLabel(sample > 0 && !curve.empty()
                        ? QStringLiteral("k\nscored on a sample of %1 sentences (seed %2), ± %3")
                              .arg(NumberText::grouped(sample))
                              .arg(seed)
                              .arg(2 * error, 0, 'f', 3)
                        : QStringLiteral("k"));
    ks.clear();
    QVector<double> x;
    QVector<double> y;
    QVector<double> bestX;
    QVector<double> bestY;
    for (const ClusterData::SearchPoint &point : curve) {
        ks.push_back(point.k);
        x.append(point.k);
        y.append(point.silhouette);
        if (point.k == best_k) {
            bestX.append(point.k);
            bestY.append(point.silhouette);
        }
    }
    // The last argument says the keys are already sorted, so the curve has to come in rising k;
    // the x range below relies on that too.
    curveGraph->setData(x, y, true);
    bestGraph->setData(bestX, bestY, true);
    shownGraph->data()->clear();
    points = curve;
    // An empty curve has no front, back or extremes, so the axes keep their earlier ranges.
    if (!curve.empty()) {
        const auto [low, high] = std::minmax_element(y.begin(), y.end());
        // A tenth of the span, but at least 0.01 so that a flat curve still gets a range with some
        // height: 0.20 to 0.50 is shown as 0.17 to 0.53.
        const double margin = std::max(0.01, (*high - *low) * 0.1);
        // Half a k on each side keeps a lone point visible: k = 5 gives 4.5 to 5.5.
        xAxis->setRange(x.front() - 0.5, x.back() + 0.5);
        yAxis->setRange(*low - margin, *high + margin);
    }
    replot();
}

void SearchCurvePlot::mark_shown(int k)
{
    // Cleared first, so a k that is not on the curve leaves no ring.
    shownGraph->data()->clear();
    for (const ClusterData::SearchPoint &point : points) {
        if (point.k == k) {
            shownGraph->addData(point.k, point.silhouette);
        }
    }
    replot();
}

int SearchCurvePlot::k_at(const QPointF &pixel) const
{
    if (ks.empty()) {
        // 0 stands for no k, and mouseReleaseEvent then emits nothing.
        return 0;
    }
    const double at = xAxis->pixelToCoord(pixel.x());
    // On a tie the first k wins: a click at 4.5 between 4 and 5 gives 4.
    const auto nearest = std::min_element(
        ks.begin(), ks.end(), [at](int a, int b) { return std::abs(a - at) < std::abs(b - at); });
    return *nearest;
}

void SearchCurvePlot::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class goes first, so that its own handling of the release still takes place.
    QCustomPlot::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && axisRect()->rect().contains(event->pos())) {
        if (const int k = k_at(event->localPos())) {
            emit signal_k_chosen(k);
        }
    }
}
