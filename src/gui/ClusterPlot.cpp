// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterPlot.h"

#include "ClusterColours.h"
#include "NumberPlaces.h"
#include "OutlinedText.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numeric>

namespace {

// Draws the sentences as points coloured by cluster, with each cluster's number at its centre, and
// reports which sentences the mouse points at or clicks. show_clusters rebuilds everything; after
// that, highlighting, marking and zooming change only visibility, overlays and axis ranges.
// Graphs, highlight copies, sentence lists and numbers are parallel lists indexed by cluster, and
// a point's place in its graph is its place in the sentence list, so both orders must be kept.
// Before each full redraw the plot counts the points in view and chooses between single points and
// a density image.
constexpr double kPointOpacity = 0.4;
constexpr int kVeilAlpha = 225;      // of the panel's colour laid over dimmed points
constexpr double kMarkSize = 11;     // pixels across a marked sentence's ring
constexpr double kCurrentSize = 16;  // and the current one's
constexpr double kPointSize = 7;     // pixels across
constexpr double kPickTolerance = 5; // pixels
constexpr int kClickSlack = 3;       // pixels a click may move
constexpr double kViewMargin = 0.05; // of the data's extent, on each side
constexpr int kReadableNumbers = 20; // centre numbers in view that can still be read
const QColor kPanel(229, 229, 229);  // the grey panel with a white grid
const QColor kText(77, 77, 77);

// The data's range with a margin; a single value gets a unit-wide range.
QCPRange paddedRange(double low, double high)
{
    // Values from 0 to 10 give -0.5 to 10.5; the single value 3 gives 2.5 to 3.5. Without the
    // second case the axis would get a range of no width.
    const double extent = high - low;
    const double pad = extent > 0 ? extent * kViewMargin : 0.5;
    return {low - pad, high + pad};
}

// One point, drawn once: stamping an image is much faster than drawing tens
// of thousands of antialiased circles.
QPixmap pointImage(const QColor &fill, const QColor &edge)
{
    const qreal ratio = qApp->devicePixelRatio();
    // The image is sized in device pixels, with one pixel of room on each side for the edge. At a
    // ratio of 1 it is 9 wide and the circle 7; at a ratio of 2 it is 18 wide and the circle 14,
    // which shows at the same size but sharper.
    const int side = static_cast<int>(std::ceil((kPointSize + 2) * ratio));
    QPixmap image(side, side);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(edge, 0.8 * ratio));
    painter.setBrush(fill);
    const qreal inset = ratio;
    painter.drawEllipse(QRectF(inset, inset, side - 2 * inset, side - 2 * inset));
    painter.end();
    // Set after painting: had the ratio been set before, the painter would have scaled the
    // coordinates, which are already in device pixels, a second time.
    image.setDevicePixelRatio(ratio);
    return image;
}

} // namespace

ClusterPlot::ClusterPlot(QWidget *parent) : QCustomPlot(parent)
{
    applyStyle();
    // The axis rectangle fills the first cell of a new plot, so a row is put in above it to make
    // room for the title.
    plotLayout()->insertRow(0);
    title = new QCPTextElement(this, QString(), QFont(font().family(), 12));
    title->setTextColor(kText);
    plotLayout()->addElement(0, 0, title);
    // No legend: a legend item per cluster would make adding and removing
    // thousands of clusters take minutes.
    setAutoAddPlottableToLegend(false);
    // Only zooming is turned on, not dragging, which leaves the left button free for picking
    // sentences.
    setInteraction(QCP::iRangeZoom, true);
    setMinimumHeight(200);
    // Without tracking, move events come only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    // The centres' numbers above the points, each over a white outline.
    // Highlighting lays a veil of the panel's colour over the points and
    // draws the highlighted ones again above it. Both layers have buffers of
    // their own, so that a highlight redraws them alone, not every point.
    addLayer(QStringLiteral("veil"), layer(QStringLiteral("main")), limAbove);
    addLayer(QStringLiteral("highlight"), layer(QStringLiteral("veil")), limAbove);
    layer(QStringLiteral("veil"))->setMode(QCPLayer::lmBuffered);
    layer(QStringLiteral("highlight"))->setMode(QCPLayer::lmBuffered);
    addLayer(QStringLiteral("centers"), layer(QStringLiteral("highlight")), limAbove);
    // Zooming, home and the other full redraws all pass through this signal, so the way of drawing
    // and the visible numbers fit the range about to be drawn. Redrawing one buffered layer alone
    // does not send it.
    connect(this, &QCustomPlot::beforeReplot, this, [this] {
        chooseDrawing();
        showReadableNumbers();
    });
}

