// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "KMeans.h"
#include "KMeansSeeding.h"
#include "KernelLloyd.h"
#include "SquaredDistances.h"

#include <cstdint>
#include <vector>

namespace numeric {

// The k-means++ seedings of every k up to a largest one, drawn at once. With
// a fixed number of candidates per centre, a greedy seeding does not depend on
// k: the seeding of k is the first k centres of the seeding of any larger k
// from the same generator. Each restart's seeding is therefore drawn once, to
// the largest k, and every smaller k starts from its head, which is the same
// start as `kmeans` draws for that k with the same seed and options.
class NestedSeedings
{
public:
    // Throws std::invalid_argument unless 1 <= max_k <= the table's rows and
    // options.candidates > 0.
    NestedSeedings(const SquaredDistances &distanceTable, int max_k, std::uint64_t seed,
                   const KMeansOptions &options);

    const SquaredDistances &table() const { return squares; }
    std::uint64_t seed() const { return generatorSeed; }
    int max_k() const { return largest; }
    int restarts() const { return static_cast<int>(seedings.size()); }
    // The sum of the squared distances from every row to the nearest of the
    // first k centres of a restart.
    double potential(int restart, int k) const;
    // Every row on the nearest of the first k centres of a restart (the first
    // of equally near ones), with its squared distance.
    detail::KernelStart start(int restart, int k) const;

private:
    const SquaredDistances &squares;
    std::uint64_t generatorSeed;
    int largest;
    std::vector<detail::Seeding> seedings;
};

} // namespace numeric
