// SPDX-License-Identifier: GPL-3.0-or-later
#include "SparseLloyd.h"

#include "EmptyClusters.h"

#include <algorithm>
#include <limits>

namespace numeric::detail {

Assignment assign(const SparseRows &data, const Vector &rowNorms, const DenseRows &centers,
                  const DenseRows *dense)
{
    const Eigen::Index n = data.rows();
    const Eigen::Index k = centers.rows();
    const Vector centerNorms = centers.rowwise().squaredNorm();
    // The centres word by word, each word's k values side by side: the sparse
    // product then reads one short run per stored cell, not k far apart.
    const DenseRows dots = dense ? DenseRows(*dense * centers.transpose())
                                 : DenseRows(data * DenseRows(centers.transpose()));
    Assignment a;
    a.labels.resize(static_cast<size_t>(n));
    a.distances.resize(static_cast<size_t>(n));
    for (Eigen::Index i = 0; i < n; ++i) {
        int label = 0;
        double best = std::numeric_limits<double>::infinity();
        for (Eigen::Index j = 0; j < k; ++j) {
            const double d = squared_distance(rowNorms[i], centerNorms[j], dots(i, j));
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
        const Eigen::Index far = farthestMovableRow(a.labels, counts, a.distances);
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

} // namespace numeric::detail