ClusterPlot::~ClusterPlot() = default;

void ClusterPlot::applyStyle()
{
    // A grey panel with white grid lines and no axis lines, as in ggplot.
    axisRect()->setBackground(kPanel);
    for (QCPAxis *axis : {xAxis, yAxis}) {
        axis->setBasePen(Qt::NoPen);
        axis->setTickPen(QPen(kText));
        axis->setSubTickPen(Qt::NoPen);
        axis->setTickLabelColor(kText);
        axis->setLabelColor(kText);
        axis->grid()->setPen(QPen(Qt::white, 1.2));
        axis->grid()->setSubGridVisible(true);
        axis->grid()->setSubGridPen(QPen(QColor(242, 242, 242), 0.6));
        axis->grid()->setZeroLinePen(Qt::NoPen);
    }
}

// Removing the graphs and items deletes them, so every pointer and list that refers to them is
// reset along with them. The title belongs to the layout and survives, so it is merely emptied.
// Nothing is redrawn here; that is left to the caller.
void ClusterPlot::clear_plot()
{
    clearGraphs();
    clearItems();
    clusterGraphs.clear();
    greyGraph = nullptr;
    centerLabels.clear();
    centerAt.clear();
    sentencesOfGraph.clear();
    highlightGraphs.clear();
    veil = nullptr;
    labelOf.clear();
    pointOf.clear();
    markGraph = nullptr;
    currentGraph = nullptr;
    density = nullptr;
    densityHighlight = nullptr;
    highlighted.clear();
    dense = false;
    hovered = -1;
    title->setText(QString());
    xAxis->setLabel(QString());
    yAxis->setLabel(QString());
}

// Called before the cluster graphs are added, so the grey points lie beneath them. Their graph is
// kept out of clusterGraphs, so picking, highlighting and the count of points in view pass it
// over. Flags beyond the last row of data are ignored.
void ClusterPlot::addGreyPoints(const numeric::DenseRows &data2D, const std::vector<char> &grey)
{
    QVector<double> x;
    QVector<double> y;
    for (size_t i = 0; i < grey.size() && static_cast<Eigen::Index>(i) < data2D.rows(); ++i) {
        if (grey[i]) {
            x.append(data2D(static_cast<Eigen::Index>(i), 0));
            y.append(data2D(static_cast<Eigen::Index>(i), 1));
        }
    }
    if (x.isEmpty()) {
        // Without grey points there is no graph and greyGraph stays null, which applyVisibility
        // allows for.
        return;
    }
    greyGraph = addGraph();
    greyGraph->setLineStyle(QCPGraph::lsNone);
    QColor fill(160, 160, 160);
    fill.setAlphaF(kPointOpacity);
    QColor edge(110, 110, 110);
    edge.setAlphaF(kPointOpacity);
    greyGraph->setScatterStyle(QCPScatterStyle(pointImage(fill, edge)));
    greyGraph->setData(x, y);
    greyGraph->setName(QStringLiteral("no topic"));
    greyGraph->setSelectable(QCP::stNone);
}

// Puts a name behind each cluster's number: the first cluster, named "soil", reads "1 soil". A
// list that is too short or an empty name leaves the bare number.
void ClusterPlot::set_cluster_names(const QStringList &names)
{
    for (int c = 0; c < centerLabels.size(); ++c) {
        const QString name = names.value(c);
        centerLabels[c]->setText(name.isEmpty() ? QString::number(c + 1)
                                                : QStringLiteral("%1 %2").arg(c + 1).arg(name));
    }
    // A queued redraw merges several requests into one. It also places the numbers anew, as longer
    // texts need more room.
    replot(QCustomPlot::rpQueuedReplot);
}

