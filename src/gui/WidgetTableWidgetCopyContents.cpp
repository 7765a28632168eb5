// SPDX-License-Identifier: GPL-3.0-or-later
#include "WidgetTableWidgetCopyContents.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

// Fills a sortable table from lists of variants and turns its selection into tab-separated text.
// addDictTuples adds rows but no columns, so addHeaderRow has to run first, and again after
// resetTable, which drops the columns. The Copy key leads through keyPressEvent to copyTableItems,
// which takes its text from selectionAsText; blankLine supplies the empty fields that the selected
// cells then fill.
QStringList blankLine(int fields)
{
    QStringList line;
    line.reserve(fields);
    for (int i = 0; i < fields; ++i) {
        line << QString();
    }
    return line;
}

} // namespace

WidgetTableWidgetCopyContents::WidgetTableWidgetCopyContents(QWidget *parent) : QTableWidget(parent)
{
    setSortingEnabled(true);
}

WidgetTableWidgetCopyContents::~WidgetTableWidgetCopyContents() = default;

void WidgetTableWidgetCopyContents::addHeaderRow(const QVariantList &headers)
{
    for (int i = 0; i < headers.size(); ++i) {
        insertColumn(i);
        auto *item = new QTableWidgetItem(headers.at(i).toString());
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setHorizontalHeaderItem(i, item);
    }
}

void WidgetTableWidgetCopyContents::addDictTuples(const QList<QVariantList> &dictTuples)
{
    // With sorting on, a row moves as soon as its sort cell is set; keep the
    // rows still until every cell of every new row is in place.
    const bool sorting = isSortingEnabled();
    // A table read at its last row follows the rows as they come.
    const bool atEnd = verticalScrollBar()->value() == verticalScrollBar()->maximum();
    setSortingEnabled(false);
    for (const QVariantList &tuple : dictTuples) {
        const int row = rowCount();
        insertRow(row);
        for (int column = 0; column < tuple.size(); ++column) {
            auto *item = new QTableWidgetItem;
            item->setData(Qt::DisplayRole, tuple.at(column));
            // A cell cut short by its column says the whole of it on hover.
            item->setToolTip(tuple.at(column).toString());
            setItem(row, column, item);
        }
    }
    // Turning sorting back on sorts at once by the header's current section, so row numbers used
    // in the loop no longer point to the same rows from here on.
    setSortingEnabled(sorting);
    resizeColumnsToContents();
    // The position was read before the insertions, as new rows raise the scroll bar's maximum. A
    // table without a scroll range (value 0, maximum 0) counts as read at its end.
    if (atEnd) {
        scrollToBottom();
    }
}

void WidgetTableWidgetCopyContents::resetRows()
{
    // Columns and headers stay, so addDictTuples can follow directly.
    setRowCount(0);
}

void WidgetTableWidgetCopyContents::resetTable()
{
    // clear() removes items and headers but keeps the table's dimensions, hence the two counts set
    // to zero after it.
    clear();
    setRowCount(0);
    setColumnCount(0);
}

QList<int> WidgetTableWidgetCopyContents::getSelectedRowIndexes() const
{
    // The set folds the selected cells of one row into a single index; the order of the result is
    // unspecified.
    QSet<int> rows;
    for (const QModelIndex &index : selectedIndexes()) {
        rows.insert(index.row());
    }
    return rows.values();
}

QString WidgetTableWidgetCopyContents::selectionAsText() const
{
    const QModelIndexList selected = selectedIndexes();
    if (selected.isEmpty()) {
        return QString();
    }
    // The size reaches from the origin to the farthest selected cell: with (2,1) and (4,3)
    // selected, rows is 5 and columns 4, which gives six lines with the header. Unselected cells
    // inside the block stay empty.
    int rows = 0;
    int columns = 0;
    for (const QModelIndex &index : selected) {
        rows = std::max(rows, index.row() + 1);
        columns = std::max(columns, index.column() + 1);
    }
    // The block always starts at row 0 and column 0.
    std::vector<QStringList> grid(static_cast<size_t>(rows), blankLine(columns));
    QStringList header = blankLine(columns);
    for (const QModelIndex &index : selected) {
        if (const QTableWidgetItem *head = horizontalHeaderItem(index.column())) {
            header[index.column()] = head->text();
        }
        if (const QTableWidgetItem *cell = item(index.row(), index.column())) {
            grid[static_cast<size_t>(index.row())][index.column()] = cell->text();
        }
    }
    QString text = header.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (const QStringList &row : grid) {
        text += row.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

void WidgetTableWidgetCopyContents::copyTableItems() const
{
    const QString text = selectionAsText();
    // With nothing selected the clipboard keeps what it held.
    if (!text.isEmpty()) {
        QApplication::clipboard()->setText(text);
    }
}

void WidgetTableWidgetCopyContents::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copyTableItems();
    } else if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else {
        // Other keys go to the base class, which moves the current cell and starts edits.
        QTableWidget::keyPressEvent(event);
    }
}
