// SPDX-License-Identifier: GPL-3.0-or-later
#include "KMeansSeeding.h"

#include "VectorClones.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace numeric::detail {

namespace {

using Narrow = SquaredDistances::Narrow;

// out[i] = min(row[i], closest[i]) and their sum. Whole 16-bit distances of
// at most SquaredDistances::kMaxNarrowRows rows sum exactly in 32 bits.
APP_VECTOR_CLONES std::uint32_t nearerWhole(const std::uint16_t *row, const std::uint16_t *closest,
                                            std::uint16_t *out, size_t n)
{
    constexpr size_t lanes = 16;
    std::uint32_t sums[lanes] = {};
    size_t i = 0;
    for (; i + lanes <= n; i += lanes) {
        for (size_t lane = 0; lane < lanes; ++lane) {
            const std::uint16_t d = std::min(row[i + lane], closest[i + lane]);
            out[i + lane] = d;
            sums[lane] += d;
        }
    }
    std::uint32_t sum = 0;
    for (; i < n; ++i) {
        const std::uint16_t d = std::min(row[i], closest[i]);
        out[i] = d;
        sum += d;
    }
    for (const std::uint32_t part : sums) {
        sum += part;
    }
    return sum;
}

// Greedy k-means++ over nearest-centre distances of type Value, summed as
// Sum: firstRow(r) gives every row's distance to row r; each round's
// candidates are drawn first and handed to prepare(rows) together, then
// nearer(t, closest, out) sets out to the smaller of candidate t's distances
// and closest, and returns their sum.
template <class Value, class Sum, class FirstRow, class Prepare, class Nearer>
Seeding greedySeeding(Eigen::Index n, int k, int trials, Random &random, bool history,
                      const FirstRow &firstRow, const Prepare &prepare, const Nearer &nearer)
{
    const auto size = static_cast<size_t>(n);
    Seeding seeding;
    seeding.rows.reserve(static_cast<size_t>(k));
    seeding.potentials.reserve(static_cast<size_t>(k));
    seeding.rows.push_back(static_cast<Eigen::Index>(random.below(static_cast<std::uint64_t>(n))));
    std::vector<Value> closest = firstRow(seeding.rows.front());
    // (row, centre) whenever a centre comes strictly nearer to a row; every
    // row starts on the first centre.
    std::vector<std::pair<int, int>> records;
    if (history) {
        for (Eigen::Index x = 0; x < n; ++x) {
            records.emplace_back(static_cast<int>(x), 0);
        }
    }
    const auto total = [](const std::vector<Value> &values) {
        Sum sum = 0;
        for (const Value d : values) {
            sum += d;
        }
        return sum;
    };
    seeding.potentials.push_back(static_cast<double>(total(closest)));
    std::vector<double> cumulative(size);
    std::vector<Value> candidate(size);
    std::vector<Value> bestClosest(size);
    for (int c = 1; c < k; ++c) {
        Sum running = 0;
        for (size_t i = 0; i < size; ++i) {
            running += closest[i];
            cumulative[i] = static_cast<double>(running);
        }
        Eigen::Index best = -1;
        Sum bestPotential = std::numeric_limits<Sum>::has_infinity
                                ? std::numeric_limits<Sum>::infinity()
                                : std::numeric_limits<Sum>::max();
        std::vector<Eigen::Index> picks(static_cast<size_t>(trials));
        for (Eigen::Index &pick : picks) {
            pick = draw_by_weight(cumulative, random);
        }
        prepare(picks);
        for (int t = 0; t < trials; ++t) {
            const Sum sum = nearer(t, closest, candidate);
            if (sum < bestPotential) {
                bestPotential = sum;
                best = picks[static_cast<size_t>(t)];
                bestClosest.swap(candidate);
            }
        }
        if (history) {
            for (size_t x = 0; x < size; ++x) {
                if (bestClosest[x] < closest[x]) {
                    records.emplace_back(static_cast<int>(x), c);
                }
            }
        }
        seeding.rows.push_back(best);
        seeding.potentials.push_back(static_cast<double>(bestPotential));
        closest.swap(bestClosest);
    }
    if (history) {
        // By row, each row's centres in the order they came (a stable sort).
        seeding.nearerFrom.assign(size + 1, 0);
        for (const auto &record : records) {
            ++seeding.nearerFrom[static_cast<size_t>(record.first) + 1];
        }
        for (size_t x = 0; x < size; ++x) {
            seeding.nearerFrom[x + 1] += seeding.nearerFrom[x];
        }
        std::vector<int> at(seeding.nearerFrom.begin(), seeding.nearerFrom.end() - 1);
        seeding.nearerCenters.resize(records.size());
        for (const auto &[x, center] : records) {
            seeding.nearerCenters[static_cast<size_t>(at[static_cast<size_t>(x)]++)] = center;
        }
    }
    return seeding;
}

} // namespace

