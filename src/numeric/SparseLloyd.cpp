// SPDX-License-Identifier: GPL-3.0-or-later
#include "SparseLloyd.h"

#include "EmptyClusters.h"
#include "RowDots.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace numeric::detail {

namespace {

// Distances and their bounds, as distances (not squared).
double rootOf(double squared)
{
    return std::sqrt(std::max(0.0, squared));
}

// The centres' own geometry for one pass of the bounds.
struct CenterGeometry
{
    Vector norms;      // squared
    DenseRows byWord;  // columns x k: each column's k values side by side
    DenseRowsF floats; // the centres in single precision, for rows held so
    Vector half;       // half the distance to the nearest other centre
};

CenterGeometry geometryOf(const DenseRows &centers, bool dense)
{
    CenterGeometry g;
    const Eigen::Index k = centers.rows();
    g.norms = centers.rowwise().squaredNorm();
    if (!dense) {
        g.byWord = centers.transpose();
    } else {
        g.floats = centers.cast<float>();
    }
    const DenseRows gram = centers * centers.transpose();
    g.half = Vector::Constant(k, std::numeric_limits<double>::infinity());
    for (Eigen::Index a = 0; a < k; ++a) {
        for (Eigen::Index b = 0; b < k; ++b) {
            if (a != b) {
                g.half[a] =
                    std::min(g.half[a], 0.5 * rootOf(g.norms[a] + g.norms[b] - 2 * gram(a, b)));
            }
        }
    }
    return g;
}

// Row i's dots with every centre, into `dots` (k values).
void rowDots(const SparseRows &data, const DenseView *dense, const CenterGeometry &g,
             Eigen::Index i, Vector &dots)
{
    if (dense) {
        row_dots(dense->row(i).data(), g.floats.data(), g.floats.rows(), g.floats.cols(),
                 dots.data());
        return;
    }
    dots.setZero();
    for (SparseRows::InnerIterator it(data, i); it; ++it) {
        dots += it.value() * g.byWord.row(it.col()).transpose();
    }
}

// Row i's dot with one centre. On sparse rows the centres are read by word:
// the cells a row then needs for its dots with every centre lie beside
// these.
double ownDot(const SparseRows &data, const DenseView *dense, const CenterGeometry &g,
              Eigen::Index i, Eigen::Index c)
{
    if (dense) {
        return row_dot(dense->row(i).data(), g.floats.row(c).data(), g.floats.cols());
    }
    double dot = 0;
    for (SparseRows::InnerIterator it(data, i); it; ++it) {
        dot += it.value() * g.byWord(it.col(), c);
    }
    return dot;
}

// The clusters' sums of their rows, carried from one iteration to the next:
// only the rows that changed cluster are moved, which after the first few
// iterations is a small part of them. The means are those of cluster_means
// up to rounding.
class RunningSums
{
public:
    RunningSums(const Rows &rows, Eigen::Index k)
        : data(rows)
        , sums(DenseRows::Zero(k, rows.cols()))
        , counts(static_cast<size_t>(k), 0)
        , counted(static_cast<size_t>(rows.rows()), -1)
    {}

    // The centres of a.labels (an empty cluster takes the row farthest from
    // its centre, which needs a.distances).
    DenseRows centers(Assignment &a)
    {
        for (size_t i = 0; i < counted.size(); ++i) {
            if (a.labels[i] != counted[i]) {
                move(static_cast<Eigen::Index>(i), a.labels[i]);
            }
        }
        const Eigen::Index k = sums.rows();
        fill_empty_clusters(k, a.labels, counts, a.distances, [this, &a](Eigen::Index row, int to) {
            move(row, to);
            a.labels[static_cast<size_t>(row)] = to;
        });
        DenseRows means(k, sums.cols());
        for (Eigen::Index j = 0; j < k; ++j) {
            const Eigen::Index count = counts[static_cast<size_t>(j)];
            if (count > 0) {
                means.row(j) = sums.row(j) / static_cast<double>(count);
            } else {
                means.row(j).setZero();
            }
        }
        return means;
    }

private:
    void move(Eigen::Index row, int to)
    {
        const int from = counted[static_cast<size_t>(row)];
        data.each(row, [&](Eigen::Index col, double value) {
            if (from >= 0) {
                sums(from, col) -= value;
            }
            sums(to, col) += value;
        });
        if (from >= 0 && --counts[static_cast<size_t>(from)] == 0) {
            sums.row(from).setZero(); // no rounding left behind
        }
        ++counts[static_cast<size_t>(to)];
        counted[static_cast<size_t>(row)] = to;
    }

    const Rows data;
    DenseRows sums;
    std::vector<Eigen::Index> counts;
    std::vector<int> counted; // the cluster each row is summed in; -1: none yet
};

} // namespace

