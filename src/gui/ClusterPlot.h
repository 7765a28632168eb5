// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Matrix.h"

#include <QList>
#include <QPoint>
#include <qcustomplot.h>

#include <vector>

// The scatter plot of a clustering: every sentence a point on the first two
// principal components, coloured by its cluster on the "jet" map, and every
// cluster centre marked with its red number. A click (press and release in
// one place) on a point reports the sentences drawn there.
//
// Sentences are drawn as one graph per cluster, not one item each, so that
// tens of thousands of points draw and pan smoothly; each graph keeps the
// sentence index of each of its points.
class ClusterPlot : public QCustomPlot
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClusterPlot)

public:
    explicit ClusterPlot(QWidget *parent = nullptr);
    ~ClusterPlot() override;

    // Draws a result: `labels` 0 .. k-1 per sentence, `data2D` a row per
    // sentence, `centers2D` a row per cluster.
    void show_clusters(const std::vector<int> &labels, const numeric::DenseRows &data2D,
                       const numeric::DenseRows &centers2D);
    // Removes points, numbers, title and axis labels.
    void clear_plot();
    // Back to the view of the whole result.
    void home();

    // The sentences drawn at the point nearest to `pixel`, within a few
    // pixels; several when sentences share that point. Empty when none is near.
    QList<int> sentences_at(const QPointF &pixel) const;
    // The colour of cluster `label` of `k` on the jet map (its low end when k is 1).
    static QColor cluster_colour(int label, int k);

    QCPTextElement *title = nullptr;
    QList<QCPGraph *> clusterGraphs;
    QList<QCPItemText *> centreLabels;

signals:
    void signal_picked(const QList<int> &sentences);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void applyStyle();

    std::vector<std::vector<int>> sentencesOfGraph; // per graph, in its data order
    QCPRange homeX;
    QCPRange homeY;
    QPoint pressedAt;
    bool pressed = false;
};
