// SPDX-License-Identifier: GPL-3.0-or-later
#include "KMeans.h"

#include "Random.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace numeric {

namespace {

// Squared distances between rows, computed or read from a given table.
class RowDistances
{
public:
    RowDistances(const SparseRows &x, const Vector &norms, const DenseRows *table)
        : data(x), rowNorms(norms), given(table)
    {}

    // The squared distance of every row to row `r`.
    void toRow(Eigen::Index r, std::vector<double> &out) const
    {
        const Eigen::Index n = data.rows();
        out.resize(static_cast<size_t>(n));
        if (given) {
            for (Eigen::Index i = 0; i < n; ++i) {
                const double d = (*given)(i, r);
                out[static_cast<size_t>(i)] = d * d;
            }
            return;
        }
        const Vector dots = data * Vector(data.row(r).transpose());
        for (Eigen::Index i = 0; i < n; ++i) {
            out[static_cast<size_t>(i)] = std::max(0.0, rowNorms[i] + rowNorms[r] - 2 * dots[i]);
        }
    }

private:
    const SparseRows &data;
    const Vector &rowNorms;
    const DenseRows *given;
};

Eigen::Index drawByWeight(const std::vector<double> &weights, double total, Random &random)
{
    const Eigen::Index n = static_cast<Eigen::Index>(weights.size());
    if (!(total > 0)) {
        return static_cast<Eigen::Index>(random.below(static_cast<std::uint64_t>(n)));
    }
    const double target = random.uniform() * total;
    double sum = 0;
    for (Eigen::Index i = 0; i < n; ++i) {
        sum += weights[static_cast<size_t>(i)];
        if (sum > target) {
            return i;
        }
    }
    // Rounding left the target at the very end: the last row with any weight.
    for (Eigen::Index i = n - 1; i >= 0; --i) {
        if (weights[static_cast<size_t>(i)] > 0) {
            return i;
        }
    }
    return n - 1;
}

// Greedy k-means++: each new centre is the best of a few candidates drawn
// with probability proportional to the squared distance to the nearest centre.
std::vector<Eigen::Index> seedCenters(const RowDistances &distances, Eigen::Index n, int k,
                                      Random &random)
{
    std::vector<Eigen::Index> chosen{
        static_cast<Eigen::Index>(random.below(static_cast<std::uint64_t>(n)))};
    std::vector<double> closest;
    distances.toRow(chosen.front(), closest);
    double potential = 0;
    for (const double d : closest) {
        potential += d;
    }
    const int trials = 2 + static_cast<int>(std::log(k));
    std::vector<double> candidate;
    std::vector<double> bestClosest;
    for (int c = 1; c < k; ++c) {
        Eigen::Index best = -1;
        double bestPotential = std::numeric_limits<double>::infinity();
        for (int t = 0; t < trials; ++t) {
            const Eigen::Index pick = drawByWeight(closest, potential, random);
            distances.toRow(pick, candidate);
            double sum = 0;
            for (size_t i = 0; i < candidate.size(); ++i) {
                candidate[i] = std::min(candidate[i], closest[i]);
                sum += candidate[i];
            }
            if (sum < bestPotential) {
                bestPotential = sum;
                best = pick;
                bestClosest.swap(candidate);
            }
        }
        chosen.push_back(best);
        closest.swap(bestClosest);
        potential = bestPotential;
    }
    return chosen;
}

struct Assignment
{
    std::vector<int> labels;
    std::vector<double> distances; // squared, to the assigned centre
    double inertia = 0;
};

Assignment assign(const SparseRows &data, const Vector &rowNorms, const DenseRows &centers)
{
    const Eigen::Index n = data.rows();
    const Eigen::Index k = centers.rows();
    const Vector centerNorms = centers.rowwise().squaredNorm();
    const DenseRows dots = data * centers.transpose();
    Assignment a;
    a.labels.resize(static_cast<size_t>(n));
    a.distances.resize(static_cast<size_t>(n));
    for (Eigen::Index i = 0; i < n; ++i) {
        int label = 0;
        double best = std::numeric_limits<double>::infinity();
        for (Eigen::Index j = 0; j < k; ++j) {
            const double d = rowNorms[i] + centerNorms[j] - 2 * dots(i, j);
            if (d < best) {
                best = d;
                label = static_cast<int>(j);
            }
        }
        a.labels[static_cast<size_t>(i)] = label;
        a.distances[static_cast<size_t>(i)] = std::max(0.0, best);
        a.inertia += a.distances[static_cast<size_t>(i)];
    }
    return a;
}

// The means of the rows of each cluster; an empty cluster takes the row that
// lies farthest from its own centre (which then leaves its cluster).
DenseRows updateCenters(const SparseRows &data, Assignment &a, Eigen::Index k)
{
    DenseRows sums = DenseRows::Zero(k, data.cols());
    std::vector<Eigen::Index> counts(static_cast<size_t>(k), 0);
    for (Eigen::Index i = 0; i < data.rows(); ++i) {
        const int label = a.labels[static_cast<size_t>(i)];
        ++counts[static_cast<size_t>(label)];
        for (SparseRows::InnerIterator it(data, i); it; ++it) {
            sums(label, it.col()) += it.value();
        }
    }
    for (Eigen::Index j = 0; j < k; ++j) {
        if (counts[static_cast<size_t>(j)] > 0) {
            continue;
        }
        Eigen::Index far = -1;
        for (Eigen::Index i = 0; i < data.rows(); ++i) {
            if (counts[static_cast<size_t>(a.labels[static_cast<size_t>(i)])] > 1 &&
                (far < 0 ||
                 a.distances[static_cast<size_t>(i)] > a.distances[static_cast<size_t>(far)])) {
                far = i;
            }
        }
        if (far < 0) {
            break; // fewer distinct places than clusters: nothing to move
        }
        const int from = a.labels[static_cast<size_t>(far)];
        for (SparseRows::InnerIterator it(data, far); it; ++it) {
            sums(from, it.col()) -= it.value();
            sums(j, it.col()) += it.value();
        }
        --counts[static_cast<size_t>(from)];
        counts[static_cast<size_t>(j)] = 1;
        a.labels[static_cast<size_t>(far)] = static_cast<int>(j);
        a.distances[static_cast<size_t>(far)] = 0;
    }
    for (Eigen::Index j = 0; j < k; ++j) {
        if (counts[static_cast<size_t>(j)] > 0) {
            sums.row(j) /= static_cast<double>(counts[static_cast<size_t>(j)]);
        }
    }
    return sums;
}

double meanColumnVariance(const SparseRows &data)
{
    const double n = static_cast<double>(data.rows());
    Vector sum = Vector::Zero(data.cols());
    Vector squares = Vector::Zero(data.cols());
    for (Eigen::Index i = 0; i < data.rows(); ++i) {
        for (SparseRows::InnerIterator it(data, i); it; ++it) {
            sum[it.col()] += it.value();
            squares[it.col()] += it.value() * it.value();
        }
    }
    if (data.cols() == 0) {
        return 0;
    }
    const Vector mean = sum / n;
    return ((squares / n).array() - mean.array().square()).mean();
}

} // namespace

