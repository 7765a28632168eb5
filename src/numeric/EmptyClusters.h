// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Matrix.h"

#include <vector>

namespace numeric::detail {

// The one policy for a cluster that has lost all its rows, on both paths of
// k-means (fill_empty_clusters below): it takes the row that lies farthest from its own centre
// among the rows whose cluster keeps another member. -1 when there is none (fewer distinct places
// than clusters: nothing to move).
inline Eigen::Index farthest_movable_row(const std::vector<int> &labels,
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

// Gives each empty cluster of 0 .. k-1 in turn the farthest movable row, by
// `move(row, to)`, which moves the row in the caller's sums and so updates
// `labels` and `sizes`; the row is then on its centre (distance 0). Stops
// when no row can move.
template <class Move>
void fill_empty_clusters(Eigen::Index k, const std::vector<int> &labels,
                         const std::vector<Eigen::Index> &sizes, std::vector<double> &distances,
                         const Move &move)
{
    for (Eigen::Index c = 0; c < k; ++c) {
        if (sizes[static_cast<size_t>(c)] > 0) {
            continue;
        }
        const Eigen::Index far = farthest_movable_row(labels, sizes, distances);
        if (far < 0) {
            break; // fewer distinct places than clusters: nothing to move
        }
        move(far, static_cast<int>(c));
        distances[static_cast<size_t>(far)] = 0;
    }
}

} // namespace numeric::detail
