// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterTreeView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

namespace {

// Draws a merge tree of clusters and turns clicks and a cut into signals. `show_tree` builds the
// tree, `draw` places its nodes and branches, and `showCut` lays the dashed line and the proposed
// merges over them, again at each change of the spin box. Nodes share one numbering: the k leaves
// are 0 to k-1, and merge i is node k+i. `nodeX`, `nodeHeight` and `branch_at` all rely on it, so
// they are valid just for the tree now held.
constexpr int kBranchTolerance = 6; // pixels

// Labels count from 0 but are shown from 1, as on the axis: {0, 3} reads "1+4".
QString listed(const std::vector<int> &labels)
{
    QStringList numbers;
    for (const int label : labels) {
        numbers << QString::number(label + 1);
    }
    return numbers.join(QLatin1Char('+'));
}

} // namespace

ClusterTreeView::ClusterTreeView(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *tools = new QHBoxLayout;
    tools->addWidget(new QLabel(QStringLiteral("Cut into"), this));
    spinGroups = new QSpinBox(this);
    spinGroups->setSuffix(QStringLiteral(" groups"));
    spinGroups->setToolTip(QStringLiteral(
        "Cuts the tree so that this many branches are left: the clusters of each branch are "
        "proposed to be merged."));
    tools->addWidget(spinGroups);
    buttonMerge = new QPushButton(QStringLiteral("Merge Groups"), this);
    buttonMerge->setToolTip(QStringLiteral("Merges the clusters of each branch below the cut."));
    tools->addWidget(buttonMerge);
    tools->addStretch();
    layout->addLayout(tools);
    labelState = new QLabel(this);
    labelState->setWordWrap(true);
    layout->addWidget(labelState);
    plot = new QCustomPlot(this);
    plot->yAxis->setLabel(QStringLiteral("distance (Ward)"));
    plot->xAxis->setLabel(QStringLiteral("cluster"));
    // The plot receives the mouse events itself, so clicks on branches are caught in
    // `eventFilter`.
    plot->installEventFilter(this);
    plot->setToolTip(QStringLiteral("Click a branch to select its clusters."));
    layout->addWidget(plot, 1);
    connect(spinGroups, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] { showCut(); });
    connect(buttonMerge, &QPushButton::clicked, this, [this] {
        if (const auto groups = proposed(); !groups.empty()) {
            emit signal_merge_groups(groups);
        }
    });
    // Comes last because it touches the plot, the spin box, the button and the label made above.
    clear();
}

ClusterTreeView::~ClusterTreeView() = default;

void ClusterTreeView::clear()
{
    tree.reset();
    nodeX.clear();
    nodeHeight.clear();
    // The plot owns its curves and the cut line: these calls delete them, so no pointer to either
    // is kept.
    plot->clearPlottables();
    plot->clearItems();
    plot->replot();
    spinGroups->setEnabled(false);
    buttonMerge->setEnabled(false);
    labelState->setText(QStringLiteral("No clusters shown."));
}

void ClusterTreeView::show_tree(const ClusterData &clusters)
{
    const int k = static_cast<int>(clusters.clusters.size());
    // Emptied first, so that each early return below leaves no old tree behind and the controls
    // disabled.
    clear();
    // The tree is built from the centres, which must hold one row per cluster for leaf numbers to
    // be labels.
    if (clusters.kmeans.centers.cols() == 0 || clusters.kmeans.centers.rows() != k) {
        labelState->setText(QStringLiteral(
            "A report opened again holds no centres of its clusters: the tree is drawn once a "
            "merge or a split has read the words of its sentences again."));
        return;
    }
    if (k < 3 || k > kMostLeaves) {
        labelState->setText(k < 3 ? QStringLiteral("A tree needs three clusters or more.")
                                  : QStringLiteral("A tree of more than %1 clusters could not "
                                                   "be read.")
                                        .arg(kMostLeaves));
        return;
    }
    std::vector<int> sizes;
    for (const ClusterData::Cluster &cluster : clusters.clusters) {
        sizes.push_back(cluster.size);
    }
    tree.emplace(clusters.kmeans.centers, sizes);
    draw();
    // Setting the range and the value would each run `showCut`; with the signals held back it runs
    // once, below.
    const QSignalBlocker quiet(spinGroups);
    spinGroups->setRange(1, k);
    // As many groups as clusters means no merge is kept, so a new tree starts with nothing
    // proposed.
    spinGroups->setValue(k);
    spinGroups->setEnabled(true);
    showCut();
}

