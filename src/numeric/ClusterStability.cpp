// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterStability.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>

namespace numeric {

namespace {

// One more than the largest label, so {0, 2, 2} gives 3 with label 1 as an empty cluster; no rows
// give 0.
int labelCount(const std::vector<int> &labels)
{
    int most = -1;
    for (const int label : labels) {
        if (label < 0) {
            throw std::invalid_argument("cluster stability: a label is negative");
        }
        most = std::max(most, label);
    }
    return most + 1;
}

// The rows two labellings share per pair of labels, and each label's size.
struct Contingency
{
    // Only label pairs that occur get a cell, so there are at most as many cells as rows.
    std::map<std::pair<int, int>, double> cells;
    std::vector<double> rowSizes;
    std::vector<double> columnSizes;

    // Both labelCount calls run before the body, so a negative label throws before it can serve as
    // an index. The length check must precede the loop, which reads b at each index of a.
    Contingency(const std::vector<int> &a, const std::vector<int> &b)
        : rowSizes(static_cast<size_t>(labelCount(a)))
        , columnSizes(static_cast<size_t>(labelCount(b)))
    {
        if (a.size() != b.size()) {
            throw std::invalid_argument("cluster stability: the labellings differ in length");
        }
        for (size_t i = 0; i < a.size(); ++i) {
            cells[{a[i], b[i]}] += 1;
            rowSizes[static_cast<size_t>(a[i])] += 1;
            columnSizes[static_cast<size_t>(b[i])] += 1;
        }
    }
};

// Unordered pairs among n rows: 4 rows give 6, while 0 or 1 give none.
double pairs(double n)
{
    return n * (n - 1) / 2;
}

} // namespace

double adjusted_rand_index(const std::vector<int> &a, const std::vector<int> &b)
{
    const Contingency table(a, b);
    double together = 0;
    for (const auto &cell : table.cells) {
        together += pairs(cell.second);
    }
    double inA = 0;
    for (const double size : table.rowSizes) {
        inA += pairs(size);
    }
    double inB = 0;
    for (const double size : table.columnSizes) {
        inB += pairs(size);
    }
    const double all = pairs(static_cast<double>(a.size()));
    // Fewer than two rows form no pair, and the division below would be by zero.
    if (all <= 0) {
        return 1;
    }
    // For {0,0,1,1} and {0,0,1,2}, together is 1, inA 2, inB 1 and all 6: expected is 1/3, most
    // 1.5, and the index 4/7.
    const double expected = inA * inB / all;
    const double most = (inA + inB) / 2;
    // Both partitions trivial alike (one cluster, or singletons): the same.
    return most == expected ? 1 : (together - expected) / (most - expected);
}

ClusterStability cluster_stability(const std::vector<int> &reference,
                                   const std::vector<std::vector<int>> &others)
{
    ClusterStability stability;
    const int k = labelCount(reference);
    stability.clusters.assign(static_cast<size_t>(k), others.empty() ? 1.0 : 0.0);
    for (const std::vector<int> &other : others) {
        const Contingency table(reference, other);
        std::vector<double> best(static_cast<size_t>(k), 0);
        for (const auto &[labels, shared] : table.cells) {
            const auto [mine, theirs] = labels;
            // Shared rows are in both sizes, so they are taken off once: sizes 4 and 3 sharing 2
            // join to 5 and score 0.4.
            const double joined = table.rowSizes[static_cast<size_t>(mine)] +
                                  table.columnSizes[static_cast<size_t>(theirs)] - shared;
            double &kept = best[static_cast<size_t>(mine)];
            kept = std::max(kept, shared / joined);
        }
        // A reference label without rows has no cell, so its best stays 0 here.
        for (int c = 0; c < k; ++c) {
            stability.clusters[static_cast<size_t>(c)] +=
                best[static_cast<size_t>(c)] / static_cast<double>(others.size());
        }
    }
    // Every pair of labellings, the reference among them.
    std::vector<const std::vector<int> *> all{&reference};
    for (const std::vector<int> &other : others) {
        all.push_back(&other);
    }
    double sum = 0;
    int count = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        // Starting past i takes each pair once and no labelling with itself: two others give three
        // pairs.
        for (size_t j = i + 1; j < all.size(); ++j) {
            sum += adjusted_rand_index(*all[i], *all[j]);
            ++count;
        }
    }
    stability.mean_adjusted_rand = count > 0 ? sum / count : 1;
    return stability;
}

} // namespace numeric
