// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterTable.h"

#include "ClusterColours.h"
#include "ClusterPlot.h"
#include "ReportColumns.h"

#include <QHeaderView>
#include <QPainter>

#include <algorithm>

namespace {

// Fills a table with one row per cluster and reports what the user does with the rows as signals
// that carry cluster labels. A label is the cluster's index in the vector last given to
// show_clusters. It is stored under kLabelRole in the row's Number cell, because sorting moves
// rows and a row index then says nothing about the cluster. Selection, zooming, renaming and
// row_of read it back from there. Refilling and clearing block the table's own signals, so only
// what happens outside them is reported.
constexpr int kLabelRole = Qt::UserRole;
constexpr int kSwatchSide = 12;
constexpr int kLeastNameWidth = 60;
constexpr int kMostNameWidth = 160;

QIcon swatch(const QColor &colour)
{
    QPixmap image(kSwatchSide, kSwatchSide);
    image.fill(colour);
    QPainter painter(&image);
    painter.setPen(QColor(60, 60, 60));
    // The one-pixel outline reaches one pixel past the given width, so 11 covers pixels 0 to 11 of
    // the 12-pixel image.
    painter.drawRect(0, 0, kSwatchSide - 1, kSwatchSide - 1);
    return QIcon(image);
}

// A number shown with a fixed number of decimals, sorted by its value.
class NumberCell : public QTableWidgetItem
{
public:
    NumberCell(double value, int decimals)
        : QTableWidgetItem(QString::number(value, 'f', decimals)), number(value)
    {
        setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // Compares the stored values, because text order goes wrong for negatives: "-0.10" sorts
    // before "-0.20" as text, though -0.20 is the lower number. Against a cell that is not a
    // NumberCell, such as the blank one of a missing score, the base comparison decides.
    bool operator<(const QTableWidgetItem &other) const override
    {
        const auto *that = dynamic_cast<const NumberCell *>(&other);
        return that ? number < that->number : QTableWidgetItem::operator<(other);
    }

private:
    double number;
};

// Keeps the value's own type in the display role, so integers sort as numbers, 9 before 10. The
// flags leave out editing; show_clusters adds it back for names alone.
QTableWidgetItem *cell(const QVariant &value)
{
    auto *made = new QTableWidgetItem;
    made->setData(Qt::DisplayRole, value);
    made->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return made;
}

} // namespace

ClusterTable::ClusterTable(QWidget *parent) : QTableWidget(0, ColumnCount, parent)
{
    // The report's columns, in the window's order.
    QStringList titles;
    for (const char *key : {"cluster", "name", "size", "silhouette", "stability", "keywords"}) {
        titles << QString::fromUtf8(ReportColumns::cluster(key).title);
    }
    // Titles are assigned by position, so the keys above must follow the order of the column
    // constants. The header items exist only from here on, and the tooltips set below need them.
    setHorizontalHeaderLabels(titles);
    horizontalHeaderItem(Stability)->setToolTip(
        QStringLiteral("How well the cluster comes back when k-means runs again "
                       "from other seeds (1: whole every time). Below about 0.6 it "
                       "is not to be trusted as a topic."));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Only the names can be edited (their cells alone are editable).
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    horizontalHeaderItem(Name)->setToolTip(
        QStringLiteral("Double-click a name (or press F2) to name the cluster; the name goes "
                       "with it onto the plot, into the cross-table and the report."));
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setToolTip(QStringLiteral("Select clusters to highlight them on the plot; double-click one "
                              "to zoom to it, or its name to name it."));
    connect(this, &QTableWidget::itemSelectionChanged, this,
            [this] { emit signal_selected(selected_clusters()); });
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        const QTableWidgetItem *number = item(row, Number);
        // A double-click on a name opens its editor, so it must not zoom as well.
        if (number && column != Name) {
            emit signal_zoom(number->data(kLabelRole).toInt());
        }
    });
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *changed) {
        const QTableWidgetItem *number = item(changed->row(), Number);
        if (changed->column() == Name && number) {
            // After the editor has let go of the cell: the table is drawn
            // again for the name.
            QMetaObject::invokeMethod(
                this,
                [this, label = number->data(kLabelRole).toInt(), name = changed->text().trimmed()] {
                    emit signal_renamed(label, name);
                },
                Qt::QueuedConnection);
        }
    });
}

ClusterTable::~ClusterTable() = default;

// Drops the rows and any selection without emitting signal_selected; the column headers stay.
void ClusterTable::clear_clusters()
{
    const QSignalBlocker quiet(this);
    setRowCount(0);
}

