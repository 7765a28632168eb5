// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

// The colour of each cluster, wherever a cluster is drawn (the plot, the
// cluster table's swatches).
class ClusterColours
{
public:
    // Clusters whose colours are told apart at a glance; more get the jet
    // map's, told apart only by their place on it.
    static constexpr int kDistinct = 20;

    // The colour of cluster `label` of `k`: up to seven clusters the jet
    // map's (its low end when k is 1), eight to twenty one each of twenty
    // contrasting colours, more the jet map's again.
    static QColor of(int label, int k);
};
