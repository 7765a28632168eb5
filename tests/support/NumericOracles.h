// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Plain, slow forms of what the numeric code computes fast, to test it
// against: every distance, the silhouette from them, Lloyd's means.

#include "EmptyClusters.h"
#include "Matrix.h"
#include "SparseLloyd.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace oracle {

// The Euclidean distance between every two rows.
inline numeric::DenseRows pairwise_distances(const numeric::SparseRows &data)
{
    const numeric::DenseRows rows(data);
    const Eigen::Index n = rows.rows();
    numeric::DenseRows d = numeric::DenseRows::Zero(n, n);
    for (Eigen::Index i = 0; i < n; ++i) {
        for (Eigen::Index j = 0; j < n; ++j) {
            d(i, j) = i == j ? 0.0 : (rows.row(i) - rows.row(j)).norm();
        }
    }
    return d;
}

// The mean silhouette from a table of distances: (b - a) / max(a, b) a row,
// 0 for a row alone in its cluster, 0 with fewer than two clusters in use.
inline double silhouette(const numeric::DenseRows &d, const std::vector<int> &labels, int k)
{
    const Eigen::Index n = d.rows();
    std::vector<Eigen::Index> sizes(static_cast<size_t>(k), 0);
    for (const int label : labels) {
        ++sizes.at(static_cast<size_t>(label));
    }
    if (std::count_if(sizes.begin(), sizes.end(), [](Eigen::Index s) { return s > 0; }) < 2) {
        return 0;
    }
    double total = 0;
    for (Eigen::Index i = 0; i < n; ++i) {
        const int own = labels[static_cast<size_t>(i)];
        if (sizes[static_cast<size_t>(own)] < 2) {
            continue;
        }
        std::vector<double> sums(static_cast<size_t>(k), 0.0);
        for (Eigen::Index j = 0; j < n; ++j) {
            sums[static_cast<size_t>(labels[static_cast<size_t>(j)])] += d(i, j);
        }
        const double a = sums[static_cast<size_t>(own)] /
                         static_cast<double>(sizes[static_cast<size_t>(own)] - 1);
        double b = INFINITY;
        for (int c = 0; c < k; ++c) {
            if (c != own && sizes[static_cast<size_t>(c)] > 0) {
                b = std::min(b, sums[static_cast<size_t>(c)] /
                                    static_cast<double>(sizes[static_cast<size_t>(c)]));
            }
        }
        total += (b - a) / std::max(a, b);
    }
    return total / static_cast<double>(n);
}

// Lloyd's means of the rows of each cluster, summed afresh; an empty cluster
// first takes the row farthest from its centre, by the one policy.
inline numeric::DenseRows means(const numeric::SparseRows &data, numeric::detail::Assignment &a,
                                Eigen::Index k)
{
    std::vector<Eigen::Index> sizes(static_cast<size_t>(k), 0);
    for (const int label : a.labels) {
        ++sizes[static_cast<size_t>(label)];
    }
    numeric::detail::fill_empty_clusters(k, a.labels, sizes, a.distances,
                                         [&](Eigen::Index row, int to) {
                                             --sizes[static_cast<size_t>(a.labels[row])];
                                             ++sizes[static_cast<size_t>(to)];
                                             a.labels[static_cast<size_t>(row)] = to;
                                         });
    numeric::DenseRows sums = numeric::DenseRows::Zero(k, data.cols());
    for (Eigen::Index i = 0; i < data.rows(); ++i) {
        for (numeric::SparseRows::InnerIterator it(data, i); it; ++it) {
            sums(a.labels[static_cast<size_t>(i)], it.col()) += it.value();
        }
    }
    for (Eigen::Index j = 0; j < k; ++j) {
        if (sizes[static_cast<size_t>(j)] > 0) {
            sums.row(j) /= static_cast<double>(sizes[static_cast<size_t>(j)]);
        }
    }
    return sums;
}

} // namespace oracle
