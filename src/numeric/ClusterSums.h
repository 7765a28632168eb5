// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "VectorClones.h"

#include <Eigen/Core>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

namespace numeric::detail {

// Four lanes of doubles. GCC's vector extensions give blends and whole
// stores where plain loops become conditional stores, which are slow on
// some processors. The lanes never cross a function boundary that is not
// inlined, so the calling convention's warning about them (-Wpsabi) does not
// apply; the build turns it off for the kernel iterations.
using Lanes = double __attribute__((vector_size(32)));

// Four table entries or sums in one vector.
template <class Entry>
struct FourOf;
template <>
struct FourOf<std::uint16_t>
{
    using Type = std::uint16_t __attribute__((vector_size(8)));
};
template <>
struct FourOf<std::int32_t>
{
    using Type = std::int32_t __attribute__((vector_size(16)));
};
template <>
struct FourOf<float>
{
    using Type = float __attribute__((vector_size(16)));
};

// Four entries from `at` on, as doubles.
template <class Entry>
APP_INLINE_INTO_CLONES Lanes lanes_at(const Entry *at)
{
    typename FourOf<Entry>::Type entries;
    std::memcpy(&entries, at, sizeof entries);
    if constexpr (std::is_same_v<Entry, std::uint16_t>) {
        // Widened to 32 bits first: a direct conversion goes lane by lane.
        return __builtin_convertvector(__builtin_convertvector(entries, FourOf<std::int32_t>::Type),
                                       Lanes);
    } else {
        return __builtin_convertvector(entries, Lanes);
    }
}

// For x < count: where value(x) = row[x] * scale - offset (row[x] itself
// unless `scaled`) is below best[x], best[x] becomes value(x) and chosen[x]
// becomes label. Clusters met in rising order keep the first of equally
// near ones by the strict comparison; out of order, an equal value takes
// the lower label.
template <bool scaled, bool inOrder, class Entry>
APP_INLINE_INTO_CLONES void nearer_of(const Entry *row, double scale, double offset, double label,
                                      double *best, double *chosen, Eigen::Index count)
{
    const Lanes scales = {scale, scale, scale, scale};
    const Lanes offsets = {offset, offset, offset, offset};
    const Lanes labels = {label, label, label, label};
    Eigen::Index x = 0;
    for (; x + 4 <= count; x += 4) {
        const Lanes value = scaled ? lanes_at(row + x) * scales - offsets : lanes_at(row + x);
        Lanes nearest;
        Lanes chosenHere;
        std::memcpy(&nearest, best + x, sizeof nearest);
        std::memcpy(&chosenHere, chosen + x, sizeof chosenHere);
        const auto nearer = inOrder
                                ? value < nearest
                                : (value < nearest) | ((value == nearest) & (labels < chosenHere));
        nearest = nearer ? value : nearest;
        chosenHere = nearer ? labels : chosenHere;
        std::memcpy(best + x, &nearest, sizeof nearest);
        std::memcpy(chosen + x, &chosenHere, sizeof chosenHere);
    }
    for (; x < count; ++x) {
        const double value =
            scaled ? static_cast<double>(row[x]) * scale - offset : static_cast<double>(row[x]);
        if (value < best[x] || (!inOrder && value == best[x] && label < chosen[x])) {
            best[x] = value;
            chosen[x] = label;
        }
    }
}

// For x < count: keys[x] becomes the smaller of itself and row[x] in the high
// half, label in the low half. The smallest key of a row x is then its
// nearest single-row cluster, the lowest label among equally near ones,
// found eight lanes at a time with AVX2.
APP_INLINE_INTO_CLONES void nearer_single(const std::uint16_t *row, std::uint32_t label,
                                          std::uint32_t *keys, Eigen::Index count)
{
    for (Eigen::Index x = 0; x < count; ++x) {
        keys[x] = std::min(keys[x], (static_cast<std::uint32_t>(row[x]) << 16) | label);
    }
}

// sums(c, x), the squared distances from row x to the rows of cluster c, for
// the clusters that need them: those that have held two rows or more. A
// cluster of one row reads that row's distances in the table instead, so at
// large k, where most clusters are single rows, little is built or kept.
// The sums are built once and then moved along with the rows that change
// cluster, for as many clusters as the workspace's bound allows; the sums of
// the clusters beyond it are built afresh in each pass, a bounded number of
// clusters at a time.
// Its members are inlined into the vector clones of the kernel iterations.
template <class Table, class Sum>
class ClusterSums
{
public:
    using Entry = typename Table::Scalar;

