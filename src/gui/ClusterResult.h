// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClusterData.h"
#include "ClusterReport.h"
#include "EditBasis.h"
#include "RunRecord.h"
#include "SentenceFolder.h"

#include <QString>
#include <QStringList>

// One clustering result as the clustering tab shows it.
struct ClusterResult
{
    ClusterData data;
    // Every sentence's report row, and the record of the run that made it.
    ReportSentences rows;
    RunRecord run;
    // The sentence files of the points, readable while `folder` is held.
    QStringList files;
    SentenceFolderHold folder;
    // What the clusters were made of, for merging and splitting them; none
    // for a report opened again.
    SharedEditBasis basis;
    // The folder its report is in (opened from there, or written there by
    // Create Clusters), which Save Report writes again; empty: none.
    QString reportFolder;
};
