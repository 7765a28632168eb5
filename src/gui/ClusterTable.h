// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClusterData.h"

#include <QSet>
#include <QTableWidget>

// The clusters of a result, a row each: the colour and number they have on
// the plot, their name, size, mean silhouette and keywords. Rows can be
// sorted by any column; selecting rows names their clusters, a double click
// asks to zoom to one, and one on the name (or F2) lets it be typed.
class ClusterTable : public QTableWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClusterTable)

public:
    enum Column { Number, Name, Size, Silhouette, Stability, Keywords, ColumnCount };

    explicit ClusterTable(QWidget *parent = nullptr);
    ~ClusterTable() override;

    // `typical`: each cluster's representative sentences, shown with its
    // whole keywords when the pointer rests on its number or keywords.
    // The rows come sorted by number, or with `keepOrder` in the order the
    // user chose (the same clusters edited).
    void show_clusters(const std::vector<ClusterData::Cluster> &clusters,
                       const std::vector<QStringList> &typical = {}, bool keepOrder = false);
    void clear_clusters();
    // The labels (0 .. k-1) of the selected rows.
    QSet<int> selected_clusters() const;
    // The row showing cluster `label`; -1 when none does.
    int row_of(int label) const;

signals:
    void signal_selected(const QSet<int> &labels);
    void signal_zoom(int label);
    // A name typed into the Name column (blanks at its ends dropped).
    void signal_renamed(int label, const QString &name);
};
