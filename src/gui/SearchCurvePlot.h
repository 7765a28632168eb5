// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClusterData.h"

#include <qcustomplot.h>

#include <vector>

// The curve of a k search: the silhouette of every k tried, the best k
// marked, and the k of the result on the plot ringed when it is another. A
// click picks the k nearest to it.
class SearchCurvePlot : public QCustomPlot
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchCurvePlot)

public:
    explicit SearchCurvePlot(QWidget *parent = nullptr);
    ~SearchCurvePlot() override;

    // Draws the curve and marks `best_k`; an empty curve clears the plot.
    // A curve scored on a sample of `sample` sentences (0: all of them) says
    // so under its axis, with the sample's seed and the scores' margin (two
    // standard errors).
    void show_curve(const std::vector<ClusterData::SearchPoint> &curve, int best_k, int sample = 0,
                    std::uint64_t seed = 0);
    // Rings `k` on the curve: the k of a result shown beside it that was
    // not the search's own (a k picked or typed). Nothing when the curve did
    // not try that k.
    void mark_shown(int k);
    // The k tried nearest to the pixel's x; 0 when there is no curve.
    int k_at(const QPointF &pixel) const;

    QCPGraph *curveGraph = nullptr;
    QCPGraph *bestGraph = nullptr;
    QCPGraph *shownGraph = nullptr;

signals:
    void signal_k_chosen(int k);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::vector<int> ks; // in rising order
    std::vector<ClusterData::SearchPoint> points;
};
