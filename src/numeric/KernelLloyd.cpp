// SPDX-License-Identifier: GPL-3.0-or-later
#include "KernelLloyd.h"

#include "EmptyClusters.h"
#include "VectorClones.h"

#include <algorithm>
#include <limits>

namespace numeric::detail {

// Table holds the squared distances, Sum their sums over a cluster.
template <class Table, class Sum>
inline __attribute__((always_inline)) KernelRun
kernelLloydOn(const Table &squares, const std::vector<Eigen::Index> &seeds, int maxIterations,
              std::vector<Sum> &storage)
{
    using Entry = typename Table::Scalar;
    const Eigen::Index n = squares.rows();
    const Eigen::Index k = static_cast<Eigen::Index>(seeds.size());
    KernelRun run;
    run.labels.assign(static_cast<size_t>(n), 0);
    // Nearest seeds, read along the seeds' rows (the table is symmetric).
    std::vector<double> distance(static_cast<size_t>(n), std::numeric_limits<double>::infinity());
    for (Eigen::Index c = 0; c < k; ++c) {
        const Entry *row = squares.row(seeds[static_cast<size_t>(c)]).data();
        for (Eigen::Index x = 0; x < n; ++x) {
            const double d = static_cast<double>(row[x]);
            if (d < distance[static_cast<size_t>(x)]) {
                distance[static_cast<size_t>(x)] = d;
                run.labels[static_cast<size_t>(x)] = static_cast<int>(c);
            }
        }
    }
    if (maxIterations <= 0) {
        // The seeds' labelling is final: no sums to build.
        run.iterations = 0;
        for (const double d : distance) {
            run.inertia += d;
        }
        return run;
    }
    // sums(c, x): the squared distances from row x to the rows of cluster c.
    // Built once, then moved along with the rows that change cluster; kept by
    // cluster so that both run over contiguous rows of the table.
    using Sums = Eigen::Matrix<Sum, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
    storage.assign(static_cast<size_t>(k * n), Sum(0));
    Eigen::Map<Sums> sums(storage.data(), k, n);
    const auto add = [n](Sum *to, const Entry *row) {
        for (Eigen::Index x = 0; x < n; ++x) {
            to[x] += static_cast<Sum>(row[x]);
        }
    };
    const auto subtract = [n](Sum *from, const Entry *row) {
        for (Eigen::Index x = 0; x < n; ++x) {
            from[x] -= static_cast<Sum>(row[x]);
        }
    };
    std::vector<Eigen::Index> sizes(static_cast<size_t>(k), 0);
    for (Eigen::Index y = 0; y < n; ++y) {
        const int label = run.labels[static_cast<size_t>(y)];
        ++sizes[static_cast<size_t>(label)];
        add(sums.row(label).data(), squares.row(y).data()); // symmetric: row y is column y
    }
    const auto move = [&](Eigen::Index y, int to) {
        const int from = run.labels[static_cast<size_t>(y)];
        subtract(sums.row(from).data(), squares.row(y).data());
        add(sums.row(to).data(), squares.row(y).data());
        --sizes[static_cast<size_t>(from)];
        ++sizes[static_cast<size_t>(to)];
        run.labels[static_cast<size_t>(y)] = to;
    };
    double previousInertia = std::numeric_limits<double>::infinity();
    std::vector<double> within(static_cast<size_t>(k));
    std::vector<std::pair<Eigen::Index, int>> moves;
    Vector best(n);
    std::vector<int> chosen(static_cast<size_t>(n));
    for (run.iterations = 1; run.iterations <= maxIterations; ++run.iterations) {
        // An empty cluster takes the row farthest from its centre.
        for (Eigen::Index c = 0; c < k; ++c) {
            if (sizes[static_cast<size_t>(c)] > 0) {
                continue;
            }
            const Eigen::Index far = farthestMovableRow(run.labels, sizes, distance);
            if (far < 0) {
                break;
            }
            move(far, static_cast<int>(c));
            distance[static_cast<size_t>(far)] = 0;
        }
        std::fill(within.begin(), within.end(), 0.0);
        for (Eigen::Index x = 0; x < n; ++x) {
            const int label = run.labels[static_cast<size_t>(x)];
            within[static_cast<size_t>(label)] += static_cast<double>(sums(label, x));
        }
        // distance(x, c) = sums(c, x) / |c| - within(c) / (2 |c|^2), cluster by cluster.
        best.setConstant(std::numeric_limits<double>::infinity());
        for (Eigen::Index c = 0; c < k; ++c) {
            const double size = static_cast<double>(sizes[static_cast<size_t>(c)]);
            if (size == 0) {
                continue;
            }
            const double scale = 1 / size;
            const double offset = within[static_cast<size_t>(c)] / (2 * size * size);
            const Sum *row = sums.row(c).data();
            for (Eigen::Index x = 0; x < n; ++x) {
                const double d = static_cast<double>(row[x]) * scale - offset;
                if (d < best[x]) {
                    best[x] = d;
                    chosen[static_cast<size_t>(x)] = static_cast<int>(c);
                }
            }
        }
        moves.clear();
        run.inertia = 0;
        for (Eigen::Index x = 0; x < n; ++x) {
            if (chosen[static_cast<size_t>(x)] != run.labels[static_cast<size_t>(x)]) {
                moves.emplace_back(x, chosen[static_cast<size_t>(x)]);
            }
            distance[static_cast<size_t>(x)] = std::max(0.0, best[x]);
            run.inertia += distance[static_cast<size_t>(x)];
        }
        // Stable labels end the run; so does an inertia that no longer falls,
        // which stops relocations of empty clusters from cycling forever.
        if (moves.empty() || !(run.inertia < previousInertia * (1 - 1e-12))) {
            break;
        }
        previousInertia = run.inertia;
        for (const auto &[y, to] : moves) {
            move(y, to);
        }
    }
    run.iterations = std::min(run.iterations, maxIterations);
    return run;
}

// Whole 16-bit distances sum exactly in 32 bits (up to 32768 rows).
APP_VECTOR_CLONES KernelRun kernelLloyd(const SquaredDistances &squares,
                                        const std::vector<Eigen::Index> &seeds, int maxIterations,
                                        KernelWorkspace &workspace)
{
    return squares.is_narrow()
               ? kernelLloydOn<SquaredDistances::Narrow, std::int32_t>(
                     squares.narrow_table(), seeds, maxIterations, workspace.narrowSums)
               : kernelLloydOn<DenseRowsF, float>(squares.wide_table(), seeds, maxIterations,
                                                  workspace.wideSums);
}

} // namespace numeric::detail