void ClusterTreeView::draw()
{
    const int k = tree->leaves();
    // k leaves and the k-1 merges that join them: 7 nodes for 4 clusters. Leaves keep height 0.
    nodeX.assign(static_cast<size_t>(2 * k - 1), 0.0);
    nodeHeight.assign(nodeX.size(), 0.0);
    const std::vector<int> order = tree->leaf_order();
    QSharedPointer<QCPAxisTickerText> numbers(new QCPAxisTickerText);
    for (size_t place = 0; place < order.size(); ++place) {
        // A leaf stands at its place in the tree's order, not at its label: with the order 2, 0,
        // 1, leaf 2 is at x = 0 and its tick reads "3".
        nodeX[static_cast<size_t>(order[place])] = static_cast<double>(place);
        numbers->addTick(static_cast<double>(place), QString::number(order[place] + 1));
    }
    plot->xAxis->setTicker(numbers);
    double top = 0;
    QPen pen(QColor(60, 60, 60));
    pen.setWidthF(1.2);
    // Children must come before the merge that joins them, since their x and height are read here.
    // Leaves at 0 and 1 put their merge at 0.5; joining that to a leaf at 2 gives 1.25.
    for (size_t i = 0; i < tree->merges().size(); ++i) {
        const ClusterTree::Merge &merge = tree->merges()[i];
        const auto at = static_cast<size_t>(k) + i;
        const double left = nodeX[static_cast<size_t>(merge.left)];
        const double right = nodeX[static_cast<size_t>(merge.right)];
        nodeX[at] = (left + right) / 2;
        nodeHeight[at] = merge.height;
        top = std::max(top, merge.height);
        // The branch: down to each child's height, and across at its own.
        QCPCurve *branch = new QCPCurve(plot->xAxis, plot->yAxis);
        branch->setPen(pen);
        // A curve keeps its points in the order given, so it can go straight up and down; a graph
        // would sort them by x.
        branch->setData(QVector<double>{left, left, right, right},
                        QVector<double>{nodeHeight[static_cast<size_t>(merge.left)], merge.height,
                                        merge.height,
                                        nodeHeight[static_cast<size_t>(merge.right)]});
        branch->setSelectable(QCP::stNone);
    }
    plot->xAxis->setRange(-0.7, k - 0.3);
    // The tiny addition keeps the range from having no extent when all merges have height 0.
    plot->yAxis->setRange(0, top * 1.05 + 1e-12);
    plot->replot();
}

std::vector<std::vector<int>> ClusterTreeView::proposed() const
{
    return tree ? tree->cut(spinGroups->value()) : std::vector<std::vector<int>>();
}

void ClusterTreeView::showCut()
{
    // Takes away the line of the previous cut, the one item this view puts on the plot.
    plot->clearItems();
    if (!tree) {
        return;
    }
    const std::vector<std::vector<int>> groups = proposed();
    // The dashed line between the last merge kept and the first undone.
    const int k = tree->leaves();
    // Each merge leaves one group fewer, so the first k - groups merges are kept. With 5 clusters
    // and 3 groups that is 2: the line goes halfway between the heights of merges[1] and
    // merges[2]. This needs the merges in order of rising height.
    const int kept = k - spinGroups->value();
    const auto &merges = tree->merges();
    const double below = kept > 0 ? merges[static_cast<size_t>(kept - 1)].height : 0.0;
    // With a single group no merge is undone, and the line lies on the last one's height.
    const double above = kept < k - 1 ? merges[static_cast<size_t>(kept)].height : below;
    auto *line = new QCPItemStraightLine(plot);
    line->point1->setCoords(0, (below + above) / 2);
    line->point2->setCoords(1, (below + above) / 2);
    QPen dashed(QColor(200, 40, 40));
    dashed.setStyle(Qt::DashLine);
    line->setPen(dashed);
    QStringList merges_;
    for (const std::vector<int> &group : groups) {
        merges_ << listed(group);
    }
    labelState->setText(groups.empty()
                            ? QStringLiteral("Lower the groups to propose merges.")
                            : QStringLiteral("Proposed merges: %1").arg(merges_.join(", ")));
    buttonMerge->setEnabled(!groups.empty());
    plot->replot();
}

// Looks just at the bar across the top of each branch, not at its legs. Distances are taken in
// pixels, so the reach is the same at any axis scale.
int ClusterTreeView::branch_at(const QPoint &pixel) const
{
    if (!tree) {
        return -1;
    }
    const int k = tree->leaves();
    int best = -1;
    double nearest = kBranchTolerance;
    for (size_t i = 0; i < tree->merges().size(); ++i) {
        const ClusterTree::Merge &merge = tree->merges()[i];
        const double left = plot->xAxis->coordToPixel(nodeX[static_cast<size_t>(merge.left)]);
        const double right = plot->xAxis->coordToPixel(nodeX[static_cast<size_t>(merge.right)]);
        const double y = plot->yAxis->coordToPixel(merge.height);
        // The bar's ends reach out by the tolerance, but its height must be nearer than that: 5
        // pixels off hits, 6 does not. Between equally near bars the first merge stays.
        if (pixel.x() >= std::min(left, right) - kBranchTolerance &&
            pixel.x() <= std::max(left, right) + kBranchTolerance &&
            std::abs(pixel.y() - y) < nearest) {
            nearest = std::abs(pixel.y() - y);
            best = k + static_cast<int>(i);
        }
    }
    return best;
}

bool ClusterTreeView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == plot && event->type() == QEvent::MouseButtonRelease) {
        const auto *click = static_cast<QMouseEvent *>(event);
        // A node of 0 or more also means that there is a tree, as `branch_at` gives -1 without
        // one.
        if (const int node = branch_at(click->pos()); node >= 0) {
            QSet<int> labels;
            for (const int label : tree->leaves_under(node)) {
                labels.insert(label);
            }
            emit signal_branch(labels);
        }
    }
    // The event is passed on, not consumed, so the plot still handles the release itself.
    return QWidget::eventFilter(watched, event);
}
