// SPDX-License-Identifier: GPL-3.0-or-later
#include "StabilityRuns.h"

#include "ClusteredRows.h"
#include "KMeans.h"
#include "RowSample.h"

#include <algorithm>
#include <numeric>
#include <optional>

// Clusters the same rows again from other seeds and scores how well the given labels hold up
// against those runs. Reference labels, `compared` and each run's labels share one order, so
// position i means the same row in all of them, sampled or not.
StabilityRuns::Measured StabilityRuns::measure(const numeric::Rows &rows,
                                               const std::vector<int> &labels, int k,
                                               std::uint64_t seed, int runs,
                                               const numeric::StopCheck &stop)
{
    // Exactly kSample rows are still clustered whole; sampling starts at 20001.
    const bool sampled = rows.rows() > kSample;
    const std::vector<int> sample =
        sampled ? numeric::row_sample(rows.rows(), kSample, seed) : std::vector<int>();
    const numeric::HeldRows sampledRows =
        sampled ? numeric::HeldRows::chosen(rows, sample) : numeric::HeldRows();
    const numeric::Rows source = sampled ? sampledRows.view() : rows;
    // Word rows drop the columns no sampled row uses; dense rows fill theirs.
    const std::optional<numeric::SparseRows> compact =
        source.dense() ? std::nullopt : ClusteredRows::used_columns(source.sparse());
    const numeric::Rows part = compact ? numeric::Rows(*compact) : source;
    std::vector<int> reference = labels;
    if (sampled) {
        reference.clear();
        // Keeps the labels in step with the sampled rows: a sample of 4 and 9 gives labels[4],
        // labels[9].
        for (const int row : sample) {
            reference.push_back(labels[static_cast<size_t>(row)]);
        }
    }
    Measured measured;
    if (sampled) {
        measured.compared = sample;
    } else {
        measured.compared.resize(static_cast<size_t>(rows.rows()));
        // Unsampled, each position is its own row: three rows give 0, 1, 2.
        std::iota(measured.compared.begin(), measured.compared.end(), 0);
    }
    numeric::KMeansOptions options;
    options.stop = stop;
    for (int run = 1; run <= runs; ++run) {
        // Asks for no more clusters than rows: k = 8 on 5 rows becomes 5. Counting runs from 1
        // keeps `seed` itself out.
        measured.others.push_back(numeric::kmeans(part,
                                                  std::min<int>(k, static_cast<int>(part.rows())),
                                                  seed + static_cast<std::uint64_t>(run), options)
                                      .labels);
    }
    measured.stability = numeric::cluster_stability(reference, measured.others);
    return measured;
}