// Replaces whatever was shown. Both coordinate tables need two columns, and a label is a row of
// centers2D. The order of the steps matters: grey points first so that they lie lowest, cluster
// graphs before the overlays that copy them, and the view last, because setting it redraws the
// plot.
void ClusterPlot::show_clusters(const std::vector<int> &labels, const numeric::DenseRows &data2D,
                                const numeric::DenseRows &centers2D, const std::vector<char> &grey)
{
    clear_plot();
    addGreyPoints(data2D, grey);
    const int k = static_cast<int>(centers2D.rows());
    const int n = static_cast<int>(
        std::min<Eigen::Index>(data2D.rows(), static_cast<Eigen::Index>(labels.size())));
    // The sentences of each cluster, by their first coordinate: a graph keeps
    // its points in that order.
    std::vector<std::vector<int>> members(static_cast<size_t>(std::max(k, 0)));
    labelOf.assign(static_cast<size_t>(n), -1);
    pointOf.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int label = labels[static_cast<size_t>(i)];
        pointOf[static_cast<size_t>(i)] = QPointF(data2D(i, 0), data2D(i, 1));
        // A sentence whose label is out of range gets no point in a cluster graph and keeps -1 in
        // labelOf, so it cannot be picked or marked. Its position still counts for the whole view
        // below.
        if (label >= 0 && label < k) {
            members[static_cast<size_t>(label)].push_back(i);
            labelOf[static_cast<size_t>(i)] = label;
        }
    }
    for (int c = 0; c < k; ++c) {
        std::vector<int> &rows = members[static_cast<size_t>(c)];
        // If a cluster holds sentences 4 at x = 0.9 and 7 at x = 0.2, the order becomes 7, 4 and
        // point 0 of the graph is sentence 7. Being stable, the sort keeps sentences with equal x
        // in list order.
        std::stable_sort(rows.begin(), rows.end(),
                         [&data2D](int a, int b) { return data2D(a, 0) < data2D(b, 0); });
        QVector<double> x;
        QVector<double> y;
        x.reserve(static_cast<int>(rows.size()));
        y.reserve(static_cast<int>(rows.size()));
        for (const int i : rows) {
            x.append(data2D(i, 0));
            y.append(data2D(i, 1));
        }
        QCPGraph *graph = addGraph();
        graph->setLineStyle(QCPGraph::lsNone);
        QColor fill = ClusterColours::of(c, k);
        fill.setAlphaF(kPointOpacity);
        QColor edge(Qt::black);
        edge.setAlphaF(kPointOpacity);
        graph->setScatterStyle(QCPScatterStyle(pointImage(fill, edge)));
        // The last argument says that the points are sorted already, so the graph takes them in
        // this order and its indices keep matching the sentence list.
        graph->setData(x, y, true);
        graph->setName(QString::number(c + 1));
        // The library's own selection is off; clicks are handled by the mouse events below.
        graph->setSelectable(QCP::stNone);
        clusterGraphs.append(graph);
        // Added for empty clusters too, so that index c means the same cluster in every list.
        sentencesOfGraph.push_back(std::move(rows));
    }
    addHighlightLayers();
    // The centres' numbers go on top of the points.
    QFont numberFont = font();
    numberFont.setPointSizeF(11);
    numberFont.setBold(true);
    for (int c = 0; c < k; ++c) {
        auto *number = new OutlinedText(this);
        // Plot coordinates make the number follow its centre when the view is zoomed.
        number->position->setType(QCPItemPosition::ptPlotCoords);
        number->position->setCoords(centers2D(c, 0), centers2D(c, 1));
        number->setPositionAlignment(Qt::AlignCenter);
        number->setText(QString::number(c + 1));
        number->setColor(Qt::red);
        number->setFont(numberFont);
        number->setSelectable(false);
        number->setLayer(QStringLiteral("centers"));
        centerLabels.append(number);
        // Kept apart from the label's position, which spreadNumbers moves away from the centre.
        centerAt.emplace_back(centers2D(c, 0), centers2D(c, 1));
    }
    title->setText(QStringLiteral("2D Visualization of Sentence Clusters"));
    xAxis->setLabel(QStringLiteral("1st principal component"));
    yAxis->setLabel(QStringLiteral("2nd principal component"));

    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool any = false;
    // The first point sets all four bounds. Starting from the zeros instead would pull the origin
    // into every view, however far the data lie from it.
    const auto include = [&](double x, double y) {
        minX = any ? std::min(minX, x) : x;
        maxX = any ? std::max(maxX, x) : x;
        minY = any ? std::min(minY, y) : y;
        maxY = any ? std::max(maxY, y) : y;
        any = true;
    };
    for (int i = 0; i < n; ++i) {
        include(data2D(i, 0), data2D(i, 1));
    }
    // The centres are given separately from the points, so they are included to keep their numbers
    // inside the view.
    for (int c = 0; c < k; ++c) {
        include(centers2D(c, 0), centers2D(c, 1));
    }
    homeX = any ? paddedRange(minX, maxX) : QCPRange(-1, 1);
    homeY = any ? paddedRange(minY, maxY) : QCPRange(-1, 1);
    home();
}

