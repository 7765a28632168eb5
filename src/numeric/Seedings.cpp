// SPDX-License-Identifier: GPL-3.0-or-later
#include "Seedings.h"

#include "ParallelFailure.h"
#include "Random.h"
#include "RowDistances.h"
#include "SparseLloyd.h"

#include <algorithm>
#include <stdexcept>

namespace numeric {

using namespace detail;

namespace {

// Hands on the candidate count only when it is at least 1. A count of 0 means one that grows with
// k, and then the first centres drawn for a large k would no longer be those drawn for a smaller
// one.
int fixedCandidates(const KMeansOptions &options)
{
    if (options.seeding.candidates < 1) {
        throw std::invalid_argument("nested seedings need a fixed number of candidates");
    }
    return options.seeding.candidates;
}

} // namespace

// fixedCandidates runs while the arguments are built, so a bad option throws before anything is
// drawn. onDemand stays false: all restarts are drawn here, and `rows` is not kept.
Seedings::Seedings(const Rows &rows, int max_k, std::uint64_t seed, const KMeansOptions &options)
    : Seedings(&rows, nullptr, max_k, seed, options.seeding.restarts, fixedCandidates(options),
               options.stop)
{}

Seedings::Seedings(const SquaredDistances &table, int max_k, std::uint64_t seed,
                   const KMeansOptions &options)
    : Seedings(nullptr, &table, max_k, seed, options.seeding.restarts, fixedCandidates(options),
               options.stop)
{}

// Only one k is asked for, so the candidate count may depend on it and fixedCandidates is not
// needed.
Seedings Seedings::of_one_k(const Rows &rows, const SquaredDistances *table, int k,
                            std::uint64_t seed, const KMeansOptions &options)
{
    // A table takes the place of the rows and is drawn from at once; without one, drawing waits
    // until of() is called.
    Seedings one(table ? nullptr : &rows, table, k, seed, options.seeding.restarts,
                 seeding_trials(options.seeding.candidates, k), options.stop, !table);
    return one;
}

Seedings::Seedings(const Rows *rows, const SquaredDistances *table, int max_k, std::uint64_t seed,
                   int restarts, int candidates, const StopCheck &stop, bool onDemand)
    : squares(table)
    , generatorSeed(seed)
    , largest(max_k)
    , count(table ? table->size() : rows->rows())
{
    // Having no rows fails here too, as max_k would have to be both at least 1 and at most 0.
    if (max_k < 1 || max_k > count) {
        throw std::invalid_argument("k-means needs 1 <= k <= the number of rows");
    }
    // Each restart has a seed of its own, so its centres depend neither on the thread that draws
    // them nor on the order of the restarts.
    const std::vector<std::uint64_t> seeds = restart_seeds(seed, restarts);
    seedings.resize(seeds.size());
    if (table) {
        // Every distance comes from the table; reading it is cheap, so the
        // restarts draw side by side. Each keeps its history, from which
        // the start of every k follows without measuring again.
        const SparseRows noRows;
        const Vector noNorms;
        const RowDistances distances(noRows, noNorms, table);
        ParallelFailure failure;
#pragma omp parallel for schedule(dynamic, 1)
        for (size_t r = 0; r < seeds.size(); ++r) {
            // An exception must not leave an OpenMP loop, so it is held here and thrown again
            // after the loop.
            failure.run([&] {
                Random own(seeds[r]);
                seedings[r] = seed_centers(distances, count, max_k, candidates, own, true, stop);
            });
        }
        failure.rethrow();
        return;
    }
    const SparseRows &data = rows->sparse();
    // Made on this path only: with a table the norms stay empty and the variance 0. of() needs the
    // norms again when it draws later.
    rowNorms = rows->squared_norms();
    variance = mean_column_variance(*rows);
    if (onDemand) {
        // One k-means: each restart draws its own on the thread that runs it,
        // and a restart skipped (after one that put every row on a centre)
        // draws nothing.
        source = rows;
        trials = candidates;
        stopTest = stop;
        seeds_ = seeds;
        drawn.assign(seeds.size(), 0);
        return;
    }
    // On the rows, each round's candidates are measured on the threads.
    const std::optional<DenseView> dense = rows->dense();
    const RowDistances distances(data, rowNorms, nullptr, dense ? &*dense : nullptr);
    for (size_t r = 0; r < seeds.size(); ++r) {
        Random own(seeds[r]);
        seedings[r] = seed_centers(distances, count, max_k, candidates, own, false, stop);
    }
}

// Const to callers, yet it may fill the mutable members, so one restart must not be asked for
// first by two threads at once.
const Seeding &Seedings::of(int restart) const
{
    const auto r = static_cast<size_t>(restart);
    if (source && !drawn.at(r)) {
        const std::optional<DenseView> dense = source->dense();
        const RowDistances distances(source->sparse(), rowNorms, nullptr,
                                     dense ? &*dense : nullptr);
        Random own(seeds_[r]);
        seedings[r] = seed_centers(distances, count, largest, trials, own, false, stopTest);
        // Set only after the draw has succeeded: if it throws, the next call draws again from the
        // same seed.
        drawn[r] = 1;
    }
    return seedings.at(r);
}

// potentials[k - 1] belongs to the first k centres, so k = 1 reads element 0.
double Seedings::potential(int restart, int k) const
{
    return of(restart).potentials.at(static_cast<size_t>(k - 1));
}

// Copies the head of the drawn centres; k must lie in 1 .. max_k, as the range is not checked.
std::vector<Eigen::Index> Seedings::centers(int restart, int k) const
{
    const std::vector<Eigen::Index> &rows = of(restart).rows;
    return {rows.begin(), rows.begin() + k};
}

KernelStart Seedings::start(int restart, int k) const
{
    if (!squares) {
        throw std::logic_error("a kernel start needs seedings drawn on a table");
    }
    // Read without of(), since seedings on a table are all drawn by the constructor.
    const Seeding &seeding = seedings.at(static_cast<size_t>(restart));
    const Eigen::Index n = squares->size();
    KernelStart start;
    start.labels.resize(static_cast<size_t>(n));
    start.distances.resize(static_cast<size_t>(n));
    for (Eigen::Index x = 0; x < n; ++x) {
        // The last centre among the first k that came nearer to x.
        const auto first =
            seeding.nearerCenters.begin() + seeding.nearerFrom[static_cast<size_t>(x)];
        const auto last =
            seeding.nearerCenters.begin() + seeding.nearerFrom[static_cast<size_t>(x) + 1];
        // Centre numbers ascend in x's list, so the entry before the first one >= k is the answer.
        // With the list 0, 3, 7, k = 5 gives 3 and k = 3 gives 0. The list must start below k, or
        // the step back would leave it.
        const int label = *(std::lower_bound(first, last, k) - 1);
        const Eigen::Index center = seeding.rows[static_cast<size_t>(label)];
        start.labels[static_cast<size_t>(x)] = label;
        start.distances[static_cast<size_t>(x)] =
            squares->is_narrow() ? static_cast<double>(squares->narrow_table()(x, center))
                                 : static_cast<double>(squares->wide_table()(x, center));
    }
    return start;
}

} // namespace numeric
