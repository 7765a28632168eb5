// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRgb>
#include <QSet>
#include <qcustomplot.h>

#include <vector>

// The sentences of a plot drawn as binned counts, for views that hold too
// many points to draw (or to tell apart) one by one: the panel is cut into
// square cells a few pixels across, and each cell that holds points takes
// the colour of the cluster with most points in it, the more opaque the more
// points it holds (on a log scale). It reads the points of the clusters'
// graphs, each sorted by x, so that only those in the view's x range are
// binned; it draws nothing itself to pick: the plot's lookups work on the
// points whichever way they are drawn.
class DensityImage : public QCPAbstractItem
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DensityImage)

public:
    // One data container and one colour per cluster.
    DensityImage(QCustomPlot *plot, std::vector<QSharedPointer<QCPGraphDataContainer>> clusters,
                 std::vector<QRgb> colours);
    ~DensityImage() override;

    // Draws only the clusters of `labels`; every cluster when empty.
    void set_clusters(const QSet<int> &labels);

    // Pixels across a cell.
    static constexpr int kCell = 3;

    double selectTest(const QPointF &pos, bool onlySelectable,
                      QVariant *details = nullptr) const override;

protected:
    void draw(QCPPainter *painter) override;

private:
    const std::vector<QSharedPointer<QCPGraphDataContainer>> clusters;
    const std::vector<QRgb> colours;
    QSet<int> shown;
};
