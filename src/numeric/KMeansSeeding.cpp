// SPDX-License-Identifier: GPL-3.0-or-later
#include "KMeansSeeding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

// On x86-64 the hottest loop is also compiled for AVX2; the processor picks
// the version at load time.
#if defined(__x86_64__) && defined(__GNUC__)
#define APP_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define APP_VECTOR_CLONES
#endif

namespace numeric::detail {

namespace {

using Narrow = SquaredDistances::Narrow;

// out[i] = min(row[i], closest[i]) and their sum. Whole 16-bit distances of
// at most 32768 rows sum exactly in 32 bits.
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

// The same seeding on a table of whole 16-bit squared distances, in whole
// numbers: every sum is exact, so the draws and choices are those of the
// general path, at a quarter of the memory traffic.
std::vector<Eigen::Index> seedOnWholeTable(const Narrow &table, Eigen::Index n, int k,
                                           Random &random, double &potential)
{
    const auto size = static_cast<size_t>(n);
    std::vector<Eigen::Index> chosen{
        static_cast<Eigen::Index>(random.below(static_cast<std::uint64_t>(n)))};
    const std::uint16_t *first = table.row(chosen.front()).data();
    std::vector<std::uint16_t> closest(first, first + n);
    const int trials = 2 + static_cast<int>(std::log(k));
    std::vector<double> cumulative(size);
    std::vector<std::uint16_t> candidate(size);
    std::vector<std::uint16_t> bestClosest(size);
    for (int c = 1; c < k; ++c) {
        std::uint64_t running = 0;
        for (size_t i = 0; i < size; ++i) {
            running += closest[i];
            cumulative[i] = static_cast<double>(running);
        }
        Eigen::Index best = -1;
        std::uint64_t bestPotential = std::numeric_limits<std::uint64_t>::max();
        for (int t = 0; t < trials; ++t) {
            const Eigen::Index pick = drawByWeight(cumulative, random);
            const std::uint32_t sum =
                nearerWhole(table.row(pick).data(), closest.data(), candidate.data(), size);
            if (sum < bestPotential) {
                bestPotential = sum;
                best = pick;
                bestClosest.swap(candidate);
            }
        }
        chosen.push_back(best);
        closest.swap(bestClosest);
    }
    std::uint64_t total = 0;
    for (const std::uint16_t d : closest) {
        total += d;
    }
    potential = static_cast<double>(total);
    return chosen;
}

} // namespace

Eigen::Index drawByWeight(const std::vector<double> &cumulative, Random &random)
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

std::vector<Eigen::Index> seedCenters(const RowDistances &distances, Eigen::Index n, int k,
                                      Random &random, double &potential)
{
    if (const Narrow *table = distances.narrowTable()) {
        return seedOnWholeTable(*table, n, k, random, potential);
    }
    std::vector<Eigen::Index> chosen{
        static_cast<Eigen::Index>(random.below(static_cast<std::uint64_t>(n)))};
    std::vector<double> scratch;
    const double *first = distances.toRow(chosen.front(), scratch);
    std::vector<double> closest(first, first + n);
    const int trials = 2 + static_cast<int>(std::log(k));
    std::vector<double> cumulative(static_cast<size_t>(n));
    std::vector<double> candidate(static_cast<size_t>(n));
    std::vector<double> bestClosest(static_cast<size_t>(n));
    for (int c = 1; c < k; ++c) {
        double running = 0;
        for (Eigen::Index i = 0; i < n; ++i) {
            running += closest[static_cast<size_t>(i)];
            cumulative[static_cast<size_t>(i)] = running;
        }
        Eigen::Index best = -1;
        double bestPotential = std::numeric_limits<double>::infinity();
        for (int t = 0; t < trials; ++t) {
            const Eigen::Index pick = drawByWeight(cumulative, random);
            const double sum = distances.nearer(pick, closest, candidate, scratch);
            if (sum < bestPotential) {
                bestPotential = sum;
                best = pick;
                bestClosest.swap(candidate);
            }
        }
        chosen.push_back(best);
        closest.swap(bestClosest);
    }
    potential = 0;
    for (const double d : closest) {
        potential += d;
    }
    return chosen;
}

} // namespace numeric::detail
