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

    // `runs` k-means of k from seed + 1, seed + 2, ...; the rows they
    // clustered go to `compared`. Throws numeric::Stopped when `stop` says so.
    static numeric::ClusterStability measure(const numeric::Rows &rows,
                                             const std::vector<int> &labels, int k,
                                             std::uint64_t seed, int runs,
                                             const numeric::StopCheck &stop, int &compared);
};