    APP_INLINE_INTO_CLONES ClusterSums(const Table &table, Eigen::Index k,
                                       std::vector<int> &rowLabels, std::vector<Sum> &sumStorage,
                                       std::vector<Sum> &chunkStorage, size_t maxBytes)
        : squares(table)
        , n(table.rows())
        , labels(rowLabels)
        , storage(sumStorage)
        , chunk(chunkStorage)
        , keptRows(rowsIn(maxBytes / 4 * 3))
        , chunkRows(rowsIn(maxBytes / 4))
        , sizes(static_cast<size_t>(k), 0)
        , slots(static_cast<size_t>(k), none)
        , single(static_cast<size_t>(k), -1)
        , within(static_cast<size_t>(k), 0.0)
        , changed(static_cast<size_t>(k), 0)
    {
        for (const int label : labels) {
            ++sizes[static_cast<size_t>(label)];
        }
        Eigen::Index used = 0;
        for (Eigen::Index c = 0; c < k; ++c) {
            if (sizes[static_cast<size_t>(c)] > 1) {
                slots[static_cast<size_t>(c)] = used < keptRows ? used++ : spilled;
            }
        }
        // Reserved to the bound: pages not written are not taken.
        storage.clear();
        storage.reserve(static_cast<size_t>(keptRows * n));
        storage.resize(static_cast<size_t>(used * n), Sum(0));
        for (Eigen::Index y = 0; y < n; ++y) {
            const int label = labels[static_cast<size_t>(y)];
            if (slots[static_cast<size_t>(label)] >= 0) {
                add(sumsOf(label), y); // symmetric: row y is column y
            } else if (slots[static_cast<size_t>(label)] == none) {
                single[static_cast<size_t>(label)] = y;
            }
        }
    }

    Eigen::Index size(Eigen::Index c) const { return sizes[static_cast<size_t>(c)]; }
    const std::vector<Eigen::Index> &all_sizes() const { return sizes; }

    // Every row's nearest cluster and its squared distance to that cluster's
    // mean: distance(x, c) = sums(c, x) / |c| - within(c) / (2 |c|^2), where
    // within(c) sums sums(c, y) over the rows y of c; for a single row that
    // is the table's distance.
    APP_INLINE_INTO_CLONES void nearest(double *best, double *chosen)
    {
        std::fill(best, best + n, std::numeric_limits<double>::infinity());
        std::fill(within.begin(), within.end(), 0.0);
        for (Eigen::Index x = 0; x < n; ++x) {
            const int label = labels[static_cast<size_t>(x)];
            if (slots[static_cast<size_t>(label)] >= 0) {
                within[static_cast<size_t>(label)] += static_cast<double>(sumsOf(label)[x]);
            }
        }
        // Single rows of a 16-bit table are compared in whole numbers apart,
        // kept from pass to pass, and merged at the end.
        constexpr bool whole = std::is_same_v<Entry, std::uint16_t>;
        const bool keysKept = whole && keysReady;
        if constexpr (whole) {
            if (keysKept) {
                updateKeys();
            } else {
                keys.assign(static_cast<size_t>(n), std::numeric_limits<std::uint32_t>::max());
            }
        }
        bool anySpilled = false;
        bool anySingle = false;
        for (Eigen::Index c = 0; c < static_cast<Eigen::Index>(sizes.size()); ++c) {
            const Eigen::Index slot = slots[static_cast<size_t>(c)];
            if (sizes[static_cast<size_t>(c)] == 0) {
                continue;
            }
            if (slot >= 0) {
                nearer_of<true, true>(sumsOf(static_cast<int>(c)), 1 / sizeOf(c), offsetOf(c),
                                      static_cast<double>(c), best, chosen, n);
            } else if (slot == none) {
                const Entry *row = squares.row(single[static_cast<size_t>(c)]).data();
                if constexpr (whole) {
                    if (!keysKept) {
                        nearer_single(row, static_cast<std::uint32_t>(c), keys.data(), n);
                    }
                    anySingle = true;
                } else {
                    nearer_of<false, true>(row, 1.0, 0.0, static_cast<double>(c), best, chosen, n);
                }
            } else {
                anySpilled = true;
            }
        }
        if (anySpilled) {
            nearestSpilled(best, chosen);
        }
        keysReady = whole;
        if (anySingle) {
            for (Eigen::Index x = 0; x < n; ++x) {
                const std::uint32_t key = keys[static_cast<size_t>(x)];
                const auto value = static_cast<double>(key >> 16);
                const auto label = static_cast<double>(key & 0xffffU);
                if (value < best[x] || (value == best[x] && label < chosen[x])) {
                    best[x] = value;
                    chosen[x] = label;
                }
            }
        }
    }

