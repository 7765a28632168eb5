// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClusterData.h"
#include "EditBasis.h"
#include "Stop.h"

#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <vector>

// The changes a researcher makes to a run's clusters: a name, two or more
// clusters merged into one, one split in parts. Each gives a new result and
// its record (for run.json); the result given is left as it was, so that an
// edit can be undone by keeping it.
//
// A merge or a split describes the clusters again as a run with those labels
// would, from what the run made them of (EditBasis): keywords,
// representatives, silhouettes (from the distance sums the run scored them
// with), the stability of the clusters changed (against the run's own
// stability runs) and the cross-tables. Nothing else moves: the other
// clusters keep their centres and members, the sentences their places on the
// plot, sentences set aside stay aside.
class ClusterEdits
{
public:
    struct Edited
    {
        ClusterData data;
        QJsonObject edit; // {"edit": "name" | "merge" | "split", ...}; labels from 1
    };

    // Cluster `label` (0 .. k-1) named `name` (blanks at its ends dropped).
    static Edited renamed(const ClusterData &data, int label, const QString &name);

    // The clusters of `labels` (two or more, 0 .. k-1) become one, numbered
    // as the lowest of them; those above it move down to keep 1 .. k.
    static Edited merged(const ClusterData &data, const EditBasis &basis, std::vector<int> labels);
    // Several merges at once (the groups a cut of ClusterTree proposes),
    // each as merged() makes it, in one edit: {"edit": "merge", "groups":
    // [[2, 5], [3, 7, 9]], "into": [2, 3]}, numbers as they were before.
    static Edited merged_groups(const ClusterData &data, const EditBasis &basis,
                                std::vector<std::vector<int>> groups);

    struct SplitOptions
    {
        // Parts to make; 0: found by the silhouette search of 2 .. largest_k
        // (with the knee where the run took it).
        int parts = 0;
        int largest_k = 6;
        std::uint64_t seed = 1;
        numeric::StopCheck stop;
    };
    // Cluster `label` split by a k-means of its own sentences: its first part
    // keeps its number, the others are numbered after the last cluster.
    // Throws numeric::Stopped when asked to stop.
    static Edited split(const ClusterData &data, const EditBasis &basis, int label,
                        const SplitOptions &options);

private:
    // Everything that follows from the labels and centres of `data`.
    static void describe(ClusterData &data, const EditBasis &basis,
                         const std::vector<int> &changed);
};
