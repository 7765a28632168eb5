// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClusterData.h"
#include "ClusterReport.h"
#include "RunRecord.h"

#include <QString>
#include <QStringList>

#include <functional>

// A report folder (Export Report, --report or Create Clusters) read back as
// the result it was written from: every sentence's row and cluster, each
// cluster's size, scores, keywords and representatives, the k search's curve
// and the run's record. Nothing is written; the texts are not read again.
// The row space is not in a report: the result's centres have no columns,
// and cross-tables are made again from the source folder when asked for.
class ReportReader
{
public:
    struct Opened
    {
        ClusterData data;
        ReportSentences sentences;
        RunRecord run;
    };

    // Thrown when the stop test said yes.
    struct Stopped
    {};

    // Fails naming the file (fail()) when one is missing, unreadable or no
    // regular file, is no report of this program's, was written by a newer
    // version or by a run that did not finish, or disagrees with the others.
    // `stop`, asked every 65,536 rows, ends the reading with Stopped.
    static Opened open(const QString &folder, const std::function<bool()> &stop = {});
};
