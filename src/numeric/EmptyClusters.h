// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Matrix.h"

#include <vector>

namespace numeric::detail {

// The one policy for a cluster that has lost all its rows, on both paths of
// k-means: it takes the row that lies farthest from its own centre among the
// rows whose cluster keeps another member. -1 when there is none (fewer
// distinct places than clusters: nothing to move).
inline Eigen::Index farthestMovableRow(const std::vector<int> &labels,
                                       const std::vector<Eigen::Index> &sizes,
                                       const std::vector<double> &distances)
{
    Eigen::Index far = -1;
    for (size_t i = 0; i < labels.size(); ++i) {
        if (sizes[static_cast<size_t>(labels[i])] > 1 &&
            (far < 0 || distances[i] > distances[static_cast<size_t>(far)])) {
            far = static_cast<Eigen::Index>(i);
        }
    }
    return far;
}

} // namespace numeric::detail