void ClusterPlot::showReadableNumbers()
{
    // As many clusters as colours can tell apart: every number, always. More
    // would bury the points under a block of numbers, so they show only once
    // the view is close enough that those in it can be read.
    if (centerLabels.size() <= ClusterColours::kDistinct) {
        for (QCPItemText *number : centerLabels) {
            number->setVisible(true);
        }
        spreadNumbers();
        return;
    }
    const QCPRange x = xAxis->range();
    const QCPRange y = yAxis->range();
    std::vector<bool> inView(static_cast<size_t>(centerLabels.size()));
    int shown = 0;
    for (int c = 0; c < centerLabels.size(); ++c) {
        // On this branch the numbers are not spread, so their positions are still the centres
        // themselves.
        const QPointF at = centerLabels[c]->position->coords();
        inView[static_cast<size_t>(c)] = x.contains(at.x()) && y.contains(at.y());
        shown += inView[static_cast<size_t>(c)] ? 1 : 0;
    }
    // The numbers of highlighted clusters show whenever they are in view.
    const bool readable = shown <= kReadableNumbers;
    // With 50 clusters and 20 centres in view, those 20 numbers show; with 21 in view, only
    // highlighted ones do.
    for (int c = 0; c < centerLabels.size(); ++c) {
        centerLabels[c]->setVisible((readable || highlighted.contains(c)) &&
                                    inView[static_cast<size_t>(c)]);
    }
}

// Moves the numbers so that they can be read side by side. Each call starts again from the true
// centres, so shifts do not add up over repeated redraws. The work is done in pixels, because the
// size of a text does not change with the zoom.
void ClusterPlot::spreadNumbers()
{
    // The largest cluster's number first.
    std::vector<int> order(static_cast<size_t>(centerLabels.size()));
    std::iota(order.begin(), order.end(), 0);
    // Clusters of 5, 30 and 12 sentences give the order 1, 2, 0; equal sizes stay in the order of
    // their numbers.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return sentencesOfGraph[static_cast<size_t>(a)].size() >
               sentencesOfGraph[static_cast<size_t>(b)].size();
    });
    std::vector<QPointF> pixels;
    std::vector<QSizeF> sizes;
    for (int c = 0; c < centerLabels.size(); ++c) {
        const QPointF center = centerAt[static_cast<size_t>(c)];
        pixels.emplace_back(xAxis->coordToPixel(center.x()), yAxis->coordToPixel(center.y()));
        // The four extra pixels of width keep neighbouring numbers from touching.
        sizes.push_back(QFontMetricsF(centerLabels[c]->font()).size(0, centerLabels[c]->text()) +
                        QSizeF(4, 0));
    }
    const std::vector<QPointF> places = NumberPlaces::spread(pixels, sizes, order);
    for (int c = 0; c < centerLabels.size(); ++c) {
        // The position is of the plot-coordinate type, so the pixel place is converted with the
        // current axis ranges and has to be worked out again when they change.
        centerLabels[c]->position->setPixelPosition(places[static_cast<size_t>(c)]);
    }
}

void ClusterPlot::home()
{
    // Before the first show_clusters the stored ranges have no width, and the axes are left as
    // they are.
    if (homeX.size() > 0) {
        xAxis->setRange(homeX);
        yAxis->setRange(homeY);
    }
    replot();
}

