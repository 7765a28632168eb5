// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Stop.h"

#include <cstddef>

namespace numeric {

// Options of a k-means clustering, by what they govern.
struct KMeansOptions
{
    // The k-means++ seedings.
    struct Seeding
    {
        int restarts = 10; // independent seedings; the lowest inertia wins
        // Candidates per centre in the greedy seeding; 0: 2 + ln k. Seedings
        // of many k at once (Seedings) need a fixed number.
        int candidates = 0;
    };
    // Lloyd's iterations on the rows (without a distance table).
    struct Iterations
    {
        int most = 300; // per restart, on either path
        // Stop once the centres move, in sum of squares, by no more than
        // this times the mean column variance.
        double tolerance = 1e-4;
    };
    // The iterations in kernel form on a distance table.
    struct OnTable
    {
        // The memory a thread may hold for the sums over clusters (up to
        // k x rows); beyond it some sums are built again in each iteration
        // instead of kept.
        size_t sums_bytes = size_t(48) << 20;
        // The centres (k x columns, dense) are only formed when asked for; a
        // search that needs the labels alone spares them.
        bool centers = true;
    };

    Seeding seeding;
    Iterations iterations;
    OnTable on_table;
    // Asked before each restart, seeding round and iteration; when it says
    // yes, kmeans throws Stopped.
    StopCheck stop;
};

} // namespace numeric
