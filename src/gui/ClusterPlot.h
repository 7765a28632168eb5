// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DensityImage.h"
#include "Matrix.h"

#include <QList>
#include <QPoint>
#include <QSet>
#include <qcustomplot.h>

#include <utility>
#include <vector>

// The scatter plot of a clustering: every sentence a point on the first two
// principal components, coloured by its cluster on the "jet" map, and every
// cluster centre marked with its red number (with more clusters than colours
// can tell apart, only once the view is close enough to read those in it). A click (press and
// release in one place) on a point reports the sentences drawn there.
//
// Sentences are drawn as one graph per cluster, not one item each, so that
// tens of thousands of points draw and pan smoothly; each graph keeps the
// sentence index of each of its points, sorted by x, so that the point under
// the pointer is found by a binary search per cluster.
//
// A view that holds more points than the density limit shows them as a
// density image instead (binned counts coloured by the dominant cluster),
// and the points again once few enough are in view; hover, clicks, finding
// and highlighting work on the points either way.
//
// Clusters can be highlighted (the others dimmed) and sentences marked (a
// dark ring over dimmed clusters, the current one of them in red); either
// redraws only the layers above the points.
class ClusterPlot : public QCustomPlot
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClusterPlot)

public:
    explicit ClusterPlot(QWidget *parent = nullptr);
    ~ClusterPlot() override;

    // Draws a result: `labels` 0 .. k-1 per sentence, `data2D` a row per
    // sentence, `centers2D` a row per cluster; the sentences `grey` marks
    // (set aside as of no topic) in grey beneath them.
    void show_clusters(const std::vector<int> &labels, const numeric::DenseRows &data2D,
                       const numeric::DenseRows &centers2D, const std::vector<char> &grey = {});
    // The centres' numbers followed by the clusters' names, where named
    // (one per cluster, in label order).
    void set_cluster_names(const QStringList &names);
    // Removes points, numbers, title and axis labels.
    void clear_plot();
    // Back to the view of the whole result.
    void home();

    // The sentences drawn at the point nearest to `pixel`, within a few
    // pixels; several when sentences share that point. Empty when none is near.
    QList<int> sentences_at(const QPointF &pixel) const;
    // The sentence drawn nearest to `pixel` within a few pixels; -1 when none.
    int sentence_near(const QPointF &pixel) const;

    // Draws the clusters of `labels` (0 .. k-1) at full strength and dims
    // the others; all at full strength when empty.
    void highlight_clusters(const QSet<int> &labels);
    // Rings `sentences` and dims every cluster; `current` (one of them, or
    // -1) gets a red ring. Nothing marked when `sentences` is empty.
    void mark_sentences(const std::vector<int> &sentences, int current = -1);
    // Fits the view to the points of cluster `label`.
    void zoom_to_cluster(int label);
    // Moves the view, at its size, so that `sentence` lies in its middle.
    void center_on(int sentence);
    // The label of a sentence's cluster; -1 when it is not drawn.
    int cluster_of(int sentence) const;
    // Above this many points in view they are drawn as a density image.
    void set_density_limit(int points) { densityLimit = points; }
    static constexpr int kDensityLimit = 50000;
    // Whether the last drawing showed the density image.
    bool density_shown() const { return dense; }
    // The clusters drawn at full strength over the veil (none: no highlight).
    const QSet<int> &highlighted_clusters() const { return highlighted; }

    QCPTextElement *title = nullptr;
    QList<QCPGraph *> clusterGraphs;
    QCPGraph *greyGraph = nullptr; // the sentences of no topic; none when there are none
    QList<QCPItemText *> centerLabels;
    std::vector<QPointF> centerAt; // where each number belongs, in plot coordinates

    // Over the points while something is highlighted: the veil that dims
    // them, each cluster's points again (shown when it is highlighted), the
    // rings of marked sentences and of the current one.
    QCPItemRect *veil = nullptr;
    QList<QCPGraph *> highlightGraphs;
    QCPGraph *markGraph = nullptr;
    QCPGraph *currentGraph = nullptr;
    // The points as density images: all clusters under the veil, the
    // highlighted ones over it.
    DensityImage *density = nullptr;
    DensityImage *densityHighlight = nullptr;

signals:
    void signal_picked(const QList<int> &sentences);
    // The pointer came to rest near `sentence` (-1: near none any more);
    // `global` is the pointer's place on the screen.
    void signal_hovered(int sentence, const QPoint &global);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void applyStyle();
    void addGreyPoints(const numeric::DenseRows &data2D, const std::vector<char> &grey);
    // Shows the centres' numbers that can be read at the current view.
    void showReadableNumbers();
    // Moves numbers whose centres lie close out of each other's way.
    void spreadNumbers();
    void addHighlightLayers();
    void replotHighlight();
    // Points or density image, as the view asks, and what shows over the veil.
    void chooseDrawing();
    void applyVisibility();
    qint64 pointsInView() const;
    // The nearest drawn point within the tolerance: (graph, index), or graph -1.
    std::pair<int, int> nearestPoint(const QPointF &pixel) const;

    std::vector<std::vector<int>> sentencesOfGraph; // per graph, in its data order
    std::vector<int> labelOf;                       // per sentence; -1: not drawn
    std::vector<QPointF> pointOf;                   // per sentence, in plot coordinates
    QSet<int> highlighted;
    int densityLimit = kDensityLimit;
    bool dense = false;
    int hovered = -1;
    QCPRange homeX;
    QCPRange homeY;
    QPoint pressedAt;
    bool pressed = false;
};
