// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClusterData.h"
#include "EditBasis.h"
#include "EditHistory.h"
#include "EditRunning.h"
#include "RunRecord.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class ClusterEditBar;

// The edits of the result the clustering tab shows: it names, merges and
// splits its clusters (a merge or a split on a thread of its own), keeps
// what they were before for Undo, and keeps the edit bar's tools to what can
// be done. The result stays the tab's: each change is handed to `show`.
class ResultEditor : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResultEditor)

public:
    // The clusters and their record as edited, to be shown in place of the
    // ones shown.
    using Show = std::function<void(ClusterData data, RunRecord run)>;
    // Tells the user why an edit could not be made.
    using Warn = std::function<void(const QString &message)>;

    ResultEditor(ClusterEditBar *bar, Show show, Warn warn, QObject *parent = nullptr);

    // Makes what a result's clusters were made of, when it came without
    // (a report opened again), on a thread of its own; throws why it cannot.
    using Preparation = std::function<SharedEditBasis(const BackgroundCall::StopTest &)>;

    // A new result is shown: nothing to undo, and merging and splitting need
    // `basis`, or one prepared at the first merge or split when `preparable`
    // (neither: they cannot be done).
    void reset(SharedEditBasis basis, bool preparable = false);
    // Whether a merge or a split can start now; when it waits for its basis,
    // `preparation` starts, `adopt` takes the basis made and `then` is asked
    // again.
    bool ready(const std::function<Preparation()> &preparation,
               const std::function<void(const SharedEditBasis &)> &adopt,
               const std::function<void()> &then);
    void select(int clusters);

    void rename(const ClusterData &data, const RunRecord &run, int label, const QString &name);
    void merge(const ClusterData &data, const RunRecord &run, std::vector<int> labels);
    void merge_groups(const ClusterData &data, const RunRecord &run,
                      std::vector<std::vector<int>> groups);
    void split(const ClusterData &data, const RunRecord &run, int label, int parts);
    void undo();
    // Whether a merge or a split is under way.
    bool busy() const { return running != nullptr || preparing != nullptr; }

private:
    using Edit = std::function<ClusterEdits::Edited(const ClusterData &, const EditBasis &,
                                                    const BackgroundCall::StopTest &)>;
    void start(const ClusterData &data, const RunRecord &run, const QString &doing, Edit edit);
    void apply(ClusterData before, const RunRecord &run, ClusterEdits::Edited &edited);
    void refresh();

    ClusterEditBar *bar;
    Show show;
    Warn warn;
    SharedEditBasis basis;
    bool preparable = false;
    std::unique_ptr<BackgroundCall> preparing;
    EditHistory history;
    std::unique_ptr<EditRunning> running;
    QString doing;
    int selected = 0;
};
