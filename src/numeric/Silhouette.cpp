// SPDX-License-Identifier: GPL-3.0-or-later
#include "Silhouette.h"

#include "ParallelFailure.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace numeric {

namespace {

// The silhouette of a row of cluster `own` from its distances' sums by
// cluster; 0 when no other cluster is in use.
double silhouetteOfSums(int own, const std::vector<Eigen::Index> &sizes, const double *sums)
{
    // For example, with 3 rows in the own cluster and 2 in another, and sums 4 and 10: a = 4 / 2 =
    // 2, b = 10 / 2 = 5, and the result is (5 - 2) / 5 = 0.6.
    const Eigen::Index ownSize = sizes[static_cast<size_t>(own)];
    // A row alone has no other row to average over, and the division below would be by 0.
    if (ownSize <= 1) {
        return 0;
    }
    // The row's distance to itself is in the sum as 0, so only the divisor has to leave it out.
    const double a = sums[own] / static_cast<double>(ownSize - 1);
    double b = std::numeric_limits<double>::infinity();
    for (size_t c = 0; c < sizes.size(); ++c) {
        // Empty clusters are passed over: their 0 / 0 is no distance.
        if (static_cast<int>(c) != own && sizes[c] > 0) {
            b = std::min(b, sums[c] / static_cast<double>(sizes[c]));
        }
    }
    if (b == std::numeric_limits<double>::infinity()) {
        return 0;
    }
    const double scale = std::max(a, b);
    // Both means are 0 when all the rows concerned coincide; the test avoids 0 / 0.
    return scale > 0 ? (b - a) / scale : 0.0;
}

// The silhouette of row i from its distances to every row.
template <class DistanceOf>
double rowSilhouette(Eigen::Index i, const std::vector<int> &labels,
                     const std::vector<Eigen::Index> &sizes, std::vector<double> &sums,
                     const DistanceOf &distance)
{
    // The buffer is used again for the thread's next row, so the last row's sums must go first.
    std::fill(sums.begin(), sums.end(), 0.0);
    const Eigen::Index n = static_cast<Eigen::Index>(labels.size());
    for (Eigen::Index j = 0; j < n; ++j) {
        // The label is used as an index unchecked; clusterSizes has refused those outside 0 .. k-1
        // before any row is scored.
        sums[static_cast<size_t>(labels[static_cast<size_t>(j)])] += distance(j);
    }
    return silhouetteOfSums(labels[static_cast<size_t>(i)], sizes, sums.data());
}

// The sizes of the clusters of a labelling; throws when the labels do not
// fit n rows and k clusters.
std::vector<Eigen::Index> clusterSizes(Eigen::Index n, const std::vector<int> &labels, int k)
{
    if (static_cast<Eigen::Index>(labels.size()) != n) {
        throw std::invalid_argument("silhouette: one label per row is needed");
    }
    // A negative k would turn into a huge size; as 0 it leaves no valid label, so the loop throws
    // at the first row.
    std::vector<Eigen::Index> sizes(static_cast<size_t>(std::max(k, 0)), 0);
    for (const int label : labels) {
        if (label < 0 || label >= k) {
            throw std::invalid_argument("silhouette: a label is outside 0 .. k-1");
        }
        ++sizes[static_cast<size_t>(label)];
    }
    return sizes;
}

// Counts the clusters that hold rows, not k, since a labelling may leave some of its k clusters
// empty.
bool twoClustersInUse(const std::vector<Eigen::Index> &sizes)
{
    return std::count_if(sizes.begin(), sizes.end(), [](Eigen::Index s) { return s > 0; }) >= 2;
}

// The sum of the rows' silhouettes and of their squares.
struct Moments
{
    double sum = 0;
    // Kept beside the sum so that estimateOf can find the variance without the single values.
    double squares = 0;
};

// `rowDistances(i, scratch)` returns the distances of every row to row i,
// written into `scratch` when they are not at hand already.
template <class RowDistances>
Moments silhouetteMoments(Eigen::Index n, const std::vector<int> &labels, int k,
                          const RowDistances &rowDistances)
{
    // Labels are checked before the threads start, so the loop below can index by them freely.
    const std::vector<Eigen::Index> sizes = clusterSizes(n, labels, k);
    // This also ends the call for k <= 0, so the buffers below have at least two places.
    if (!twoClustersInUse(sizes)) {
        return {};
    }
    double total = 0;
    double squares = 0;
    ParallelFailure failure;
#pragma omp parallel reduction(+ : total, squares)
    {
        // Each thread makes its own buffers once and fills them again for every row it scores.
        std::vector<double> sums(static_cast<size_t>(k));
        std::vector<double> scratch;
#pragma omp for schedule(dynamic, 16)
        for (Eigen::Index i = 0; i < n; ++i) {
            failure.run([&] {
                // The pointer may lead into `scratch`, so it holds only until this thread asks for
                // its next row.
                const double *row = rowDistances(i, scratch);
                const double value =
                    rowSilhouette(i, labels, sizes, sums, [row](Eigen::Index j) { return row[j]; });
                // Inside the region these are the thread's own copies, which the reduction adds up
                // at the end; no lock is needed.
                total += value;
                squares += value * value;
            });
        }
    }
    failure.rethrow();
    return {total, squares};
}

template <class RowDistances>
double meanSilhouette(Eigen::Index n, const std::vector<int> &labels, int k,
                      const RowDistances &rowDistances)
{
    const double sum = silhouetteMoments(n, labels, k, rowDistances).sum;
    // Without rows the sum is 0 and so is the mean, rather than 0 / 0.
    return n > 0 ? sum / static_cast<double>(n) : 0.0;
}

// visit(rowDistances), rowDistances(i, scratch) giving the distances of row i
// (the roots of the table's squares) as meanSilhouette wants them.
template <class Visit>
auto tableRows(const SquaredDistances &squares, const Visit &visit)
{
    // The table's element type is settled once here, outside the loops over rows. Each branch
    // passes `visit` a lambda of another type, so `visit` must accept both and return the same
    // type for both.
    const Eigen::Index n = squares.size();
    if (squares.is_narrow()) {
        // Every 16-bit square has its root looked up.
        static const std::vector<double> roots = [] {
            // One place for each value 0 .. 65535, so any 16-bit square can be used as an index
            // without a check.
            std::vector<double> all(std::size_t(std::numeric_limits<std::uint16_t>::max()) + 1);
            for (std::size_t v = 0; v < all.size(); ++v) {
                all[v] = std::sqrt(static_cast<double>(v));
            }
            return all;
        }();
        const SquaredDistances::Narrow &table = squares.narrow_table();
        return visit([&table, n](Eigen::Index i, std::vector<double> &row) {
            // Read through a plain pointer, which counts on the cells of a table row lying side by
            // side.
            const std::uint16_t *from = table.row(i).data();
            row.resize(static_cast<size_t>(n));
            for (Eigen::Index j = 0; j < n; ++j) {
                row[static_cast<size_t>(j)] = roots[from[j]];
            }
            return static_cast<const double *>(row.data());
        });
    }
    const DenseRowsF &table = squares.wide_table();
    return visit([&table, n](Eigen::Index i, std::vector<double> &row) {
        const float *from = table.row(i).data();
        row.resize(static_cast<size_t>(n));
        for (Eigen::Index j = 0; j < n; ++j) {
            // Floats have too many values for a table of roots, so each root is taken here, in
            // double precision.
            row[static_cast<size_t>(j)] = std::sqrt(static_cast<double>(from[j]));
        }
        return static_cast<const double *>(row.data());
    });
}

} // namespace

