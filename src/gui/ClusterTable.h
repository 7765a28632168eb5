// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClusterData.h"

#include <QSet>
#include <QTableWidget>

// The clusters of a result, a row each: the colour and number they have on
// the plot, their size, mean silhouette and keywords. Rows can be sorted by
// any column; selecting rows names their clusters, a double click asks to
// zoom to one.
class ClusterTable : public QTableWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClusterTable)

public:
    enum Column { Number, Size, Silhouette, Stability, Keywords, ColumnCount };

    explicit ClusterTable(QWidget *parent = nullptr);
    ~ClusterTable() override;

    // `typical`: each cluster's representative sentences, shown with its
    // whole keywords when the pointer rests on its number or keywords.
    void show_clusters(const std::vector<ClusterData::Cluster> &clusters,
                       const std::vector<QStringList> &typical = {});
    void clear_clusters();
    // The labels (0 .. k-1) of the selected rows.
    QSet<int> selected_clusters() const;
    // The row showing cluster `label`; -1 when none does.
    int row_of(int label) const;

signals:
    void signal_selected(const QSet<int> &labels);
    void signal_zoom(int label);
};