// Returns the graph and the index of the point in it, or -1 for both when no point is within the
// tolerance. Distances are measured in pixels, so picking feels the same at any zoom.
std::pair<int, int> ClusterPlot::nearestPoint(const QPointF &pixel) const
{
    // Each graph keeps its points sorted by x: only those within the
    // tolerance's x range are measured.
    const double x1 = xAxis->pixelToCoord(pixel.x() - kPickTolerance);
    const double x2 = xAxis->pixelToCoord(pixel.x() + kPickTolerance);
    // On a reversed axis the left pixel has the larger coordinate, so the two ends are put in
    // order first.
    const double low = std::min(x1, x2);
    const double high = std::max(x1, x2);
    // Squares are compared, which spares the root: the limit is 25, and a point 3 pixels across
    // and 4 down is just within it.
    double best = kPickTolerance * kPickTolerance;
    std::pair<int, int> nearest{-1, -1};
    for (int g = 0; g < clusterGraphs.size(); ++g) {
        const QSharedPointer<QCPGraphDataContainer> points = clusterGraphs[g]->data();
        // The false keeps out the extra neighbour on each side that the library would add for
        // drawing lines.
        const auto begin = points->findBegin(low, false);
        const auto end = points->findEnd(high, false);
        for (auto it = begin; it != end; ++it) {
            const double dx = xAxis->coordToPixel(it->key) - pixel.x();
            const double dy = yAxis->coordToPixel(it->value) - pixel.y();
            const double d = dx * dx + dy * dy;
            // On a tie the later point wins: later graphs are drawn over earlier ones, so it is
            // the one on top.
            if (d <= best) {
                best = d;
                // Counted from the first point of the graph, not from the start of the searched
                // stretch, since it is an index into sentencesOfGraph.
                nearest = {g, static_cast<int>(it - points->constBegin())};
            }
        }
    }
    return nearest;
}

int ClusterPlot::sentence_near(const QPointF &pixel) const
{
    const auto [graph, point] = nearestPoint(pixel);
    return graph < 0 ? -1
                     : sentencesOfGraph[static_cast<size_t>(graph)][static_cast<size_t>(point)];
}