Eigen::Index draw_by_weight(const std::vector<double> &cumulative, Random &random)
{
    const double total = cumulative.back();
    if (!(total > 0)) {
        return static_cast<Eigen::Index>(random.below(cumulative.size()));
    }
    const double target = random.uniform() * total;
    const auto at = std::upper_bound(cumulative.begin(), cumulative.end(), target);
    Eigen::Index i = at == cumulative.end() ? static_cast<Eigen::Index>(cumulative.size()) - 1
                                            : static_cast<Eigen::Index>(at - cumulative.begin());
    // Rounding can land on a row of no weight: step back to one that has some.
    while (i > 0 && cumulative[static_cast<size_t>(i)] == cumulative[static_cast<size_t>(i - 1)]) {
        --i;
    }
    return i;
}

std::vector<std::uint64_t> restart_seeds(std::uint64_t seed, int restarts)
{
    Random random(seed);
    std::vector<std::uint64_t> seeds(static_cast<size_t>(std::max(1, restarts)));
    for (std::uint64_t &s : seeds) {
        s = random.next();
    }
    return seeds;
}

int seeding_trials(int candidates, int k)
{
    return candidates > 0 ? candidates : 2 + static_cast<int>(std::log(k));
}

Seeding seed_centers(const RowDistances &distances, Eigen::Index n, int k, int trials,
                     Random &random, bool history, const StopCheck &stop)
{
    if (const Narrow *table = distances.narrow_table()) {
        // Squared distances of counts are whole numbers, and so are their
        // minima and sums: kept as 16-bit values summed in 32 bits, every sum
        // is exact, as it is in double precision, so the draws and the
        // chosen centres are the same at a quarter of the memory traffic.
        std::vector<Eigen::Index> picks;
        return greedySeeding<std::uint16_t, std::uint64_t>(
            n, k, trials, random, history,
            [table, n](Eigen::Index r) {
                const std::uint16_t *row = table->row(r).data();
                return std::vector<std::uint16_t>(row, row + n);
            },
            [&picks, &stop](const std::vector<Eigen::Index> &rows) {
                throw_if_stopped(stop);
                picks = rows;
            },
            [table, &picks](int t, const std::vector<std::uint16_t> &closest,
                            std::vector<std::uint16_t> &out) -> std::uint64_t {
                return nearerWhole(table->row(picks[static_cast<size_t>(t)]).data(), closest.data(),
                                   out.data(), closest.size());
            });
    }
    std::vector<double> scratch;
    std::vector<Eigen::Index> picks;
    // Without a table, a round's candidates are measured in one product:
    // the rows are read once for all of them.
    Eigen::MatrixXd block;
    return greedySeeding<double, double>(
        n, k, trials, random, history,
        [&](Eigen::Index r) {
            const double *row = distances.to_row(r, scratch);
            return std::vector<double>(row, row + n);
        },
        [&](const std::vector<Eigen::Index> &rows) {
            throw_if_stopped(stop);
            picks = rows;
            if (!distances.has_table()) {
                distances.to_rows(rows, block);
            }
        },
        [&](int t, const std::vector<double> &closest, std::vector<double> &out) {
            return distances.has_table()
                       ? distances.nearer(picks[static_cast<size_t>(t)], closest, out, scratch)
                       : RowDistances::fold(block.col(t).data(), closest, out);
        });
}

} // namespace numeric::detail
