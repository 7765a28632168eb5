// SPDX-License-Identifier: GPL-3.0-or-later
#include "DensityImage.h"

#include <algorithm>
#include <cmath>

namespace {

// Paints the points of a plot as a small image, one pixel per cell, enlarged over the panel. On
// each replot draw() takes the shown clusters in turn, maps their points to cells through AxisMap
// and merges the counts into Bins, which keeps each cell's total and its leading cluster. A second
// pass turns the leader into the colour and the total into the opacity.
constexpr double kFaintest = 0.3; // opacity of a cell of one point

// How plot coordinates map onto pixels of the panel, linearly (reversed
// axes too): pixel = origin + scale * (coordinate - lower).
struct AxisMap
{
    double lower;
    double origin;
    double scale;

    // Reads both ends of the axis once, so that a point costs one multiplication: a range 0..10
    // drawn from pixel 50 to 250 gives scale 20, and 3 lands on 110.
    explicit AxisMap(const QCPAxis *axis)
        : lower(axis->range().lower)
        , origin(axis->coordToPixel(axis->range().lower))
        , scale((axis->coordToPixel(axis->range().upper) - origin) / axis->range().size())
    {}
    double operator()(double coordinate) const { return origin + scale * (coordinate - lower); }
};

// Per cell: the points of every cluster drawn, and the cluster with most.
struct Bins
{
    int columns;
    int rows;
    std::vector<int> total;
    std::vector<int> most;
    std::vector<int> dominant;

    // cells() reads columns and rows, so these must stay declared before the vectors: members are
    // initialised in that order. A dominant of -1 means no points yet.
    Bins(int across, int down)
        : columns(across), rows(down), total(cells()), most(cells()), dominant(cells(), -1)
    {}
    size_t cells() const { return static_cast<size_t>(columns) * static_cast<size_t>(rows); }
};

} // namespace

DensityImage::DensityImage(QCustomPlot *plot,
                           std::vector<QSharedPointer<QCPGraphDataContainer>> points,
                           std::vector<QRgb> clusterColours)
    : QCPAbstractItem(plot), clusters(std::move(points)), colours(std::move(clusterColours))
{
    setSelectable(false);
}

DensityImage::~DensityImage() = default;

void DensityImage::set_clusters(const QSet<int> &labels)
{
    // Seen at the next replot; none is asked for here.
    shown = labels;
}

double DensityImage::selectTest(const QPointF &, bool, QVariant *) const
{
    return -1;
}

void DensityImage::draw(QCPPainter *painter)
{
    QCPAxisRect *panel = clipAxisRect();
    if (!panel) {
        return;
    }
    const QRect area = panel->rect();
    // Rounded up so that the cells cover the whole panel: 100 pixels need (100 + 2) / 3 = 34
    // cells.
    Bins bins((area.width() + kCell - 1) / kCell, (area.height() + kCell - 1) / kCell);
    if (bins.cells() == 0) {
        return;
    }
    const QCPAxis *xAxis = panel->axis(QCPAxis::atBottom);
    const QCPAxis *yAxis = panel->axis(QCPAxis::atLeft);
    const AxisMap toX(xAxis);
    const AxisMap toY(yAxis);
    const QCPRange xRange = xAxis->range();
    // One cluster at a time: its counts per cell, then which cells it leads.
    std::vector<int> count(bins.cells());
    std::vector<size_t> touched;
    for (size_t c = 0; c < clusters.size(); ++c) {
        if (!shown.isEmpty() && !shown.contains(static_cast<int>(c))) {
            continue;
        }
        const QCPGraphDataContainer &points = *clusters[c];
        // Both finds are binary searches by x; `false` leaves out the neighbours just outside the
        // range.
        const auto end = points.findEnd(xRange.upper, false);
        for (auto it = points.findBegin(xRange.lower, false); it != end; ++it) {
            const double x = toX(it->key) - area.left();
            const double y = toY(it->value) - area.top();
            // Written so that a coordinate that is not a number falls outside.
            if (!(x >= 0 && x < area.width() && y >= 0 && y < area.height())) {
                continue;
            }
            const size_t cell = static_cast<size_t>(static_cast<int>(y) / kCell) *
                                    static_cast<size_t>(bins.columns) +
                                static_cast<size_t>(static_cast<int>(x) / kCell);
            // The first point in a cell lists it, so merging and resetting visit only the cells
            // this cluster uses.
            if (count[cell]++ == 0) {
                touched.push_back(cell);
            }
        }
        for (const size_t cell : touched) {
            bins.total[cell] += count[cell];
            // Strictly more, so a tie stays with the lower label.
            if (count[cell] > bins.most[cell]) {
                bins.most[cell] = count[cell];
                bins.dominant[cell] = static_cast<int>(c);
            }
            count[cell] = 0;
        }
        touched.clear();
    }
    const int fullest = *std::max_element(bins.total.begin(), bins.total.end());
    // Without points, scale below would be log1p(0) = 0 and the opacity a division by zero.
    if (fullest == 0) {
        return;
    }
    QImage image(bins.columns, bins.rows, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const double scale = std::log1p(fullest);
    for (int row = 0; row < bins.rows; ++row) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(row));
        for (int column = 0; column < bins.columns; ++column) {
            const size_t cell = static_cast<size_t>(row) * static_cast<size_t>(bins.columns) +
                                static_cast<size_t>(column);
            if (bins.total[cell] == 0) {
                continue;
            }
            // With a fullest cell of 100 points, one point gives 0.3 + 0.7 * 0.693 / 4.615 = 0.41
            // and 100 points give 1.
            const double opacity =
                kFaintest + (1 - kFaintest) * std::log1p(bins.total[cell]) / scale;
            const QRgb colour = colours[static_cast<size_t>(bins.dominant[cell])];
            line[column] = qPremultiply(qRgba(qRed(colour), qGreen(colour), qBlue(colour),
                                              static_cast<int>(std::lround(255 * opacity))));
        }
    }
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(QRect(area.left(), area.top(), bins.columns * kCell, bins.rows * kCell),
                       image);
    painter->restore();
}
