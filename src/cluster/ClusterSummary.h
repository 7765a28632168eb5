// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Silhouette.h"

#include <cstdint>
#include <optional>

// How well a run's clusters fit and hold: what the cluster data tells of
// itself and the run's record keeps.
struct ClusterSummary
{
    // The best silhouette of the k search; none when k was given.
    std::optional<double> silhouette;
    // The mean silhouette of the clusters made (of the final k-means, or of
    // the labels given), over the sentences scored: every one that took part,
    // or a sample of ClusterProfile::kSilhouetteSample of them, when the
    // standard error is that of the sample. The search's scores are of its
    // own k-means, which above the search's sample bound start once, not
    // from the final k-means's restarts.
    numeric::SilhouetteEstimate final_silhouette;
    int final_silhouette_rows = 0;
    // The rows of the one random sample that scored every k, and its seed;
    // 0 when every sentence was scored.
    int search_sample = 0;
    std::uint64_t search_sample_seed = 0;
    // The rows of the one random sample the search's k-means clustered, and
    // its seed; 0 when they clustered every sentence.
    int search_fit = 0;
    std::uint64_t search_fit_seed = 0;
    // The k-means runs from other seeds that measured the clusters'
    // stability (0: none), the rows they clustered (a sample above
    // ClusterFiles::kStabilitySample sentences) and the mean adjusted Rand
    // index between every two of all the runs, the final one among them.
    int stability_runs = 0;
    int stability_rows = 0;
    std::optional<double> stability_rand;
};
