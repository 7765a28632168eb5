// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClusterData.h"

#include <QString>

// The lines the window and the command line both say of a finished run, in
// one wording: how well its clusters fit and how well they come back. The
// window shows them as they are; the command line begins them in lower case.
class RunLines
{
public:
    // "Silhouette of these clusters: 0.090 ± 0.002 (a sample of 20,000
    // sentences)", without the margin when every sentence was scored.
    static QString fit(const ClusterData &data);
    // "Stability: adjusted Rand index 0.62 between the final k-means and 5
    // runs from other seeds", with the sample when the runs clustered one;
    // empty when there were no such runs.
    static QString stability(const ClusterData &data);
    // `line` beginning in lower case, as the command line's lines do.
    static QString lowered(const QString &line);
};