std::vector<double> silhouette_samples(const Rows &rows, const std::vector<int> &labels, int k,
                                       DenseRows *sums, const StopCheck &stop)
{
    // distance_sums lets -1 through and silhouettes_of_sums would refuse it only after all the
    // distances had been computed; checking first saves that work.
    clusterSizes(rows.rows(), labels, k); // throws for labels that do not fit
    DenseRows held = distance_sums(rows, rows, labels, k, stop);
    std::vector<double> values = silhouettes_of_sums(held, labels, k);
    // Handed over only after the scoring, so the caller's matrix is untouched if anything above
    // throws.
    if (sums) {
        *sums = std::move(held);
    }
    return values;
}

// Distances come from |x - y|^2 = |x|^2 + |y|^2 - 2 x.y, which lets one matrix product serve a
// whole block of rows. For (1, 2) and (4, 6) that is 5 + 52 - 2 * 16 = 25, so the distance is 5.
DenseRows distance_sums(const Rows &from, const Rows &to, const std::vector<int> &toLabels, int k,
                        const StopCheck &stop)
{
    const SparseRows &data = from.sparse();
    const SparseRows &targets = to.sparse();
    const Eigen::Index n = data.rows();
    const Eigen::Index m = targets.rows();
    if (static_cast<Eigen::Index>(toLabels.size()) != m) {
        throw std::invalid_argument("distance sums: one label per row is needed");
    }
    for (const int label : toLabels) {
        // Only the upper end is checked: negative labels are allowed and are skipped when the sums
        // are made.
        if (label >= k) {
            throw std::invalid_argument("distance sums: a label is outside 0 .. k-1");
        }
    }
    DenseRows sums = DenseRows::Zero(n, std::max(k, 0));
    // With nothing to add up, the zeros are the answer, and the forms of the rows are not
    // compared.
    if (n == 0 || m == 0 || k <= 0) {
        return sums;
    }
    const std::optional<DenseView> dense = from.dense();
    const std::optional<DenseView> denseTargets = to.dense();
    if (dense.has_value() != denseTargets.has_value()) {
        throw std::invalid_argument("distance sums: the rows must be of one form");
    }
    const Vector norms = from.squared_norms();
    const Vector targetNorms = to.squared_norms();
    const bool bothDense = dense && denseTargets;
    // A row's distance to itself is 0, not what rounding leaves of the sum.
    const bool same = &data == &targets;
    // Turned round, the targets list for each column the rows that have a value there, so the
    // product meets only columns the two sides share. Dense rows leave it empty.
    const SparseRows postings = bothDense ? SparseRows() : SparseRows(targets.transpose());
    // Widened to double once, before the threads start; all of them read this one copy.
    const DenseRows denseColumns =
        bothDense ? DenseRows(denseTargets->transpose().cast<double>()) : DenseRows();
    // Limits each thread's dot products to 64 x m values at a time. 150 rows make blocks starting
    // at 0, 64 and 128, the last with 22 rows.
    constexpr Eigen::Index block = 64;
    ParallelFailure failure;
    std::atomic<bool> stopping{false};
#pragma omp parallel
    {
        std::vector<double> row(static_cast<size_t>(m));
#pragma omp for schedule(dynamic, 1)
        for (Eigen::Index first = 0; first < n; first += block) {
            // An OpenMP loop cannot be left with break, so once one thread sets the flag the
            // remaining blocks are passed over without work.
            if (stopping || (stop && stop())) {
                stopping = true;
                continue;
            }
            failure.run([&] {
                const Eigen::Index count = std::min(block, n - first);
                const DenseRows dots =
                    bothDense
                        ? DenseRows(dense->middleRows(first, count).cast<double>() * denseColumns)
                        : DenseRows(data.middleRows(first, count) * postings);
                for (Eigen::Index r = 0; r < count; ++r) {
                    const Eigen::Index i = first + r;
                    const double *dot = dots.row(r).data();
                    const double *norm = targetNorms.data();
                    const double own = norms[i];
                    double *out = row.data();
                    for (Eigen::Index j = 0; j < m; ++j) {
                        // Rounding can leave a tiny negative number for rows that nearly coincide,
                        // and its root would be NaN.
                        out[j] = std::sqrt(std::max(0.0, own + norm[j] - 2 * dot[j]));
                    }
                    if (same) {
                        out[i] = 0;
                    }
                    for (Eigen::Index j = 0; j < m; ++j) {
                        if (const int label = toLabels[static_cast<size_t>(j)]; label >= 0) {
                            // Row i belongs to one block only, so no two threads write to the same
                            // row of `sums`.
                            sums(i, label) += out[j];
                        }
                    }
                }
            });
        }
    }
    failure.rethrow();
    // Some blocks were skipped, so the sums are incomplete and must not be returned.
    if (stopping) {
        throw Stopped();
    }
    return sums;
}

