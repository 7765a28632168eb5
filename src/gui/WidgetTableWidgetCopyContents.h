// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QTableWidget>
#include <QVariant>

// A table the user sorts by clicking a column header and whose selection the
// Copy key puts on the clipboard as tab-separated text, header line included.
// Cells keep their values' own types, so numbers sort as numbers.
class WidgetTableWidgetCopyContents : public QTableWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WidgetTableWidgetCopyContents)

public:
    explicit WidgetTableWidgetCopyContents(QWidget *parent = nullptr);
    ~WidgetTableWidgetCopyContents() override;

    // Inserts one column per entry, entry i at position i, with a left-aligned header.
    void addHeaderRow(const QVariantList &headers);
    // Appends one row per tuple (value j in column j), then fits the columns.
    void addDictTuples(const QList<QVariantList> &dictTuples);
    void resetRows();
    void resetTable();
    QList<int> getSelectedRowIndexes() const;
    void copyTableItems() const;

    // The text copyTableItems puts on the clipboard for the current selection;
    // empty when nothing is selected.
    QString selectionAsText() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
