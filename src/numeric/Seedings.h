// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "KMeansOptions.h"
#include "KMeansSeeding.h"
#include "KernelLloyd.h"
#include "Rows.h"
#include "SquaredDistances.h"

#include <cstdint>
#include <vector>

namespace numeric {

// The k-means++ seedings of a k-means's restarts, each drawn once to a
// largest k, on the rows themselves or on the table of every two rows'
// squared distance. With a fixed number of candidates per centre a greedy
// seeding does not depend on k: the seeding of k is the head of the seeding
// of any larger k from the same generator, so a search over many k draws one
// seeding per restart, and every k starts from its head, the start `kmeans`
// draws for that k alone with the same seed and options. What the
// iterations need of the rows alone (their norms, the columns' variance) is
// made here once too.
class Seedings
{
public:
    // On the rows. Throws std::invalid_argument unless 1 <= max_k <= the
    // rows and options.seeding.candidates > 0; Stopped when options.stop
    // says so.
    Seedings(const Rows &rows, int max_k, std::uint64_t seed, const KMeansOptions &options);
    // On the table, which must outlive the seedings; the same rules.
    Seedings(const SquaredDistances &table, int max_k, std::uint64_t seed,
             const KMeansOptions &options);
    // The seedings of one k-means of k clusters, candidates as the options
    // say (2 + ln k when they say 0), on the rows (which must outlive them)
    // or on a table of theirs.
    static Seedings of_one_k(const Rows &rows, const SquaredDistances *table, int k,
                             std::uint64_t seed, const KMeansOptions &options);

    std::uint64_t seed() const { return generatorSeed; }
    int max_k() const { return largest; }
    int restarts() const { return static_cast<int>(seedings.size()); }
    // The rows the seedings were drawn on.
    Eigen::Index rows() const { return count; }
    // The table they were drawn on; null: the rows.
    const SquaredDistances *table() const { return squares; }

    // The sum of the squared distances from every row to the nearest of the
    // first k centres of a restart.
    double potential(int restart, int k) const;
    // The rows that are the first k centres of a restart.
    std::vector<Eigen::Index> centers(int restart, int k) const;
    // On a table: every row on the nearest of the first k centres of a
    // restart (the first of equally near ones), with its squared distance.
    detail::KernelStart start(int restart, int k) const;

    // On the rows: their squared norms and the mean column variance.
    const Vector &row_norms() const { return rowNorms; }
    double column_variance() const { return variance; }

private:
    // `onDemand`: on the rows, each restart's seeding is drawn when first
    // asked for, by the thread that asks; `rows` must then outlive the
    // seedings.
    Seedings(const Rows *rows, const SquaredDistances *table, int max_k, std::uint64_t seed,
             int restarts, int candidates, const StopCheck &stop, bool onDemand = false);
    const detail::Seeding &of(int restart) const;

    const SquaredDistances *squares = nullptr;
    std::uint64_t generatorSeed;
    int largest;
    Eigen::Index count = 0;
    Vector rowNorms;
    double variance = 0;
    // Drawn at once, or with `source` on demand; each restart's element is
    // written only by the thread that runs that restart.
    mutable std::vector<detail::Seeding> seedings;
    const Rows *source = nullptr;
    int trials = 0;
    StopCheck stopTest;
    std::vector<std::uint64_t> seeds_;
    mutable std::vector<char> drawn;
};

} // namespace numeric
