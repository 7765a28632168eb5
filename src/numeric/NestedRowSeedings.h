// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "KMeans.h"
#include "KMeansSeeding.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace numeric {

// NestedSeedings for rows without a distance table: each restart's greedy
// k-means++ seeding drawn once, to the largest k, on the rows themselves;
// the seeding of a smaller k is its head, the same centres `kmeans` draws for
// that k with the same seed and options. A search over many k on many rows
// spares all but one seeding per restart, and what every k's iterations
// need of the rows alone (their norms, the columns' variance) is made once
// here too.
class NestedRowSeedings
{
public:
    // Throws std::invalid_argument unless 1 <= max_k <= the rows and
    // options.candidates > 0; Stopped when options.stop says so.
    NestedRowSeedings(const Rows &data, int max_k, std::uint64_t seed,
                      const KMeansOptions &options);

    std::uint64_t seed() const { return generatorSeed; }
    int max_k() const { return largest; }
    int restarts() const { return static_cast<int>(seedings.size()); }
    // The sum of the squared distances from every row to the nearest of the
    // first k centres of a restart.
    double potential(int restart, int k) const;
    // The rows that are the first k centres of a restart.
    std::vector<Eigen::Index> centres(int restart, int k) const;

    // Of the rows the seedings were drawn on: squared norms and the mean
    // column variance.
    const Vector &row_norms() const { return rowNorms; }
    double column_variance() const { return variance; }

private:
    std::uint64_t generatorSeed;
    int largest;
    Vector rowNorms;
    double variance = 0;
    std::vector<detail::Seeding> seedings;
};

} // namespace numeric