    APP_INLINE_INTO_CLONES void move(Eigen::Index y, int to)
    {
        const int from = labels[static_cast<size_t>(y)];
        if (slots[static_cast<size_t>(from)] >= 0) {
            subtract(sumsOf(from), y);
        } else {
            singleChanged(from);
        }
        const Eigen::Index slot = slots[static_cast<size_t>(to)];
        if (slot == none) {
            singleChanged(to);
        }
        if (slot >= 0) {
            add(sumsOf(to), y);
        } else if (slot == none && sizes[static_cast<size_t>(to)] == 0) {
            single[static_cast<size_t>(to)] = y;
        } else if (slot == none) {
            // A single row gets company: its cluster needs sums from now on.
            const auto used = static_cast<Eigen::Index>(storage.size()) / n;
            if (used < keptRows) {
                slots[static_cast<size_t>(to)] = used;
                storage.resize(storage.size() + static_cast<size_t>(n), Sum(0));
                add(sumsOf(to), single[static_cast<size_t>(to)]);
                add(sumsOf(to), y);
            } else {
                slots[static_cast<size_t>(to)] = spilled;
            }
        }
        --sizes[static_cast<size_t>(from)];
        ++sizes[static_cast<size_t>(to)];
        labels[static_cast<size_t>(y)] = to;
    }

private:
    static constexpr Eigen::Index none = -1;    // no sums: empty or a single row
    static constexpr Eigen::Index spilled = -2; // sums built in each pass

    Eigen::Index rowsIn(size_t bytes) const
    {
        const size_t row = static_cast<size_t>(std::max<Eigen::Index>(n, 1)) * sizeof(Sum);
        return std::max<Eigen::Index>(1, static_cast<Eigen::Index>(bytes / row));
    }
    double sizeOf(Eigen::Index c) const
    {
        return static_cast<double>(sizes[static_cast<size_t>(c)]);
    }
    double offsetOf(Eigen::Index c) const
    {
        return within[static_cast<size_t>(c)] / (2 * sizeOf(c) * sizeOf(c));
    }

    APP_INLINE_INTO_CLONES void singleChanged(int c)
    {
        if (!changed[static_cast<size_t>(c)]) {
            changed[static_cast<size_t>(c)] = 1;
            changes.push_back(c);
        }
    }

    // Brings the kept keys up to date with the single-row clusters that
    // changed since the last pass: a row whose key named one of them is
    // measured again against every single row (along its own row of the
    // table), and every row meets the clusters that are single rows now.
    APP_INLINE_INTO_CLONES void updateKeys()
    {
        if (changes.empty()) {
            return;
        }
        singles.clear();
        for (size_t c = 0; c < sizes.size(); ++c) {
            if (slots[c] == none && sizes[c] == 1) {
                singles.emplace_back(static_cast<std::uint32_t>(c), single[c]);
            }
        }
        constexpr std::uint32_t noKey = std::numeric_limits<std::uint32_t>::max();
        for (Eigen::Index x = 0; x < n; ++x) {
            std::uint32_t &key = keys[static_cast<size_t>(x)];
            if (key == noKey || !changed[key & 0xffffU]) {
                continue;
            }
            const Entry *row = squares.row(x).data();
            key = noKey;
            for (const auto &[c, member] : singles) {
                key = std::min(key, (static_cast<std::uint32_t>(row[member]) << 16) | c);
            }
        }
        for (const int c : changes) {
            if (slots[static_cast<size_t>(c)] == none && sizes[static_cast<size_t>(c)] == 1) {
                nearer_single(squares.row(single[static_cast<size_t>(c)]).data(),
                              static_cast<std::uint32_t>(c), keys.data(), n);
            }
            changed[static_cast<size_t>(c)] = 0;
        }
        changes.clear();
    }