KMeansResult kmeans(const SparseRows &data, int k, std::uint64_t seed, const KMeansOptions &options,
                    const DenseRows *rowDistances)
{
    const Eigen::Index n = data.rows();
    if (k < 1 || k > n) {
        throw std::invalid_argument("k-means needs 1 <= k <= the number of rows");
    }
    if (rowDistances && (rowDistances->rows() != n || rowDistances->cols() != n)) {
        throw std::invalid_argument("k-means: the distance table does not match the rows");
    }
    const Vector rowNorms = data.cwiseProduct(data) * Vector::Ones(data.cols());
    const RowDistances distances(data, rowNorms, rowDistances);
    const double tolerance = options.tolerance * meanColumnVariance(data);

    Random random(seed);
    KMeansResult best;
    best.inertia = std::numeric_limits<double>::infinity();
    best.seed = seed;
    for (int restart = 0; restart < std::max(1, options.restarts); ++restart) {
        DenseRows centers(k, data.cols());
        const std::vector<Eigen::Index> rows = seedCenters(distances, n, k, random);
        for (int j = 0; j < k; ++j) {
            centers.row(j) = Eigen::RowVectorXd(data.row(rows[static_cast<size_t>(j)]));
        }
        Assignment a = assign(data, rowNorms, centers);
        int iteration = 0;
        while (iteration < options.max_iterations) {
            ++iteration;
            DenseRows moved = updateCenters(data, a, k);
            const double shift = (moved - centers).squaredNorm();
            centers.swap(moved);
            a = assign(data, rowNorms, centers);
            if (shift <= tolerance) {
                break;
            }
        }
        if (a.inertia < best.inertia) {
            best.labels = std::move(a.labels);
            best.centers = std::move(centers);
            best.inertia = a.inertia;
            best.iterations = iteration;
        }
    }
    return best;
}

} // namespace numeric
