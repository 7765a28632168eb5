// SPDX-License-Identifier: GPL-3.0-or-later
#include "CrossTableView.h"

#include "RunLines.h"

#include <QComboBox>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

namespace {

// Residuals beyond this are coloured as this: a few standard errors already
// say "far more than chance".
constexpr double kStrongest = 4;
constexpr int kLeastMapHeight = 90;
// Pixels a category's name needs down the map's side.
constexpr int kNameSpacing = 16;

// A category's name as the map's axis shows it: an article's identifier by
// its last part ("pone.0000001"), any long name cut.
QString shortName(const QString &name)
{
    static const QString doi = QStringLiteral("10.1371/journal.");
    QString shown = name.startsWith(doi) ? name.mid(doi.size()) : name;
    if (shown.size() > 18) {
        shown = shown.left(17) + QChar(0x2026);
    }
    return shown;
}

} // namespace

CrossTableView::CrossTableView(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    comboGrouping = new QComboBox(this);
    comboGrouping->setToolTip(QStringLiteral("What to cross the clusters with: the sentences' "
                                             "section, their article or a collected field."));
    layout->addWidget(comboGrouping);
    map = new QCustomPlot(this);
    map->setMinimumHeight(kLeastMapHeight);
    map->xAxis->setLabel(QStringLiteral("cluster"));
    map->yAxis->setRangeReversed(true); // the first category at the top
    colours = new QCPColorMap(map->xAxis, map->yAxis);
    // Blue below chance, white at it, red above.
    QCPColorGradient diverging;
    diverging.setColorStopAt(0, QColor(49, 54, 149));
    diverging.setColorStopAt(0.5, Qt::white);
    diverging.setColorStopAt(1, QColor(165, 0, 38));
    colours->setGradient(diverging);
    colours->setDataRange(QCPRange(-kStrongest, kStrongest));
    colours->setInterpolate(false);
    // The key to the colours, beside the map.
    auto *key = new QCPColorScale(map);
    key->setType(QCPAxis::atRight);
    key->setBarWidth(8);
    key->axis()->setLabel(QStringLiteral("residual"));
    key->axis()->setTicker(QSharedPointer<QCPAxisTickerFixed>::create());
    qSharedPointerCast<QCPAxisTickerFixed>(key->axis()->ticker())->setTickStep(2);
    map->plotLayout()->addElement(0, 1, key);
    colours->setColorScale(key);
    key->setDataRange(QCPRange(-kStrongest, kStrongest));
    key->setGradient(diverging);
    layout->addWidget(map, 1);
    map->installEventFilter(this);
    connect(comboGrouping, &QComboBox::currentTextChanged, this, [this](const QString &by) {
        if (!by.isEmpty()) {
            emit signal_grouping(by);
        }
    });
}

CrossTableView::~CrossTableView() = default;

void CrossTableView::set_groupings(const QStringList &groupings)
{
    // Refilling the combo changes its current text; blocked, that emits no signal_grouping, so the
    // caller has to see to the first grouping's table itself.
    const QSignalBlocker quiet(comboGrouping);
    comboGrouping->clear();
    comboGrouping->addItems(groupings);
}

void CrossTableView::clear()
{
    table.reset();
    colours->data()->clear();
    map->replot();
}

void CrossTableView::show_table(const CrossTable &shownTable)
{
    table = shownTable;
    const int k = shownTable.clusters();
    const int m = static_cast<int>(shownTable.categories().size());
    // Clusters across, categories down: the names read level at the left,
    // which a low pane has room for, and the cluster numbers are short.
    colours->data()->setSize(std::max(1, k), std::max(1, m));
    colours->data()->setRange(QCPRange(1, std::max(1, k)), QCPRange(0, std::max(0, m - 1)));
    shownTable.for_each_cell([this](const CrossTable::Cell &cell) {
        colours->data()->setCell(cell.cluster, cell.category,
                                 std::clamp(cell.residual, -kStrongest, kStrongest));
    });
    QSharedPointer<QCPAxisTickerText> names(new QCPAxisTickerText);
    // As many names of many categories (thousands of articles) as the
    // height has room for: the tooltip names each cell.
    const int room = std::max(1, (map->height() - 40) / kNameSpacing);
    for (int g = 0; g < m; g += std::max(1, (m + room - 1) / room)) {
        names->addTick(g, shortName(shownTable.categories()[g]));
    }
    map->yAxis->setTicker(names);
    // Cluster numbers as the table has them; every few of many.
    QSharedPointer<QCPAxisTickerText> numbers(new QCPAxisTickerText);
    const int every = std::max(1, k / 20);
    for (int c = 1; c <= k; c += every) {
        numbers->addTick(c, QString::number(c));
    }
    map->xAxis->setTicker(numbers);
    map->xAxis->setRange(0.5, k + 0.5);
    map->yAxis->setRange(-0.5, m - 0.5);
    map->replot();
}

std::optional<std::pair<int, int>> CrossTableView::cell_at(const QPoint &pixel) const
{
    if (!table || !map->axisRect()->rect().contains(pixel)) {
        return std::nullopt;
    }
    const int cluster = static_cast<int>(std::lround(map->xAxis->pixelToCoord(pixel.x()))) - 1;
    const int category = static_cast<int>(std::lround(map->yAxis->pixelToCoord(pixel.y())));
    if (category < 0 || category >= table->categories().size() || cluster < 0 ||
        cluster >= table->clusters()) {
        return std::nullopt;
    }
    return std::make_pair(cluster, category);
}

QString CrossTableView::cell_text(int cluster, int category) const
{
    const CrossTable::Cell cell = table->at(cluster, category);
    const QString name = table->categories()[category];
    // In one pass: a category's name may hold a '%'.
    return QStringLiteral("%1 \u00b7 %2: %3, %4 % of the cluster and %5 % of %2; "
                          "residual %6")
        .arg(RunLines::cluster_title(cluster, clusterNames.value(cluster)), name,
             cell.count == 1 ? QStringLiteral("1 sentence")
                             : QStringLiteral("%1 sentences").arg(cell.count),
             QString::number(100 * cell.share_of_cluster, 'f', 1),
             QString::number(100 * cell.share_of_category, 'f', 1),
             QString::number(cell.residual, 'f', 1));
}

bool CrossTableView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == map && event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        if (const auto cell = cell_at(help->pos())) {
            QToolTip::showText(help->globalPos(), cell_text(cell->first, cell->second), map);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    if (watched == map && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (const auto cell = cell_at(mouse->pos()); cell && mouse->button() == Qt::LeftButton) {
            emit signal_cell(cell->first, cell->second);
        }
    }
    // A mouse release goes on to the plot, which does its own handling; only the tooltip event
    // ends in this filter.
    return QWidget::eventFilter(watched, event);
}
