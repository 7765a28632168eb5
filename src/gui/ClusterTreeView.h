// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClusterData.h"
#include "ClusterTree.h"

#include <QSet>
#include <QWidget>

#include <optional>
#include <vector>

class QCustomPlot;
class QLabel;
class QPushButton;
class QSpinBox;

// The family tree of the clusters shown (ClusterTree), their numbers along
// the bottom in the tree's order: a click on a branch selects its clusters,
// and a cut into a number of groups (the dashed line) proposes the merges
// of each group, which one press makes.
class ClusterTreeView : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClusterTreeView)

public:
    // Trees of more clusters are not drawn: their leaves could not be read.
    static constexpr int kMostLeaves = 200;

    explicit ClusterTreeView(QWidget *parent = nullptr);
    ~ClusterTreeView() override;

    // The tree of `clusters`; a line saying why when it has none.
    void show_tree(const ClusterData &clusters);
    void clear();
    const std::optional<ClusterTree> &shown() const { return tree; }
    // The merges the cut proposes.
    std::vector<std::vector<int>> proposed() const;
    // The node of the branch drawn near `pixel`; -1 when none is.
    int branch_at(const QPoint &pixel) const;

    QCustomPlot *plot = nullptr;
    QSpinBox *spinGroups = nullptr;
    QPushButton *buttonMerge = nullptr;
    QLabel *labelState = nullptr;

signals:
    // The clusters under a branch clicked.
    void signal_branch(const QSet<int> &labels);
    void signal_merge_groups(const std::vector<std::vector<int>> &groups);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void draw();
    void showCut();

    std::optional<ClusterTree> tree;
    std::vector<double> nodeX; // per node, leaves then merges
    std::vector<double> nodeHeight;
};
