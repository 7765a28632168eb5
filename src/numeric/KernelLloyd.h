// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SquaredDistances.h"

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

// Memory the kernel iterations reuse from restart to restart: the sums are
// k x rows, and allocating them afresh each time costs more in page faults
// than the iterations themselves at large k.
struct KernelWorkspace
{
    std::vector<std::int32_t> narrowSums;
    std::vector<float> wideSums;
};

// Runs the iterations from the given seed rows on the table of squared
// distances.
KernelRun kernelLloyd(const SquaredDistances &squares, const std::vector<Eigen::Index> &seeds,
                      int maxIterations, KernelWorkspace &workspace);

} // namespace numeric::detail
