// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClusterStability.h"
#include "Rows.h"
#include "Stop.h"

#include <cstdint>
#include <vector>

// How well a run's clusters come back: its final labelling against k-means
// runs from other seeds, on a fixed random sample of the rows above kSample.
class StabilityRuns
{
public:
    static constexpr int kSample = 20000;

    struct Measured
    {
        numeric::ClusterStability stability;
        // The rows the runs clustered (places in the rows given, rising) and
        // each run's labels of them.
        std::vector<int> compared;
        std::vector<std::vector<int>> others;
    };
    // `runs` k-means of k from seed + 1, seed + 2, .... Throws
    // numeric::Stopped when `stop` says so.
    static Measured measure(const numeric::Rows &rows, const std::vector<int> &labels, int k,
                            std::uint64_t seed, int runs, const numeric::StopCheck &stop);
};