    // The spilled clusters, chunkRows at a time: their sums built from their
    // rows, then read like the others.
    APP_INLINE_INTO_CLONES void nearestSpilled(double *best, double *chosen)
    {
        const auto k = static_cast<Eigen::Index>(sizes.size());
        std::vector<Eigen::Index> inChunk(sizes.size(), -1);
        std::vector<Eigen::Index> members;
        for (Eigen::Index c = 0; c < k;) {
            members.clear();
            for (; c < k && static_cast<Eigen::Index>(members.size()) < chunkRows; ++c) {
                if (slots[static_cast<size_t>(c)] == spilled && sizes[static_cast<size_t>(c)] > 0) {
                    inChunk[static_cast<size_t>(c)] = static_cast<Eigen::Index>(members.size());
                    members.push_back(c);
                }
            }
            chunk.assign(members.size() * static_cast<size_t>(n), Sum(0));
            for (Eigen::Index y = 0; y < n; ++y) {
                const Eigen::Index at =
                    inChunk[static_cast<size_t>(labels[static_cast<size_t>(y)])];
                if (at >= 0) {
                    add(chunk.data() + at * n, y);
                }
            }
            for (Eigen::Index y = 0; y < n; ++y) {
                const auto label = static_cast<size_t>(labels[static_cast<size_t>(y)]);
                if (inChunk[label] >= 0) {
                    within[label] +=
                        static_cast<double>(chunk[static_cast<size_t>(inChunk[label] * n + y)]);
                }
            }
            for (size_t i = 0; i < members.size(); ++i) {
                const Eigen::Index cluster = members[i];
                nearer_of<true, false>(chunk.data() + static_cast<Eigen::Index>(i) * n,
                                       1 / sizeOf(cluster), offsetOf(cluster),
                                       static_cast<double>(cluster), best, chosen, n);
                inChunk[static_cast<size_t>(cluster)] = -1;
            }
        }
    }

    Sum *sumsOf(int c) { return storage.data() + slots[static_cast<size_t>(c)] * n; }
    const Sum *sumsOf(int c) const { return storage.data() + slots[static_cast<size_t>(c)] * n; }
    APP_INLINE_INTO_CLONES void add(Sum *to, Eigen::Index y) const
    {
        const Entry *row = squares.row(y).data();
        for (Eigen::Index x = 0; x < n; ++x) {
            to[x] += static_cast<Sum>(row[x]);
        }
    }
    APP_INLINE_INTO_CLONES void subtract(Sum *from, Eigen::Index y) const
    {
        const Entry *row = squares.row(y).data();
        for (Eigen::Index x = 0; x < n; ++x) {
            from[x] -= static_cast<Sum>(row[x]);
        }
    }

    const Table &squares;
    const Eigen::Index n;
    std::vector<int> &labels;
    std::vector<Sum> &storage;
    std::vector<Sum> &chunk;
    const Eigen::Index keptRows;  // clusters whose sums are kept
    const Eigen::Index chunkRows; // spilled clusters built at a time
    std::vector<Eigen::Index> sizes;
    std::vector<Eigen::Index> slots;  // the row of storage with a cluster's sums, none or spilled
    std::vector<Eigen::Index> single; // the one row of a cluster without sums
    std::vector<double> within;
    std::vector<std::uint32_t> keys; // nearest single rows: distance, then label
    bool keysReady = false;          // keys hold the last pass's
    std::vector<char> changed;       // single-row clusters changed since then
    std::vector<int> changes;
    std::vector<std::pair<std::uint32_t, Eigen::Index>> singles;
};

} // namespace numeric::detail
