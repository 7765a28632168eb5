// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;

// The tools above the cluster table that change the clusters: Merge the
// selected clusters, Split the selected one (in a number of parts, or as
// many as the silhouette search finds), Undo the last change; and a line
// saying what is under way or why they cannot be used.
class ClusterEditBar : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClusterEditBar)

public:
    explicit ClusterEditBar(QWidget *parent = nullptr);

    // What the tools can do now: `selected` clusters are selected; merging
    // and splitting need what the clusters were made of (`reshapable`);
    // `undo` names the last change (empty: nothing to undo); `busy` says
    // what is under way (empty: nothing).
    void set_state(int selected, bool reshapable, const QString &undo, const QString &busy);
    // Says a line beside the tools until the next state.
    void say(const QString &line);

    QToolButton *buttonMerge = nullptr;
    QToolButton *buttonSplit = nullptr;
    QToolButton *buttonUndo = nullptr;
    QLabel *labelState = nullptr;

    // The parts Split offers; 0 is the search's.
    static constexpr int kMostParts = 5;

signals:
    void signal_merge();
    void signal_split(int parts);
    void signal_undo();
};
