// SPDX-License-Identifier: GPL-3.0-or-later
#include "KMeans.h"

#include "ParallelFailure.h"
#include "Random.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

// On x86-64 the hottest loops are also compiled for AVX2; the processor
// picks the version at load time.
#if defined(__x86_64__) && defined(__GNUC__)
#define APP_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define APP_VECTOR_CLONES
#endif

namespace numeric {

namespace {

// Squared distances between rows, computed or read from a given table.
class RowDistances
{
public:
    RowDistances(const SparseRows &x, const Vector &norms, const SquaredDistances *squaredTable)
        : data(x), rowNorms(norms), squares(squaredTable)
    {}

    // The squared distance of every row to row `r`; `scratch` holds them when
    // they must be computed.
    const double *toRow(Eigen::Index r, std::vector<double> &scratch) const
    {
        if (squares && squares->is_narrow()) {
            const std::uint16_t *row = squares->narrow_table().row(r).data();
            scratch.assign(row, row + squares->size());
            return scratch.data();
        }
        if (squares) {
            const float *row = squares->wide_table().row(r).data();
            scratch.assign(row, row + squares->size());
            return scratch.data();
        }
        const Eigen::Index n = data.rows();
        scratch.resize(static_cast<size_t>(n));
        const Vector dots = data * Vector(data.row(r).transpose());
        for (Eigen::Index i = 0; i < n; ++i) {
            scratch[static_cast<size_t>(i)] =
                std::max(0.0, rowNorms[i] + rowNorms[r] - 2 * dots[i]);
        }
        return scratch.data();
    }

