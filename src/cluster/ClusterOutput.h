// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClusterData.h"
#include "ClusterReport.h"
#include "RunRecord.h"

#include <QList>
#include <QLockFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Where a clustering run leaves what it made: one folder per cluster holding
// copies of its sentence files, beside the run's report and record (or the
// report alone, in a folder of its own). Refuses what would remove the
// sentences a run reads, or leave earlier cluster folders without a report.
class ClusterOutput
{
public:
    // Said when cluster folders would be written inside the source folder.
    static constexpr char kTargetInsideSource[] =
        "The target folder must not lie inside the source folder. ";

    // Into `target` with cluster folders, or into `report` without them.
    ClusterOutput(QString source, QString target, bool cluster_folders, QString report);

    // True when `target` is `source` or lies below it (links resolved): the
    // next run would read the cluster folders as source text.
    static bool target_inside_source(const QString &source, const QString &target);

    // The folder written into; empty: nothing is written.
    const QString &folder() const { return into; }
    // Fails when writing into the folder would remove the cluster folders of
    // an earlier run that this run reads, or leave them without a report.
    void refuse_clearing_what_is_needed() const;
    // The folder for this run alone, until the lock goes: a second run into
    // it fails at once instead of mixing its folders with this one's. Null
    // when nothing is written. Makes the folder when it is missing.
    std::unique_ptr<QLockFile> lock() const;
    // The name of the lock file in the folder while a run writes into it.
    static constexpr char kLock[] = ".morvane-run.lock";

    using Placed = std::vector<std::pair<ClusterReport::Folder, QList<int>>>;
    // The cluster folders of a labelling: in order of their labels' first
    // occurrence, then by size, each with its sentences in order.
    static Placed cluster_folders(const std::vector<int> &labels, const QStringList &files);
    // Asked before each sentence file with how many of all are written;
    // false stops the writing there (numeric::Stopped is thrown).
    using Going = std::function<bool(int done, int total)>;
    // Copies each sentence file into its cluster's folder below `target`;
    // given `texts` (one per file), writes each file there from its text
    // instead, as the sentence file would hold it.
    static void copy_into(const QString &target, const std::vector<int> &labels,
                          const QStringList &files, const QStringList *texts = nullptr,
                          const Going &going = {});

    // The report's sentences, given each sentence's file as the report names it.
    using Sentences = std::function<std::vector<ClusterReport::Sentence>(const QStringList &)>;
    // Clears the earlier run's folders (telling `warn` what it could not
    // remove), writes the record, the cluster folders and the report. The
    // report comes last, so that a folder with a report is complete.
    // `texts`, when given, are what the files would hold (see copy_into).
    // Stopped while it writes the cluster folders, the folder holds the
    // record of what it began to write (the next run removes it), no report.
    void write(const ClusterData &data, const QStringList &files, const QStringList *texts,
               const Sentences &sentences, const RunRecord &run,
               const std::function<void(const QString &)> &warn, const Going &going = {}) const;

private:
    const QString source;
    const QString target;
    const bool folders;
    const QString into;
};
