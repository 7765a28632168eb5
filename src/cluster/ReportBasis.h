// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClusterData.h"
#include "ClusterFiles.h"
#include "ClusterReport.h"
#include "EditBasis.h"
#include "PosTagger.h"
#include "RunRecord.h"

#include <functional>
#include <memory>

// What the clusters of a report opened again were made of, made again from
// the report's own sentences with the settings its run recorded: their words
// counted, their rows in the run's space. The source folder is not read and
// nothing is clustered, so that the report's clusters can be merged and split
// as those of a run just made.
class ReportBasis
{
public:
    // The engine's settings that make it, with `tagger`.
    static ClusterFiles::Settings settings(const ClusterData &data, const ReportSentences &rows,
                                           const RunRecord &run,
                                           std::shared_ptr<const PosTagger> tagger);
    // Makes it on the calling thread; throws with the engine's failure, and
    // numeric::Stopped when `stop` says so.
    static SharedEditBasis make(const ClusterFiles::Settings &settings,
                                const std::function<bool()> &stop = {});
    // What `report`'s clusters were made of, given their words and rows
    // made again (`basis.clustered` the sentences that took part in the run,
    // empty: every one): those it set aside as of no topic leave the list,
    // and the centres and silhouette sums are worked out. Throws when the
    // sentences no longer give the report's clusters.
    static void fit(const ClusterData &report, EditBasis &basis);
    // The report's clusters given what a report does not hold: their
    // centres and the sums behind their silhouettes.
    static void adopt(ClusterData &data, const EditBasis &basis);
};