void ClusterTable::show_clusters(const std::vector<ClusterData::Cluster> &clusters,
                                 const std::vector<QStringList> &typical, bool keepOrder)
{
    // Without this, filling the Name cells would look like renames, and dropping the old rows
    // could report a changed selection.
    const QSignalBlocker quiet(this);
    // Read before the table is rebuilt: an edited result keeps the user's sort column and
    // direction, while a new one starts in ascending cluster number.
    const int sortedBy = keepOrder ? horizontalHeader()->sortIndicatorSection() : Number;
    const Qt::SortOrder order =
        keepOrder ? horizontalHeader()->sortIndicatorOrder() : Qt::AscendingOrder;
    // With sorting on, setItem could move a row while it is being filled, and the remaining cells
    // of cluster c would land in another cluster's row.
    setSortingEnabled(false);
    setRowCount(0);
    const int k = static_cast<int>(clusters.size());
    setRowCount(k);
    for (int c = 0; c < k; ++c) {
        const ClusterData::Cluster &cluster = clusters[static_cast<size_t>(c)];
        QTableWidgetItem *number = cell(c + 1);
        // The number shown is one more than the label: label 0 reads as 1.
        number->setData(kLabelRole, c);
        number->setIcon(swatch(ClusterColours::of(c, k)));
        setItem(c, Number, number);
        QTableWidgetItem *name = cell(cluster.name);
        name->setFlags(name->flags() | Qt::ItemIsEditable);
        setItem(c, Name, name);
        setItem(c, Size, cell(cluster.size));
        QTableWidgetItem *silhouette =
            cluster.silhouette
                ? new NumberCell(*cluster.silhouette, ReportColumns::cluster("silhouette").decimals)
                : cell(QVariant());
        // A NumberCell starts with the default item flags, which include editing, so they are
        // narrowed to match the other read-only cells.
        silhouette->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        setItem(c, Silhouette, silhouette);
        QTableWidgetItem *stability =
            cluster.stability
                ? new NumberCell(*cluster.stability, ReportColumns::cluster("stability").decimals)
                : cell(QVariant());
        stability->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        setItem(c, Stability, stability);
        QTableWidgetItem *words = cell(cluster.keywords.join(QLatin1Char(' ')));
        // The whole of the keywords, and the cluster's typical sentences,
        // which the table has no room for.
        QString about = QStringLiteral("<p><b>%1</b></p>")
                            .arg(cluster.keywords.join(QLatin1Char(' ')).toHtmlEscaped());
        // The list of typical sentences may be shorter than that of the clusters; a cluster beyond
        // its end gets a tooltip of keywords alone.
        const QStringList sentences = static_cast<size_t>(c) < typical.size()
                                          ? typical[static_cast<size_t>(c)]
                                          : QStringList();
        for (const QString &sentence : sentences) {
            // Escaped because the tooltip is rich text, where a "<" in a sentence would be read as
            // markup.
            about += QStringLiteral("<p>\u201C%1\u201D</p>").arg(sentence.toHtmlEscaped());
        }
        words->setToolTip(about);
        number->setToolTip(about);
        setItem(c, Keywords, words);
    }
    setSortingEnabled(true);
    // From here on a row's index need not equal its cluster's label.
    sortByColumn(sortedBy, order);
    resizeColumnToContents(Number);
    // Room for a name or two words of one, no more: the keywords need it.
    resizeColumnToContents(Name);
    // A fitted width of 40 becomes 60, 300 becomes 160, and 100 stays as it is.
    setColumnWidth(Name, std::clamp(columnWidth(Name), kLeastNameWidth, kMostNameWidth));
    resizeColumnToContents(Size);
    resizeColumnToContents(Silhouette);
    resizeColumnToContents(Stability);
}

QSet<int> ClusterTable::selected_clusters() const
{
    QSet<int> labels;
    // Asking for the Number column gives one index per selected row, taken from the cell that
    // holds the label.
    for (const QModelIndex &index : selectionModel()->selectedRows(Number)) {
        labels.insert(index.data(kLabelRole).toInt());
    }
    return labels;
}

// Searches row by row, as the current sort decides where a label sits; returns -1 when no row has
// it.
int ClusterTable::row_of(int label) const
{
    for (int row = 0; row < rowCount(); ++row) {
        if (item(row, Number) && item(row, Number)->data(kLabelRole).toInt() == label) {
            return row;
        }
    }
    return -1;
}