// Needs sums in which each row's distance to itself counts as 0, as distance_sums gives when both
// its arguments are the same rows.
std::vector<double> silhouettes_of_sums(const DenseRows &sums, const std::vector<int> &labels,
                                        int k)
{
    const Eigen::Index n = sums.rows();
    const std::vector<Eigen::Index> sizes = clusterSizes(n, labels, k);
    std::vector<double> values(static_cast<size_t>(n), 0.0);
    // Sums whose width is not k also give all zeros, which keeps the loop below within their
    // columns.
    if (!twoClustersInUse(sizes) || sums.cols() != k) {
        return values;
    }
    std::vector<double> row(static_cast<size_t>(k));
    for (Eigen::Index i = 0; i < n; ++i) {
        for (int c = 0; c < k; ++c) {
            row[static_cast<size_t>(c)] = sums(i, c);
        }
        values[static_cast<size_t>(i)] =
            silhouetteOfSums(labels[static_cast<size_t>(i)], sizes, row.data());
    }
    return values;
}

double silhouette_score(const SquaredDistances &squares, const std::vector<int> &labels, int k)
{
    // The lambda takes `auto` because narrow and wide tables give row functions of different
    // types.
    return tableRows(squares, [&](const auto &rowDistances) {
        return meanSilhouette(squares.size(), labels, k, rowDistances);
    });
}