    // Sets out[i] to the smaller of row r's distance to row i and closest[i],
    // and returns the sum of out. Reads a table's row in place.
    double nearer(Eigen::Index r, const std::vector<double> &closest, std::vector<double> &out,
                  std::vector<double> &scratch) const
    {
        const auto fold = [&closest, &out](const auto *row) {
            // Eight running sums break the chain of dependent additions.
            constexpr size_t lanes = 8;
            double sums[lanes] = {};
            const size_t n = out.size();
            size_t i = 0;
            for (; i + lanes <= n; i += lanes) {
                for (size_t lane = 0; lane < lanes; ++lane) {
                    const double d =
                        std::min(static_cast<double>(row[i + lane]), closest[i + lane]);
                    out[i + lane] = d;
                    sums[lane] += d;
                }
            }
            for (; i < n; ++i) {
                const double d = std::min(static_cast<double>(row[i]), closest[i]);
                out[i] = d;
                sums[0] += d;
            }
            double sum = 0;
            for (const double part : sums) {
                sum += part;
            }
            return sum;
        };
        if (squares && squares->is_narrow()) {
            return fold(squares->narrow_table().row(r).data());
        }
        if (squares) {
            return fold(squares->wide_table().row(r).data());
        }
        return fold(toRow(r, scratch));
    }

private:
    const SparseRows &data;
    const Vector &rowNorms;
    const SquaredDistances *squares;
};

// A row drawn with probability proportional to its weight, from the running
// sums of the weights (uniformly when they are all zero).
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

// Greedy k-means++: each new centre is the best of a few candidates drawn
// with probability proportional to the squared distance to the nearest centre.
// `potential` receives the sum of the squared distances to the nearest centre.
std::vector<Eigen::Index> seedCenters(const RowDistances &distances, Eigen::Index n, int k,
                                      Random &random, double &potential)
{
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

// Lloyd's iterations in kernel form, for when every pairwise distance is at
// hand: |x - mean(C)|^2 = mean_{y in C} d(x, y)^2 - mean_{y, z in C} d(y, z)^2 / 2.
// One pass over the distance table per iteration, whatever k and the number
// of columns; it stops when no label changes.
struct KernelRun
{
    std::vector<int> labels;
    double inertia = 0;
    int iterations = 0;
};

// Memory the kernel iterations reuse from restart to restart: the sums are
// k x rows, and allocating them afresh each time costs more in page faults
// than the iterations themselves at large k.
struct KernelWorkspace
{
    std::vector<std::int32_t> narrowSums;
    std::vector<float> wideSums;
};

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
            Eigen::Index far = -1;
            for (Eigen::Index x = 0; x < n; ++x) {
                if (sizes[static_cast<size_t>(run.labels[static_cast<size_t>(x)])] > 1 &&
                    (far < 0 ||
                     distance[static_cast<size_t>(x)] > distance[static_cast<size_t>(far)])) {
                    far = x;
                }
            }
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

DenseRows meansOf(const SparseRows &data, const std::vector<int> &labels, Eigen::Index k)
{
    DenseRows sums = DenseRows::Zero(k, data.cols());
    std::vector<double> counts(static_cast<size_t>(k), 0.0);
    for (Eigen::Index i = 0; i < data.rows(); ++i) {
        const int label = labels[static_cast<size_t>(i)];
        counts[static_cast<size_t>(label)] += 1;
        for (SparseRows::InnerIterator it(data, i); it; ++it) {
            sums(label, it.col()) += it.value();
        }
    }
    for (Eigen::Index c = 0; c < k; ++c) {
        if (counts[static_cast<size_t>(c)] > 0) {
            sums.row(c) /= counts[static_cast<size_t>(c)];
        }
    }
    return sums;
}

} // namespace

KMeansResult kmeans(const SparseRows &data, int k, std::uint64_t seed, const KMeansOptions &options,
                    const SquaredDistances *squaredDistances)
{
    const SquaredDistances *rowDistances = squaredDistances;
    const Eigen::Index n = data.rows();
    if (k < 1 || k > n) {
        throw std::invalid_argument("k-means needs 1 <= k <= the number of rows");
    }
    if (rowDistances && rowDistances->size() != n) {
        throw std::invalid_argument("k-means: the distance table does not match the rows");
    }
    const Vector rowNorms = data.cwiseProduct(data) * Vector::Ones(data.cols());
    const RowDistances distances(data, rowNorms, rowDistances);
    const double tolerance = options.tolerance * meanColumnVariance(data);

    // Each restart draws from a generator of its own, seeded in order from
    // `seed`; restarts run in parallel and the first of the lowest inertia wins.
    Random random(seed);
    const int restarts = std::max(1, options.restarts);
    std::vector<std::uint64_t> restartSeeds(static_cast<size_t>(restarts));
    for (std::uint64_t &s : restartSeeds) {
        s = random.next();
    }
    std::vector<KMeansResult> results(static_cast<size_t>(restarts));
    ParallelFailure failure;
#pragma omp parallel
    {
        KernelWorkspace workspace;
#pragma omp for schedule(dynamic, 1)
        for (int restart = 0; restart < restarts; ++restart) {
            failure.run([&] {
                Random own(restartSeeds[static_cast<size_t>(restart)]);
                KMeansResult &result = results[static_cast<size_t>(restart)];
                double potential = 0;
                const std::vector<Eigen::Index> rows = seedCenters(distances, n, k, own, potential);
                // With more clusters than distinct rows every row can sit on a centre:
                // the seeding's labelling is then final.
                const bool onCentre = potential <= 0;
                if (rowDistances) {
                    KernelRun run = kernelLloyd(*rowDistances, rows,
                                                onCentre ? 0 : options.max_iterations, workspace);
                    result.labels = std::move(run.labels);
                    result.inertia = run.inertia;
                    result.iterations = run.iterations;
                    return;
                }
                DenseRows centers(k, data.cols());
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
                result.labels = std::move(a.labels);
                result.centers = std::move(centers);
                result.inertia = a.inertia;
                result.iterations = iteration;
            });
        }
    }
    failure.rethrow();
    size_t winner = 0;
    for (size_t r = 1; r < results.size(); ++r) {
        if (results[r].inertia < results[winner].inertia) {
            winner = r;
        }
    }
    KMeansResult best = std::move(results[winner]);
    best.seed = seed;
    if (rowDistances && options.centers) {
        best.centers = meansOf(data, best.labels, k);
    }
    return best;
}

} // namespace numeric