LloydRun bounded_lloyd(const SparseRows &data, const Vector &rowNorms, DenseRows centers,
                       int maxIterations, double tolerance, const DenseView *dense,
                       const StopCheck &stop)
{
    const Eigen::Index n = data.rows();
    const Eigen::Index k = centers.rows();
    Assignment a;
    a.labels.assign(static_cast<size_t>(n), 0);
    a.distances.assign(static_cast<size_t>(n), 0.0);
    std::vector<double> upper(static_cast<size_t>(n), std::numeric_limits<double>::infinity());
    std::vector<double> lower(static_cast<size_t>(n), 0.0);
    Vector dots(k);
    // Every row whose bounds do not rule out a nearer centre is measured
    // against all of them; the first pass measures all.
    const auto place = [&](const CenterGeometry &g) {
        for (Eigen::Index i = 0; i < n; ++i) {
            if ((i & 0xffff) == 0) {
                throw_if_stopped(stop);
            }
            const size_t r = static_cast<size_t>(i);
            const int own = a.labels[r];
            const double bound = std::max(g.half[own], lower[r]);
            if (upper[r] <= bound) {
                continue;
            }
            upper[r] = rootOf(rowNorms[i] + g.norms[own] - 2 * ownDot(data, dense, g, i, own));
            if (upper[r] <= bound) {
                continue;
            }
            rowDots(data, dense, g, i, dots);
            double best = std::numeric_limits<double>::infinity();
            double second = best;
            int label = 0;
            for (Eigen::Index j = 0; j < k; ++j) {
                const double d = squared_distance(rowNorms[i], g.norms[j], dots[j]);
                if (d < best) {
                    second = best;
                    best = d;
                    label = static_cast<int>(j);
                } else if (d < second) {
                    second = d;
                }
            }
            a.labels[r] = label;
            upper[r] = rootOf(best);
            lower[r] = rootOf(second);
        }
    };
    CenterGeometry geometry = geometryOf(centers, dense != nullptr);
    // Exact squared distances to the rows' own centres.
    const auto measure = [&] {
        a.inertia = 0;
        for (Eigen::Index i = 0; i < n; ++i) {
            const size_t r = static_cast<size_t>(i);
            const int own = a.labels[r];
            a.distances[r] = std::max(0.0, squared_distance(rowNorms[i], geometry.norms[own],
                                                            ownDot(data, dense, geometry, i, own)));
            a.inertia += a.distances[r];
        }
    };
    place(geometry);
    RunningSums sums(dense ? Rows(data, *dense) : Rows(data), k);

    LloydRun run;
    std::vector<Eigen::Index> sizes(static_cast<size_t>(k));
    while (run.iterations < maxIterations) {
        ++run.iterations;
        // An empty cluster takes the row farthest from its centre, which
        // needs the exact distances (rarely).
        std::fill(sizes.begin(), sizes.end(), 0);
        for (const int label : a.labels) {
            ++sizes[static_cast<size_t>(label)];
        }
        const std::vector<int> before = a.labels;
        if (std::find(sizes.begin(), sizes.end(), 0) != sizes.end()) {
            measure();
        }
        DenseRows moved = sums.centers(a);
        for (size_t r = 0; r < before.size(); ++r) {
            if (a.labels[r] != before[r]) {
                upper[r] = 0; // it is its new centre
                lower[r] = 0;
            }
        }
        const DenseRows step = moved - centers;
        const double shift = step.squaredNorm();
        const Vector drift = step.rowwise().norm();
        const double farthest = k > 0 ? drift.maxCoeff() : 0.0;
        centers.swap(moved);
        for (size_t r = 0; r < upper.size(); ++r) {
            upper[r] += drift[a.labels[r]];
            lower[r] -= farthest;
        }
        geometry = geometryOf(centers, dense != nullptr);
        place(geometry);
        if (shift <= tolerance) {
            break;
        }
    }
    measure();
    run.labels = std::move(a.labels);
    run.centers = std::move(centers);
    run.inertia = a.inertia;
    return run;
}

double mean_column_variance(const Rows &data)
{
    const double n = static_cast<double>(data.rows());
    Vector sum = Vector::Zero(data.cols());
    Vector squares = Vector::Zero(data.cols());
    for (Eigen::Index i = 0; i < data.rows(); ++i) {
        data.each(i, [&](Eigen::Index col, double value) {
            sum[col] += value;
            squares[col] += value * value;
        });
    }
    if (data.cols() == 0) {
        return 0;
    }
    const Vector mean = sum / n;
    return ((squares / n).array() - mean.array().square()).mean();
}

} // namespace numeric::detail
