// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterTree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

// Builds the whole tree in the constructor, joining the two closest clusters k - 1 times and
// noting each join in `joined`; the other methods only read that list. Numbers below k are leaves
// and k + i is the join at place i, so a join's children always have lower numbers than its own
// node. collect() walks down from a node, and cut() replays the first joins in order.
ClusterTree::ClusterTree(const numeric::DenseRows &centers, const std::vector<int> &sizes)
    : k(static_cast<int>(centers.rows()))
{
    if (sizes.size() != static_cast<size_t>(k)) {
        throw std::invalid_argument("cluster tree: one size per centre is needed");
    }
    // Lance and Williams' update of Ward's distances (squared, doubled) on
    // a table of every two nodes still apart: k^2 numbers, k^3 steps, for
    // the few hundred clusters a tree can show.
    const auto n = static_cast<size_t>(k);
    std::vector<double> weight(n);
    for (size_t i = 0; i < n; ++i) {
        // An empty cluster counts as one sentence; two weights of 0 would make the distance below
        // 0 / 0.
        weight[i] = std::max(1, sizes[i]);
    }
    std::vector<double> d(n * n, 0.0);
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            const double squared = (centers.row(static_cast<Eigen::Index>(i)) -
                                    centers.row(static_cast<Eigen::Index>(j)))
                                       .squaredNorm();
            // Sizes 1 and 3 with centres 2 apart give 2 * 1 * 3 / 4 * 4 = 6, a height of sqrt(6).
            d[i * n + j] = d[j * n + i] =
                2 * weight[i] * weight[j] / (weight[i] + weight[j]) * squared;
        }
    }
    std::vector<int> node(n);
    std::vector<char> open(n, 1);
    for (size_t i = 0; i < n; ++i) {
        node[i] = static_cast<int>(i);
    }
    for (int step = 0; step + 1 < k; ++step) {
        size_t a = 0;
        size_t b = 0;
        double least = std::numeric_limits<double>::infinity();
        for (size_t i = 0; i < n; ++i) {
            for (size_t j = i + 1; open[i] && j < n; ++j) {
                // The strict comparison leaves ties with the first pair found, so equal distances
                // give the same tree each time.
                if (open[j] && d[i * n + j] < least) {
                    least = d[i * n + j];
                    a = i;
                    b = j;
                }
            }
        }
        // Rounding can take a distance just below 0, which the square root must not see.
        joined.push_back({std::min(node[a], node[b]), std::max(node[a], node[b]),
                          std::sqrt(std::max(0.0, least)),
                          static_cast<int>(weight[a] + weight[b])});
        for (size_t c = 0; c < n; ++c) {
            if (!open[c] || c == a || c == b) {
                continue;
            }
            const double total = weight[a] + weight[b] + weight[c];
            // Three single sentences at 0, 1 and 3 on a line: joining the first two gives (2 * 9 +
            // 2 * 4 - 1 * 1) / 3 = 25 / 3 to the third, the same as from their mean 0.5 with
            // weight 2. The old weights are needed here, so weight[a] grows only after this loop.
            const double merged =
                ((weight[a] + weight[c]) * d[a * n + c] + (weight[b] + weight[c]) * d[b * n + c] -
                 weight[c] * d[a * n + b]) /
                total;
            d[a * n + c] = d[c * n + a] = merged;
        }
        weight[a] += weight[b];
        open[b] = 0;
        // Slot a now stands for the joined node and slot b is closed.
        node[a] = k + step;
    }
}

void ClusterTree::collect(int at, std::vector<int> &into) const
{
    if (at < k) {
        into.push_back(at);
        return;
    }
    const Merge &merge = joined.at(static_cast<size_t>(at - k));
    collect(merge.left, into);
    collect(merge.right, into);
}

std::vector<int> ClusterTree::leaf_order() const
{
    std::vector<int> order;
    if (k > 0) {
        // The last join is the root: with k = 3 it is node 4, the second join. A single cluster
        // has no joins and is its own root.
        collect(joined.empty() ? 0 : 2 * k - 2, order);
    }
    return order;
}

std::vector<int> ClusterTree::leaves_under(int at) const
{
    std::vector<int> found;
    collect(at, found);
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::vector<int>> ClusterTree::cut(int groups) const
{
    // The inner max keeps the bounds in order for an empty tree, which then gives no branches.
    groups = std::clamp(groups, 1, std::max(k, 1));
    // Undo the last merges: the roots of the first k - groups merges.
    std::vector<char> root(static_cast<size_t>(2 * std::max(k, 1)), 0);
    // With k = 5 and 2 groups, the first 3 joins are kept.
    const int kept = k - groups;
    for (int i = 0; i < kept; ++i) {
        const Merge &merge = joined[static_cast<size_t>(i)];
        // A node counts as a root until a later kept join takes it as a child.
        root[static_cast<size_t>(k + i)] = 1;
        root[static_cast<size_t>(merge.left)] = 0;
        root[static_cast<size_t>(merge.right)] = 0;
    }
    std::vector<std::vector<int>> found;
    // Looks at joins only, so a cluster left on its own is not listed.
    for (int i = 0; i < kept; ++i) {
        if (root[static_cast<size_t>(k + i)]) {
            found.push_back(leaves_under(k + i));
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}