namespace {

// The estimate from the sum of `n` scored rows' silhouettes and of their
// squares.
SilhouetteEstimate estimateOf(const Moments &moments, Eigen::Index n, Eigen::Index population)
{
    SilhouetteEstimate estimate;
    if (n == 0) {
        return estimate;
    }
    const double rows = static_cast<double>(n);
    estimate.mean = moments.sum / rows;
    // One row has no spread to estimate, and a sample as large as the population has no sampling
    // error; both leave the error at 0.
    if (n > 1 && population > n) {
        // The sample variance from the two sums. For the values 0.2 and 0.6 it is (0.4 - 2 * 0.16)
        // / 1 = 0.08; with a population of 10 the correction is 0.8 and the error sqrt(0.08 / 2 *
        // 0.8), about 0.18. Rounding could take the difference below 0, hence the max.
        const double variance =
            std::max(0.0, (moments.squares - rows * estimate.mean * estimate.mean) / (rows - 1));
        const double correction = 1 - rows / static_cast<double>(population);
        estimate.standard_error = std::sqrt(variance / rows * correction);
    }
    return estimate;
}

} // namespace

SilhouetteEstimate silhouette_estimate(const SquaredDistances &squares,
                                       const std::vector<int> &labels, int k,
                                       Eigen::Index population)
{
    const Eigen::Index n = squares.size();
    // Scores the sample's rows among themselves only; `population` affects the error, not the
    // mean.
    const Moments moments = tableRows(squares, [&](const auto &rowDistances) {
        return silhouetteMoments(n, labels, k, rowDistances);
    });
    return estimateOf(moments, n, population);
}

// Makes from finished values the same two sums that silhouetteMoments collects, so both ways share
// estimateOf.
SilhouetteEstimate silhouette_estimate(const std::vector<double> &values, Eigen::Index population)
{
    Moments moments;
    for (const double value : values) {
        moments.sum += value;
        moments.squares += value * value;
    }
    return estimateOf(moments, static_cast<Eigen::Index>(values.size()), population);
}

double silhouette_score(const Rows &rows, const std::vector<int> &labels, int k)
{
    const SparseRows &data = rows.sparse();
    const Vector norms = rows.squared_norms();
    const std::optional<DenseView> held = rows.dense();
    // Widened once for all rows, at the cost of a second copy of the values in double precision.
    const std::optional<DenseRows> dense =
        held ? std::optional<DenseRows>(held->cast<double>()) : std::nullopt;
    return meanSilhouette(data.rows(), labels, k, [&](Eigen::Index i, std::vector<double> &row) {
        // One product gives row i's dots with every row. The sparse row is first written out as a
        // dense vector, so a sparse matrix is multiplied by a dense vector.
        const Vector dots = dense ? Vector(*dense * dense->row(i).transpose())
                                  : Vector(data * Vector(data.row(i).transpose()));
        row.resize(static_cast<size_t>(data.rows()));
        for (Eigen::Index j = 0; j < data.rows(); ++j) {
            // The row itself gets exactly 0, which silhouetteOfSums counts on when it divides by
            // one less than the cluster's size.
            row[static_cast<size_t>(j)] =
                i == j ? 0.0
                       : std::sqrt(std::max(0.0, squared_distance(norms[i], norms[j], dots[j])));
        }
        return static_cast<const double *>(row.data());
    });
}

} // namespace numeric