// Finds the nearest point and then every sentence at the very same coordinates, since points can
// hide one another. Comparing for equality works because the graphs hold the coordinates as they
// came, without rounding.
QList<int> ClusterPlot::sentences_at(const QPointF &pixel) const
{
    const auto [bestGraph, bestPoint] = nearestPoint(pixel);
    if (bestGraph < 0) {
        return {};
    }
    const QCPGraphData at = *(clusterGraphs[bestGraph]->data()->constBegin() + bestPoint);
    // Every sentence drawn on exactly that point, in sentence-list order.
    QList<int> found{
        sentencesOfGraph[static_cast<size_t>(bestGraph)][static_cast<size_t>(bestPoint)]};
    // Goes through all points of all graphs, which is affordable because it runs on a click, not
    // on each mouse move.
    for (int g = 0; g < clusterGraphs.size(); ++g) {
        int index = 0;
        for (auto it = clusterGraphs[g]->data()->constBegin();
             it != clusterGraphs[g]->data()->constEnd(); ++it, ++index) {
            const int sentence =
                sentencesOfGraph[static_cast<size_t>(g)][static_cast<size_t>(index)];
            if (it->key == at.key && it->value == at.value && !found.contains(sentence)) {
                found.append(sentence);
            }
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

void ClusterPlot::mousePressEvent(QMouseEvent *event)
{
    // Pressing another button clears the flag, so a left release after it is not taken for a
    // click.
    pressed = event->button() == Qt::LeftButton;
    pressedAt = event->pos();
    QCustomPlot::mousePressEvent(event);
}

void ClusterPlot::mouseReleaseEvent(QMouseEvent *event)
{
    // The two distances are added up: a move of 2 across and 1 down is still a click, 2 and 2 is
    // not.
    const bool click = pressed && event->button() == Qt::LeftButton &&
                       (event->pos() - pressedAt).manhattanLength() <= kClickSlack;
    pressed = false;
    // The library finishes with the release before the signal goes out, so a receiver may change
    // the plot.
    QCustomPlot::mouseReleaseEvent(event);
    if (click) {
        const QList<int> sentences = sentences_at(event->localPos());
        if (!sentences.isEmpty()) {
            emit signal_picked(sentences);
        }
    }
}

void ClusterPlot::mouseMoveEvent(QMouseEvent *event)
{
    QCustomPlot::mouseMoveEvent(event);
    // While a button is held nothing counts as hovered.
    const int near = event->buttons() == Qt::NoButton ? sentence_near(event->localPos()) : -1;
    // Moving about over the same sentence sends no further signals; going from a point to empty
    // ground sends -1 once.
    if (near != hovered) {
        hovered = near;
        emit signal_hovered(near, event->globalPos());
    }
}

void ClusterPlot::leaveEvent(QEvent *event)
{
    QCustomPlot::leaveEvent(event);
    // No move event comes from outside the widget, so the hovered sentence is given up here.
    if (hovered >= 0) {
        hovered = -1;
        emit signal_hovered(-1, QCursor::pos());
    }
}

// Creates the hidden overlays: veil, highlight copies, density images and rings. The cluster
// graphs must be complete, because the copies are made in their order and share their points.
void ClusterPlot::addHighlightLayers()
{
    const auto overlayGraph = [this](const QCPScatterStyle &style) {
        QCPGraph *graph = addGraph();
        graph->setLayer(QStringLiteral("highlight"));
        graph->setLineStyle(QCPGraph::lsNone);
        graph->setScatterStyle(style);
        graph->setSelectable(QCP::stNone);
        return graph;
    };
    veil = new QCPItemRect(this);
    veil->setLayer(QStringLiteral("veil"));
    veil->setClipToAxisRect(true);
    for (QCPItemPosition *corner : {veil->topLeft, veil->bottomRight}) {
        // Ratios of the axis rectangle make the corners 0,0 and 1,1 cover the whole panel at any
        // zoom or window size.
        corner->setType(QCPItemPosition::ptAxisRectRatio);
    }
    veil->topLeft->setCoords(0, 0);
    veil->bottomRight->setCoords(1, 1);
    veil->setPen(Qt::NoPen);
    QColor panel = kPanel;
    panel.setAlpha(kVeilAlpha);
    veil->setBrush(panel);
    veil->setSelectable(false);
    veil->setVisible(false);
    // Each cluster once more, over the veil, sharing the points of its graph.
    std::vector<QSharedPointer<QCPGraphDataContainer>> points;
    std::vector<QRgb> colours;
    for (QCPGraph *graph : clusterGraphs) {
        QCPGraph *copy = overlayGraph(graph->scatterStyle());
        // Passes the shared container, not a copy of the points, so the second graph takes hardly
        // any memory.
        copy->setData(graph->data());
        copy->setVisible(false);
        highlightGraphs.append(copy);
        points.push_back(graph->data());
        // The number of colours gathered so far is the index of the current cluster, so the first
        // graph gets the colour of cluster 0.
        colours.push_back(ClusterColours::of(static_cast<int>(colours.size()),
                                             static_cast<int>(clusterGraphs.size()))
                              .rgb());
    }
    const auto densityItem = [this, &points, &colours](const QString &layerName) {
        auto *item = new DensityImage(this, points, colours);
        item->setLayer(layerName);
        item->setClipToAxisRect(true);
        item->setVisible(false);
        return item;
    };
    density = densityItem(QStringLiteral("main"));
    densityHighlight = densityItem(QStringLiteral("highlight"));
    // The rings come after the copies and the density image in the same layer, so they are drawn
    // on top; the current sentence's ring comes last and lies over the others.
    markGraph = overlayGraph(QCPScatterStyle(
        QCPScatterStyle::ssCircle, QPen(QColor(20, 20, 20), 1.5), Qt::NoBrush, kMarkSize));
    currentGraph = overlayGraph(
        QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(Qt::red, 2.5), Qt::NoBrush, kCurrentSize));
}

// Redraws two layers alone and leaves the points beneath untouched. This depends on both layers
// being buffered, as set in the constructor.
void ClusterPlot::replotHighlight()
{
    layer(QStringLiteral("veil"))->replot();
    layer(QStringLiteral("highlight"))->replot();
}

// Gives -1 for a sentence out of range as well as for one without a cluster. Callers use it as the
// check before they index pointOf, which has the same length as labelOf.
int ClusterPlot::cluster_of(int sentence) const
{
    return sentence >= 0 && static_cast<size_t>(sentence) < labelOf.size()
               ? labelOf[static_cast<size_t>(sentence)]
               : -1;
}

qint64 ClusterPlot::pointsInView() const
{
    const QCPRange x = xAxis->range();
    const QCPRange y = yAxis->range();
    qint64 count = 0;
    for (const QCPGraph *graph : clusterGraphs) {
        const QSharedPointer<QCPGraphDataContainer> points = graph->data();
        const auto end = points->findEnd(x.upper, false);
        // The points are sorted by x, so those left and right of the view are skipped by search; y
        // has no order and is tested point by point.
        for (auto it = points->findBegin(x.lower, false); it != end; ++it) {
            count += x.contains(it->key) && y.contains(it->value) ? 1 : 0;
        }
    }
    return count;
}

void ClusterPlot::chooseDrawing()
{
    // The veil is created and cleared together with the other overlays, so a null veil means there
    // are no density images either.
    if (!veil) {
        return;
    }
    // Exactly densityLimit points are still drawn one by one. Zooming in lowers the count, so the
    // single points come back.
    dense = pointsInView() > densityLimit;
    applyVisibility();
}

// The one place that decides what is visible, from dense and highlighted: either the graphs and
// the highlighted copies, or the two density images. Change those two first and then call this, or
// both ways of drawing could show at once.
void ClusterPlot::applyVisibility()
{
    for (QCPGraph *graph : clusterGraphs) {
        graph->setVisible(!dense);
    }
    if (greyGraph) {
        greyGraph->setVisible(!dense);
    }
    density->setVisible(dense);
    for (int g = 0; g < highlightGraphs.size(); ++g) {
        highlightGraphs[g]->setVisible(!dense && highlighted.contains(g));
    }
    densityHighlight->set_clusters(highlighted);
    densityHighlight->setVisible(dense && !highlighted.isEmpty());
}

// Dims all points and shows the given clusters above the veil; an empty set lifts it. No points
// are copied or moved, so a change of selection costs little even with many sentences.
void ClusterPlot::highlight_clusters(const QSet<int> &labels)
{
    if (!veil) {
        return;
    }
    veil->setVisible(!labels.isEmpty());
    highlighted = labels;
    applyVisibility();
    if (centerLabels.size() > ClusterColours::kDistinct) {
        // Which numbers show depends on the highlight: the number layer too.
        showReadableNumbers();
        layer(QStringLiteral("centers"))->replot();
    }
    replotHighlight();
}

// Rings the given sentences and the current one over dimmed points. Sentences out of range or
// without a cluster are passed over, and a current of -1 shows no ring of its own.
void ClusterPlot::mark_sentences(const std::vector<int> &sentences, int current)
{
    if (!veil) {
        return;
    }
    QVector<double> x;
    QVector<double> y;
    for (const int sentence : sentences) {
        if (cluster_of(sentence) >= 0) {
            x.append(pointOf[static_cast<size_t>(sentence)].x());
            y.append(pointOf[static_cast<size_t>(sentence)].y());
        }
    }
    markGraph->setData(x, y);
    // Emptied first, so the old ring goes away when there is no current sentence.
    currentGraph->data()->clear();
    if (cluster_of(current) >= 0) {
        currentGraph->addData(pointOf[static_cast<size_t>(current)].x(),
                              pointOf[static_cast<size_t>(current)].y());
    }
    veil->setVisible(!sentences.empty());
    // Marks take the place of a cluster highlight, as both use the same veil.
    highlighted.clear();
    applyVisibility();
    replotHighlight();
}

void ClusterPlot::zoom_to_cluster(int label)
{
    // An empty cluster has no range to zoom to, so the view stays. Past this test both range
    // lookups find something, and their flag needs no check.
    if (label < 0 || label >= clusterGraphs.size() || clusterGraphs[label]->data()->isEmpty()) {
        return;
    }
    bool found = false;
    const QCPRange x = clusterGraphs[label]->getKeyRange(found);
    const QCPRange y = clusterGraphs[label]->getValueRange(found);
    // A cluster on one point (or one line) gets a small share of the whole
    // view around it, not a unit that may be wider than all the data.
    const auto around = [](const QCPRange &range, const QCPRange &home) {
        // With a whole view from 0 to 40, a cluster on the single value 10 gets 8 to 12. Each axis
        // is treated by itself, so a cluster on a vertical line is widened in x and padded as
        // usual in y.
        if (range.size() > 0 || home.size() <= 0) {
            return paddedRange(range.lower, range.upper);
        }
        const double pad = home.size() * kViewMargin;
        return QCPRange(range.lower - pad, range.upper + pad);
    };
    xAxis->setRange(around(x, homeX));
    yAxis->setRange(around(y, homeY));
    replot();
}

void ClusterPlot::center_on(int sentence)
{
    if (cluster_of(sentence) < 0) {
        return;
    }
    // Keeps the width of the view and moves its middle to the sentence, so stepping through
    // sentences does not change the zoom.
    xAxis->setRange(pointOf[static_cast<size_t>(sentence)].x(), xAxis->range().size(),
                    Qt::AlignCenter);
    yAxis->setRange(pointOf[static_cast<size_t>(sentence)].y(), yAxis->range().size(),
                    Qt::AlignCenter);
    replot();
}
