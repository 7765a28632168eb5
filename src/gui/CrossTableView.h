// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CrossTable.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QCustomPlot;
class QCPColorMap;

// The clusters against a grouping of their sentences (section, article, a
// collected field) as a heat map: a row per cluster, a column per category,
// each cell coloured by its residual (red: the cluster holds more of the
// category than chance would give it; blue: less), its counts in its
// tooltip. The combo chooses the grouping; a click on a cell asks for its
// sentences to be shown.
class CrossTableView : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CrossTableView)

public:
    explicit CrossTableView(QWidget *parent = nullptr);
    ~CrossTableView() override;

    // The groupings to offer; the first is shown.
    void set_groupings(const QStringList &groupings);
    void show_table(const CrossTable &table);
    // The clusters' names (in label order) that the cells' words give.
    void set_cluster_names(const QStringList &names) { clusterNames = names; }
    void clear();
    const std::optional<CrossTable> &shown() const { return table; }
    // The cell under `pixel` of the map, if any: (cluster, category).
    std::optional<std::pair<int, int>> cell_at(const QPoint &pixel) const;
    // What the tooltip of a cell says.
    QString cell_text(int cluster, int category) const;

    QComboBox *comboGrouping = nullptr;
    QCustomPlot *map = nullptr;

signals:
    void signal_grouping(const QString &by);
    void signal_cell(int cluster, int category);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCPColorMap *colours = nullptr;
    std::optional<CrossTable> table;
    QStringList clusterNames;
};
