// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClusterData.h"
#include "ClusterReport.h"
#include "CrossTable.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Two runs' clusters of the same sentences side by side (another k, seed or
// weighting): how the sentences of each cluster of the one fall into the
// clusters of the other, and how alike the two labellings are.
class RunComparison
{
public:
    // Why two reports' sentences cannot be compared (other sentences, or in
    // another order); nothing when they are the same.
    static std::optional<QString> mismatch(const ReportSentences &shown,
                                           const ReportSentences &other);

    // `other`'s clusters as a grouping of the sentences: "Cluster 3", or
    // "Cluster 3 (Methods)" when named, "Set aside" for a sentence it set
    // aside; and those categories in the order of the clusters.
    static QStringList categories(const ClusterData &other);
    static QStringList order(const ClusterData &other);

    // The adjusted Rand index of the two labellings over the sentences both
    // clustered; none when fewer than two are.
    static std::optional<double> adjusted_rand(const std::vector<int> &shown,
                                               const std::vector<int> &other);
};
