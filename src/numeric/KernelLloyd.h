// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SquaredDistances.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace numeric::detail {

// Lloyd's iterations in kernel form, for when every pairwise distance is at
// hand: |x - mean(C)|^2 = mean_{y in C} d(x, y)^2 - mean_{y, z in C} d(y, z)^2 / 2.
// One pass over the distance table per iteration, whatever k and the number
// of columns; it stops when no label changes.
struct KernelRun
{
    std::vector<int> labels;
    double inertia = 0;
    int iterations = 0;
};

// Memory the kernel iterations reuse from restart to restart: the sums over
// clusters, up to k x rows, held within `max_bytes` (three quarters for the
// sums kept from pass to pass, a quarter for those built afresh in each
// pass). Allocating them afresh each time costs more in page faults than the
// iterations themselves at large k.
struct KernelWorkspace
{
    size_t max_bytes = 0;
    std::vector<std::int32_t> narrowSums;
    std::vector<std::int32_t> narrowChunk;
    std::vector<float> wideSums;
    std::vector<float> wideChunk;
};

// Where the iterations start: every row's label and its squared distance to
// the centre of that label.
struct KernelStart
{
    std::vector<int> labels;
    std::vector<double> distances;
};

// Runs the iterations for k clusters from the given start on the table of
// squared distances. With maxIterations <= 0 the start is the result.
KernelRun kernel_lloyd(const SquaredDistances &squares, int k, KernelStart start, int maxIterations,
                       KernelWorkspace &workspace);

} // namespace numeric::detail
