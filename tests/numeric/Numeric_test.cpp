// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterStability.h"
#include "GramLanczos.h"
#include "GramProduct.h"
#include "KMeans.h"
#include "KSearch.h"
#include "NumericOracles.h"
#include "ParallelFailure.h"
#include "Pca.h"
#include "Random.h"
#include "RowDots.h"
#include "RowSample.h"
#include "Seedings.h"
#include "Silhouette.h"
#include "SparseLloyd.h"
#include "TakenRows.h"
#include "TfIdf.h"
#include "TopicVectors.h"
#include "TruncatedSvd.h"

#include <QtTest>

#include <atomic>
#include <map>
#include <omp.h>
#include <set>
#include <stdexcept>

using numeric::DenseRows;
using numeric::KSearch;
using numeric::SparseRows;

namespace {

// A k-means of k alone, seeded on the table of the rows' squared distances.
numeric::KMeansResult kmeansOnTable(const SparseRows &data, int k, std::uint64_t seed,
                                    const numeric::KMeansOptions &options,
                                    const numeric::SquaredDistances &table)
{
    return numeric::kmeans(data, k, numeric::Seedings::of_one_k(data, &table, k, seed, options),
                           options);
}

SparseRows sparse(const std::vector<std::vector<double>> &rows)
{
    DenseRows dense(static_cast<Eigen::Index>(rows.size()),
                    static_cast<Eigen::Index>(rows.front().size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        for (size_t j = 0; j < rows[i].size(); ++j) {
            dense(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(j)) = rows[i][j];
        }
    }
    return dense.sparseView();
}

// Labels as groups of row indexes, independent of the label numbers.
std::set<std::set<int>> partition(const std::vector<int> &labels)
{
    std::map<int, std::set<int>> groups;
    for (size_t i = 0; i < labels.size(); ++i) {
        groups[labels[i]].insert(static_cast<int>(i));
    }
    std::set<std::set<int>> found;
    for (const auto &[label, rows] : groups) {
        found.insert(rows);
    }
    return found;
}

// rows x cols whole numbers: the floor of draw(random) from a generator
// seeded with `seed`.
template <class Draw>
DenseRows drawnCounts(Eigen::Index rows, Eigen::Index cols, std::uint64_t seed, Draw draw)
{
    DenseRows counts(rows, cols);
    numeric::Random random(seed);
    for (Eigen::Index i = 0; i < rows; ++i) {
        for (Eigen::Index j = 0; j < cols; ++j) {
            counts(i, j) = std::floor(draw(random));
        }
    }
    return counts;
}

const SparseRows kBlobs =
    sparse({{0, 0}, {0, 1}, {1, 0}, {10, 10}, {10, 11}, {11, 10}, {0, 20}, {1, 20}, {0, 21}});

// Three loose blobs in the plane, `each` rows apiece, around (0, 0), (6, 0)
// and (0, 6): rows spread evenly over a square of side 4 around each centre.
DenseRows looseBlobs(Eigen::Index each)
{
    DenseRows rows(3 * each, 2);
    numeric::Random random(5);
    for (Eigen::Index i = 0; i < rows.rows(); ++i) {
        const Eigen::Index blob = i / each;
        rows(i, 0) = (blob == 1 ? 6 : 0) + 4 * random.uniform() - 2;
        rows(i, 1) = (blob == 2 ? 6 : 0) + 4 * random.uniform() - 2;
    }
    return rows;
}

} // namespace

class NumericTest : public QObject
{
    Q_OBJECT

private slots:
    void exceptions_leave_parallel_regions();
    void kmeans_finds_the_three_blobs();
    void kmeans_is_repeatable_for_a_seed();
    void kmeans_edge_cases();
    void bounded_lloyd_moves_rows_as_plain_lloyd_does();
    void nested_seedings_give_every_k_its_own_kmeans();
    void k_search_keeps_the_smaller_k_of_equal_scores();
    void k_search_scores_a_fixed_sample_above_its_bound();
    void k_search_fits_a_fixed_sample_above_its_bound();
    void sampled_silhouette_estimates_the_whole();
    void knee_of_a_silhouette_curve_data();
    void knee_of_a_silhouette_curve();
    void single_row_clusters_kept_from_pass_to_pass();
    void silhouette_worked_by_hand();
    void silhouette_edge_cases();
    void kept_distance_sums_score_merged_and_split_clusters();
    void tfidf_worked_by_hand();
    void row_dots_sum_as_one_dot_each();
    void copies_of_rows_between_dense_and_sparse();
    void taken_rows_are_moved_and_put_back();
    void truncated_svd_agrees_with_an_exact_svd_data();
    void truncated_svd_agrees_with_an_exact_svd();
    void truncated_svd_of_a_matrix_of_low_rank();
    void lanczos_basis_products_by_blocks();
    void gram_product_in_one_pass_over_the_rows();
    void topic_vectors_are_unit_rows_or_zero();
    void pca_axis_aligned_case();
    void pca_diagonal_line_and_degenerate_shapes();
    void pca_of_many_rows_of_few_columns();
    void adjusted_rand_index_worked_by_hand();
    void stability_of_clear_and_of_chance_clusters();
};

void NumericTest::adjusted_rand_index_worked_by_hand()
{
    using Labels = std::vector<int>;
    const struct
    {
        Labels a, b;
        double expected;
    } cases[] = {
        {{0, 0, 1, 1}, {0, 0, 1, 1}, 1},
        {{0, 0, 1, 1}, {1, 1, 0, 0}, 1}, // the same partition, other numbers
        {{0, 0, 1, 1}, {0, 0, 1, 2}, 4.0 / 7},
        {{0, 0, 1, 1}, {0, 1, 0, 1}, -0.5},
        {{0, 0, 0}, {0, 0, 0}, 1},
        {{0, 1, 2}, {0, 0, 0}, 0},
    };
    for (const auto &c : cases) {
        QVERIFY(std::abs(numeric::adjusted_rand_index(c.a, c.b) - c.expected) < 1e-12);
    }
    QVERIFY_EXCEPTION_THROWN(numeric::adjusted_rand_index({0, 1}, {0}), std::invalid_argument);
    QVERIFY_EXCEPTION_THROWN(numeric::cluster_stability({0, -1}, {}), std::invalid_argument);
}

// Clusters that stand apart come back whole from every seed; asked for
// fewer clusters than there are, k-means merges two of them by chance, and
// which two changes with the seed.
void NumericTest::stability_of_clear_and_of_chance_clusters()
{
    const SparseRows blobs = looseBlobs(40).sparseView();
    const auto stabilityAt = [&blobs](int k) {
        const std::vector<int> reference = numeric::kmeans(blobs, k, 1).labels;
        std::vector<std::vector<int>> others;
        for (std::uint64_t seed = 2; seed <= 6; ++seed) {
            numeric::KMeansOptions once;
            once.seeding.restarts = 1;
            others.push_back(numeric::kmeans(blobs, k, seed, once).labels);
        }
        return numeric::cluster_stability(reference, others);
    };
    const numeric::ClusterStability clear = stabilityAt(3);
    QCOMPARE(clear.clusters.size(), size_t(3));
    for (const double stability : clear.clusters) {
        QCOMPARE(stability, 1.0);
    }
    QCOMPARE(clear.mean_adjusted_rand, 1.0);
    const numeric::ClusterStability merged = stabilityAt(2);
    // (0.78 and 0.79 here, the runs' adjusted Rand index 0.52.)
    QVERIFY(*std::max_element(merged.clusters.begin(), merged.clusters.end()) < 0.9);
    QVERIFY(merged.mean_adjusted_rand < 0.7);
    // With nothing to compare, every cluster stands.
    QCOMPARE(numeric::cluster_stability({0, 1, 1}, {}).clusters, (std::vector<double>{1, 1}));
}

void NumericTest::kmeans_finds_the_three_blobs()
{
    const std::set<std::set<int>> blobs{{0, 1, 2}, {3, 4, 5}, {6, 7, 8}};
    for (std::uint64_t seed : {1U, 10U, 42U, 999U}) {
        const numeric::KMeansResult r = numeric::kmeans(kBlobs, 3, seed);
        QCOMPARE(partition(r.labels), blobs);
        QCOMPARE(r.seed, seed);
        QVERIFY(std::abs(r.inertia - 4.0) <
                1e-9); // each blob: three points 1/3 and 2/3 from the mean
        const int first = r.labels[0];
        QVERIFY((r.centers.row(first) - Eigen::RowVector2d(1.0 / 3, 1.0 / 3)).norm() < 1e-12);
    }
    // Iterating on the table of squared distances gives the same partition,
    // whether it is held in 16 bits or in single precision.
    const DenseRows distances = oracle::pairwise_distances(kBlobs);
    for (const bool whole : {true, false}) {
        const numeric::SquaredDistances table(distances, whole);
        QCOMPARE(table.is_narrow(), whole);
        QCOMPARE(partition(kmeansOnTable(kBlobs, 3, 10, {}, table).labels), blobs);
    }
}

void NumericTest::kmeans_is_repeatable_for_a_seed()
{
    const DenseRows noisy =
        drawnCounts(60, 5, 7, [](numeric::Random &random) { return random.uniform() * 4; });
    const SparseRows data = noisy.sparseView();
    const numeric::KMeansResult a = numeric::kmeans(data, 6, 10);
    const numeric::KMeansResult b = numeric::kmeans(data, 6, 10);
    QCOMPARE(a.labels, b.labels);
    QCOMPARE(a.inertia, b.inertia);
    // Every cluster is used.
    QCOMPARE(partition(a.labels).size(), size_t(6));
    // The seeding in whole numbers on a 16-bit table draws and keeps the same
    // centres as on a single-precision one (whole numbers too, below 2^24).
    const DenseRows distances = oracle::pairwise_distances(data);
    const numeric::SquaredDistances narrow(distances, true);
    const numeric::SquaredDistances wide(distances, false);
    // Built from the counts a block of rows at a time: the same table.
    const numeric::SquaredDistances built = numeric::SquaredDistances::between_rows(data);
    QVERIFY(built.is_narrow());
    QCOMPARE(built.narrow_table(), narrow.narrow_table());
    // The same rows among many empty columns take the sparse product: the
    // same table again.
    DenseRows padded = DenseRows::Zero(data.rows(), data.cols() * 10);
    padded.leftCols(data.cols()) = DenseRows(data);
    QCOMPARE(
        numeric::SquaredDistances::between_rows(SparseRows(padded.sparseView())).narrow_table(),
        narrow.narrow_table());
    // Squares beyond 16 bits: single precision.
    DenseRows large = DenseRows(data);
    large(0, 0) = 300;
    const numeric::SquaredDistances wideBuilt =
        numeric::SquaredDistances::between_rows(SparseRows(large.sparseView()));
    QVERIFY(!wideBuilt.is_narrow());
    QCOMPARE(
        wideBuilt.wide_table(),
        numeric::SquaredDistances(oracle::pairwise_distances(SparseRows(large.sparseView())), true)
            .wide_table());
    for (const int k : {2, 7, 30, 59}) {
        for (const std::uint64_t seed : {1U, 10U}) {
            const numeric::KMeansResult n = kmeansOnTable(data, k, seed, {}, narrow);
            const numeric::KMeansResult w = kmeansOnTable(data, k, seed, {}, wide);
            QCOMPARE(n.labels, w.labels);
            QCOMPARE(n.inertia, w.inertia);
            // Sums over clusters held within a bound that keeps one cluster's
            // and builds the others one at a time: the same iterations.
            numeric::KMeansOptions bounded;
            bounded.on_table.sums_bytes = 1;
            const numeric::KMeansResult held = kmeansOnTable(data, k, seed, bounded, narrow);
            QCOMPARE(held.labels, n.labels);
            QCOMPARE(held.inertia, n.inertia);
            // The silhouette from either table of squares is the one from
            // the distances themselves.
            const double expected = oracle::silhouette(distances, n.labels, k);
            QCOMPARE(numeric::silhouette_score(narrow, n.labels, k), expected);
            QCOMPARE(numeric::silhouette_score(wide, n.labels, k), expected);
        }
    }
}

void NumericTest::kmeans_edge_cases()
{
    const SparseRows two = sparse({{0}, {2}});
    const numeric::KMeansResult one = numeric::kmeans(two, 1, 3);
    QCOMPARE(one.labels, (std::vector<int>{0, 0}));
    QCOMPARE(one.centers(0, 0), 1.0);
    QCOMPARE(one.inertia, 2.0);
    QCOMPARE(partition(numeric::kmeans(two, 2, 3).labels), (std::set<std::set<int>>{{0}, {1}}));

    // Identical rows and more clusters than places: no crash, every row placed.
    const SparseRows same = sparse({{1, 1}, {1, 1}, {1, 1}});
    const numeric::KMeansResult r = numeric::kmeans(same, 2, 5);
    QCOMPARE(r.labels.size(), size_t(3));
    QCOMPARE(r.inertia, 0.0);

    const SparseRows zeros = sparse({{0, 0}, {0, 0}});
    QCOMPARE(numeric::kmeans(zeros, 2, 1).inertia, 0.0);

    QVERIFY_EXCEPTION_THROWN(numeric::kmeans(two, 0, 1), std::invalid_argument);
    QVERIFY_EXCEPTION_THROWN(numeric::kmeans(two, 3, 1), std::invalid_argument);
}

// The bounds and the sums carried between iterations only spare work: on
// sparse and on dense rows the labels, the inertia and the number of
// iterations are those of plain Lloyd iterations from the same centres, also
// when two centres start on one row and the second's cluster, empty, takes
// the farthest row.
void NumericTest::bounded_lloyd_moves_rows_as_plain_lloyd_does()
{
    const SparseRows words = drawnCounts(400, 60, 3, [](numeric::Random &random) {
                                 const double u = random.uniform();
                                 return u < 0.15 ? 1 + 20 * u : 0;
                             }).sparseView();
    // Values a float holds exactly: topic vectors are held in single precision.
    const SparseRows topics =
        DenseRows(drawnCounts(300, 8, 4,
                              [](numeric::Random &random) { return 1 + 10 * random.uniform(); })
                      .cast<float>()
                      .cast<double>())
            .sparseView();
    for (const auto &[rows, twin] : {std::pair{&words, false}, std::pair{&topics, false},
                                     std::pair{&words, true}, std::pair{&topics, true}}) {
        const SparseRows &data = *rows;
        const std::optional<numeric::DenseRowsF> dense =
            rows == &topics ? std::optional<numeric::DenseRowsF>(DenseRows(data).cast<float>())
                            : std::nullopt;
        const numeric::Vector norms = numeric::squared_row_norms(data);
        const Eigen::Index k = 6;
        DenseRows start(k, data.cols());
        for (Eigen::Index j = 0; j < k; ++j) {
            start.row(j) = Eigen::RowVectorXd(data.row(twin && j == 1 ? 0 : j * 37));
        }
        // Plain Lloyd: every row to its nearest centre, every time.
        const auto nearest = [&](const DenseRows &centers) {
            numeric::detail::Assignment a;
            const DenseRows all = DenseRows(data * centers.transpose());
            for (Eigen::Index i = 0; i < data.rows(); ++i) {
                Eigen::Index label = 0;
                const numeric::Vector d = (norms[i] + centers.rowwise().squaredNorm().array() -
                                           2 * all.row(i).transpose().array())
                                              .matrix();
                d.minCoeff(&label);
                a.labels.push_back(static_cast<int>(label));
                a.distances.push_back(std::max(0.0, d[label]));
                a.inertia += a.distances.back();
            }
            return a;
        };
        const double tolerance = 1e-4 * numeric::detail::mean_column_variance(data);
        DenseRows centers = start;
        numeric::detail::Assignment plain = nearest(centers);
        int iterations = 0;
        while (iterations < 300) {
            ++iterations;
            DenseRows moved = oracle::means(data, plain, k);
            const double shift = (moved - centers).squaredNorm();
            centers.swap(moved);
            plain = nearest(centers);
            if (shift <= tolerance) {
                break;
            }
        }
        const std::optional<numeric::DenseView> view =
            dense ? std::optional<numeric::DenseView>(
                        numeric::DenseView(dense->data(), dense->rows(), dense->cols()))
                  : std::nullopt;
        const numeric::detail::LloydRun bounded = numeric::detail::bounded_lloyd(
            data, norms, start, 300, tolerance, view ? &*view : nullptr);
        QCOMPARE(bounded.labels, plain.labels);
        QCOMPARE(bounded.iterations, iterations);
        QVERIFY(iterations > 2);
        // Rows held in single precision take their dots so.
        const double rounding = dense ? 1e-6 : 1e-9;
        QVERIFY(std::abs(bounded.inertia - plain.inertia) < rounding * plain.inertia);
    }
}

void NumericTest::nested_seedings_give_every_k_its_own_kmeans()
{
    DenseRows counts =
        drawnCounts(60, 5, 3, [](numeric::Random &random) { return random.uniform() * 3; });
    // Repeated rows: the largest k have more clusters than distinct rows.
    counts.bottomRows(10) = counts.topRows(10);
    const SparseRows data = counts.sparseView();
    const DenseRows distances = oracle::pairwise_distances(data);
    numeric::KMeansOptions options;
    options.seeding.candidates = 3;
    options.seeding.restarts = 4;
    for (const bool whole : {true, false}) {
        const numeric::SquaredDistances table(distances, whole);
        const numeric::Seedings seedings(table, 59, 10, options);
        for (const int k : {1, 2, 7, 30, 50, 59}) {
            const numeric::KMeansResult nested = numeric::kmeans(data, k, seedings, options);
            const numeric::KMeansResult own = kmeansOnTable(data, k, 10, options, table);
            QCOMPARE(nested.labels, own.labels);
            QCOMPARE(nested.inertia, own.inertia);
            QCOMPARE(nested.centers, own.centers);
        }
        QVERIFY_EXCEPTION_THROWN(numeric::kmeans(data, 60, seedings, options),
                                 std::invalid_argument);
    }
    // Without a table, seeded on the rows: the same as each k's own k-means.
    const numeric::Seedings rowSeedings(data, 59, 10, options);
    for (const int k : {1, 2, 7, 30, 59}) {
        const numeric::KMeansResult nested = numeric::kmeans(data, k, rowSeedings, options);
        const numeric::KMeansResult own = numeric::kmeans(data, k, 10, options);
        QCOMPARE(nested.labels, own.labels);
        QCOMPARE(nested.inertia, own.inertia);
        QCOMPARE(nested.centers, own.centers);
    }
    QVERIFY_EXCEPTION_THROWN(numeric::kmeans(data, 60, rowSeedings, options),
                             std::invalid_argument);
    const numeric::SquaredDistances table(distances, true);
    QVERIFY_EXCEPTION_THROWN(numeric::Seedings(table, 61, 10, options), std::invalid_argument);
    options.seeding.candidates = 0; // 2 + ln k: a seeding of its own for every k
    QVERIFY_EXCEPTION_THROWN(numeric::Seedings(table, 10, 10, options), std::invalid_argument);
}

void NumericTest::k_search_keeps_the_smaller_k_of_equal_scores()
{
    // Two distinct rows, three copies each: k = 2 separates them perfectly
    // (silhouette 1), and larger k cannot do better since every row already
    // sits on a centre; the labelling, and so the score, stays the same.
    DenseRows rows(6, 2);
    rows << 1, 0, 1, 0, 1, 0, 0, 3, 0, 3, 0, 3;
    // Both ways of the search: with the table of all distances, and (as
    // above the table's bound) computing them as it goes.
    for (const Eigen::Index cached : {6000, 0}) {
        QList<double> scores;
        QList<int> ks;
        KSearch::Options options;
        options.whole_numbers = true;
        options.cached_rows = cached;
        const std::optional<KSearch::Result> result = KSearch::run(
            SparseRows(rows.sparseView()), 5, options,
            [&](int k, int largest, int, double best) {
                ks << k << largest;
                scores << best;
            },
            [] { return false; });
        QVERIFY(result);
        QCOMPARE(result->best_k, 2);
        QCOMPARE(ks, (QList<int>{2, 5, 3, 5, 4, 5, 5, 5}));
        QCOMPARE(scores, (QList<double>{0.0, 1.0, 1.0, 1.0}));
        // The curve keeps every k tried: each labelling puts every row on a centre.
        QCOMPARE(result->curve.size(), size_t(4));
        for (size_t i = 0; i < result->curve.size(); ++i) {
            QCOMPARE(result->curve[i].k, static_cast<int>(i) + 2);
            QCOMPARE(result->curve[i].silhouette, 1.0);
            QCOMPARE(result->curve[i].inertia, 0.0);
        }
    }
    // A stop ends the search without a result.
    QVERIFY(!KSearch::run(
        SparseRows(rows.sparseView()), 5, {}, [](int, int, int, double) {}, [] { return true; }));
}

// Above its bound the search clusters every row but scores one sample, drawn
// once: a shorter search gives the same scores for the ks both try.
void NumericTest::k_search_scores_a_fixed_sample_above_its_bound()
{
    const SparseRows rows = looseBlobs(400).sparseView();
    KSearch::Options options;
    options.sample_above = 300;
    const auto search = [&](int largest) {
        return KSearch::run(
            rows, largest, options, [](int, int, int, double) {}, [] { return false; });
    };
    const std::optional<KSearch::Result> longer = search(6);
    const std::optional<KSearch::Result> shorter = search(4);
    QVERIFY(longer && shorter);
    QCOMPARE(longer->best_k, 3);
    QCOMPARE(longer->sample, Eigen::Index(300));
    QCOMPARE(longer->sample_seed, KSearch::kSampleSeed);
    QCOMPARE(shorter->curve.size(), size_t(3));
    for (size_t i = 0; i < shorter->curve.size(); ++i) {
        QCOMPARE(shorter->curve[i].silhouette, longer->curve[i].silhouette);
        QVERIFY(longer->curve[i].error > 0);
    }
    // At or under the bound every row is scored.
    options.sample_above = rows.rows();
    const std::optional<KSearch::Result> exact = search(4);
    QVERIFY(exact);
    QCOMPARE(exact->sample, Eigen::Index(0));
    QCOMPARE(exact->curve[1].error, 0.0);
}

// Above its fit bound the search is that of one fixed sample of the rows (no
// smaller than the silhouette's sample), its inertias scaled to all of them.
void NumericTest::k_search_fits_a_fixed_sample_above_its_bound()
{
    const SparseRows rows = looseBlobs(400).sparseView();
    const auto search = [](const numeric::Rows &X, const KSearch::Options &options) {
        return KSearch::run(
            X, 6, options, [](int, int, int, double) {}, [] { return false; });
    };
    KSearch::Options options;
    options.sample_above = 300;
    options.fit_above = 600;
    const std::optional<KSearch::Result> fitted = search(rows, options);
    QVERIFY(fitted);
    QCOMPARE(fitted->best_k, 3);
    QCOMPARE(fitted->fit, Eigen::Index(600));
    QCOMPARE(fitted->fit_seed, KSearch::kFitSeed);
    QCOMPARE(fitted->sample, Eigen::Index(300));
    const numeric::HeldRows chosen =
        numeric::HeldRows::chosen(rows, numeric::row_sample(rows.rows(), 600, KSearch::kFitSeed));
    KSearch::Options whole = options;
    whole.fit_above = 0;
    const std::optional<KSearch::Result> alone = search(chosen.view(), whole);
    QVERIFY(alone);
    QCOMPARE(alone->curve.size(), fitted->curve.size());
    for (size_t i = 0; i < alone->curve.size(); ++i) {
        QCOMPARE(fitted->curve[i].silhouette, alone->curve[i].silhouette);
        QCOMPARE(fitted->curve[i].inertia, 2 * alone->curve[i].inertia);
    }
    // A bound below the silhouette's sample fits that sample; at or above
    // the rows, every row is clustered.
    options.fit_above = 100;
    QCOMPARE(search(rows, options)->fit, Eigen::Index(300));
    options.fit_above = rows.rows();
    QCOMPARE(search(rows, options)->fit, Eigen::Index(0));
}

// The sample's estimate of the mean silhouette: exactly the mean, without
// error, when the sample is every row; within three standard errors of it
// when a tenth is drawn.
void NumericTest::sampled_silhouette_estimates_the_whole()
{
    const DenseRows rows = looseBlobs(300);
    std::vector<int> labels;
    for (Eigen::Index i = 0; i < rows.rows(); ++i) {
        labels.push_back(static_cast<int>(i / 300));
    }
    const numeric::SquaredDistances all(oracle::pairwise_distances(SparseRows(rows.sparseView())),
                                        false);
    const double exact = numeric::silhouette_score(all, labels, 3);
    const numeric::SilhouetteEstimate whole =
        numeric::silhouette_estimate(all, labels, 3, rows.rows());
    QCOMPARE(whole.mean, exact);
    QCOMPARE(whole.standard_error, 0.0);
    for (const std::uint64_t seed : {1U, 2U, 3U}) {
        const std::vector<int> sample = numeric::row_sample(rows.rows(), 90, seed);
        QCOMPARE(sample.size(), size_t(90));
        QVERIFY(std::is_sorted(sample.begin(), sample.end()));
        std::vector<int> sampleLabels;
        for (const int row : sample) {
            sampleLabels.push_back(labels[static_cast<size_t>(row)]);
        }
        const numeric::SquaredDistances part(
            oracle::pairwise_distances(numeric::chosen_rows(rows.sparseView(), sample)), false);
        const numeric::SilhouetteEstimate estimate =
            numeric::silhouette_estimate(part, sampleLabels, 3, rows.rows());
        QVERIFY(estimate.standard_error > 0);
        QVERIFY2(std::abs(estimate.mean - exact) < 3 * estimate.standard_error,
                 qPrintable(QStringLiteral("%1 vs %2 +- %3")
                                .arg(estimate.mean)
                                .arg(exact)
                                .arg(estimate.standard_error)));
    }
}

void NumericTest::knee_of_a_silhouette_curve_data()
{
    QTest::addColumn<std::vector<double>>("scores"); // from k = 2 on
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    // Rising fast to k = 6, then slowly: the knee, not the highest k.
    QTest::newRow("rising, then slowly")
        << std::vector<double>{0.02, 0.06, 0.10, 0.14, 0.18, 0.19, 0.20, 0.21, 0.22, 0.23, 0.24}
        << 6 << 6;
    // A noisy dip moves it little: the curve is smoothed.
    QTest::newRow("noisy") << std::vector<double>{0.02, 0.06, 0.10, 0.14, 0.18, 0.15,
                                                  0.20, 0.21, 0.22, 0.23, 0.24}
                           << 5 << 7;
    QTest::newRow("a clear peak") << std::vector<double>{0.1, 0.3, 0.6, 0.62, 0.3, 0.2} << 5 << 5;
    QTest::newRow("falling") << std::vector<double>{0.5, 0.4, 0.3, 0.2} << 2 << 2;
    QTest::newRow("straight") << std::vector<double>{0.1, 0.2, 0.3, 0.4, 0.5} << 6 << 6;
    QTest::newRow("two points") << std::vector<double>{0.1, 0.5} << 2 << 2;
    QTest::newRow("none") << std::vector<double>{} << 0 << 0;
}

void NumericTest::knee_of_a_silhouette_curve()
{
    QFETCH(std::vector<double>, scores);
    QFETCH(int, low);
    QFETCH(int, high);
    std::vector<numeric::KSearch::Point> curve;
    for (size_t i = 0; i < scores.size(); ++i) {
        curve.push_back({static_cast<int>(i) + 2, scores[i], 0.0});
    }
    const int knee = numeric::KSearch::knee(curve);
    QVERIFY2(low <= knee && knee <= high, qPrintable(QString::number(knee)));
}

void NumericTest::single_row_clusters_kept_from_pass_to_pass()
{
    // At these k many clusters are single rows, and some of them gain or
    // lose their row during the iterations. On a 16-bit table the nearest
    // single rows are kept from pass to pass and brought up to date; on a
    // single-precision table they are measured again in every pass.
    // Small counts, mostly 0 and 1.
    const SparseRows data = drawnCounts(300, 6, 11, [](numeric::Random &random) {
                                return random.uniform() * random.uniform() * 5;
                            }).sparseView();
    const DenseRows distances = oracle::pairwise_distances(data);
    const numeric::SquaredDistances narrow(distances, true);
    const numeric::SquaredDistances wide(distances, false);
    for (const int k : {100, 135, 200}) {
        const numeric::KMeansResult n = kmeansOnTable(data, k, 10, {}, narrow);
        const numeric::KMeansResult w = kmeansOnTable(data, k, 10, {}, wide);
        QCOMPARE(n.labels, w.labels);
        QCOMPARE(n.inertia, w.inertia);
    }
}

void NumericTest::silhouette_worked_by_hand()
{
    const SparseRows line = sparse({{0}, {1}, {10}, {11}});
    const std::vector<int> labels{0, 0, 1, 1};
    // Rows 0 and 3: a = 1, b = 10.5; rows 1 and 2: a = 1, b = 9.5.
    const double expected = ((10.5 - 1) / 10.5 + (9.5 - 1) / 9.5) / 2;
    QVERIFY(std::abs(oracle::silhouette(oracle::pairwise_distances(line), labels, 2) - expected) <
            1e-12);
    QVERIFY(std::abs(numeric::silhouette_score(line, labels, 2) - expected) < 1e-12);
    const std::vector<double> each = numeric::silhouette_samples(line, labels, 2);
    QCOMPARE(each.size(), size_t(4));
    QVERIFY(std::abs(each[0] - (10.5 - 1) / 10.5) < 1e-12);
    QVERIFY(std::abs(each[1] - (9.5 - 1) / 9.5) < 1e-12);
    QVERIFY(std::abs(each[3] - each[0]) < 1e-12);

    const DenseRows d = oracle::pairwise_distances(sparse({{0, 0}, {3, 4}, {0, 4}}));
    QCOMPARE(d(0, 1), 5.0);
    QCOMPARE(d(1, 2), 3.0);
    QCOMPARE(d(2, 2), 0.0);
}

void NumericTest::silhouette_edge_cases()
{
    const SparseRows line = sparse({{0}, {1}, {10}});
    // A row alone in its cluster scores 0: rows 0 and 1 score (10-1)/10 and (9-1)/9.
    const double expected = ((10.0 - 1) / 10.0 + (9.0 - 1) / 9.0) / 3;
    QVERIFY(std::abs(numeric::silhouette_score(line, {0, 0, 1}, 2) - expected) < 1e-12);
    QVERIFY(std::abs(oracle::silhouette(oracle::pairwise_distances(line), {0, 0, 1}, 2) -
                     expected) < 1e-12);
    QCOMPARE(numeric::silhouette_samples(line, {0, 0, 1}, 2)[2], 0.0);
    QCOMPARE(numeric::silhouette_samples(line, {0, 0, 0}, 1), std::vector<double>(3, 0.0));
    QVERIFY_EXCEPTION_THROWN(numeric::silhouette_samples(line, {0, 1}, 2), std::invalid_argument);
    // A stop asked for ends the sums.
    QVERIFY_EXCEPTION_THROWN(
        numeric::silhouette_samples(line, {0, 0, 1}, 2, nullptr, [] { return true; }),
        numeric::Stopped);
    QCOMPARE(numeric::silhouette_score(line, {0, 0, 0}, 1), 0.0);
    QCOMPARE(numeric::silhouette_score(line, {1, 1, 1}, 3), 0.0);
    QCOMPARE(numeric::silhouette_score(line, {0, 1, 2}, 3), 0.0);
    QVERIFY_EXCEPTION_THROWN(numeric::silhouette_score(line, {0, 1}, 2), std::invalid_argument);
    QVERIFY_EXCEPTION_THROWN(numeric::silhouette_score(line, {0, 1, 5}, 2), std::invalid_argument);
}

// The sums behind a scoring give the same silhouettes; added together they
// score two clusters merged, and a cluster's rows summed again by its parts
// score it split, as if every distance had been taken again (sparse and
// dense rows alike).
void NumericTest::kept_distance_sums_score_merged_and_split_clusters()
{
    const DenseRows points = looseBlobs(12).cast<float>().cast<double>();
    const numeric::HeldRows dense = numeric::HeldRows::of_dense(points.cast<float>());
    const SparseRows words = points.sparseView();
    std::vector<int> labels(points.rows());
    for (size_t i = 0; i < labels.size(); ++i) {
        labels[i] = static_cast<int>(i % 4 == 3 ? 3 : i / 12); // blob, and a fourth cluster
    }
    for (const numeric::Rows rows : {dense.view(), numeric::Rows(words)}) {
        DenseRows sums;
        QCOMPARE(numeric::silhouette_samples(rows, labels, 4, &sums),
                 numeric::silhouette_samples(rows, labels, 4));
        QCOMPARE(sums.rows(), points.rows());
        QCOMPARE(sums.cols(), Eigen::Index(4));
        const auto near = [](const std::vector<double> &a, const std::vector<double> &b) {
            for (size_t i = 0; i < a.size(); ++i) {
                if (std::abs(a[i] - b[i]) > 1e-12) {
                    return false;
                }
            }
            return a.size() == b.size();
        };
        // Clusters 1 and 3 merged: 3's column added to 1's, and gone.
        std::vector<int> merged = labels;
        std::replace(merged.begin(), merged.end(), 3, 1);
        DenseRows mergedSums = sums.leftCols(3);
        mergedSums.col(1) += sums.col(3);
        QVERIFY(near(numeric::silhouettes_of_sums(mergedSums, merged, 3),
                     numeric::silhouette_samples(rows, merged, 3)));
        // Cluster 0 split into its even and odd rows: 0 and a new 4.
        std::vector<int> split = labels;
        std::vector<int> parts(labels.size(), -1);
        for (size_t i = 0; i < labels.size(); ++i) {
            if (labels[i] == 0) {
                parts[i] = i % 2 == 0 ? 0 : 1;
                split[i] = i % 2 == 0 ? 0 : 4;
            }
        }
        const DenseRows partSums = numeric::distance_sums(rows, rows, parts, 2);
        DenseRows splitSums(sums.rows(), 5);
        splitSums << partSums.col(0), sums.middleCols(1, 3), partSums.col(1);
        QVERIFY(near(numeric::silhouettes_of_sums(splitSums, split, 5),
                     numeric::silhouette_samples(rows, split, 5)));
    }
    QVERIFY_EXCEPTION_THROWN(numeric::distance_sums(words, words, {0, 1}, 2),
                             std::invalid_argument);
}

void NumericTest::row_dots_sum_as_one_dot_each()
{
    // Lengths with and without a tail beyond the four lanes, and numbers of
    // vectors with and without a group of four left over. A row's dot with a
    // centre is compared with itself in the bounds of the k-means: it must be
    // the same number whichever function gives it.
    numeric::Random random(3);
    for (const Eigen::Index size : {1, 3, 4, 7, 8, 9, 100}) {
        for (const Eigen::Index count : {1, 3, 4, 5, 20}) {
            DenseRows vectors(count, size);
            Eigen::RowVectorXd row(size);
            for (Eigen::Index w = 0; w < size; ++w) {
                row[w] = random.uniform() - 0.5;
                for (Eigen::Index j = 0; j < count; ++j) {
                    vectors(j, w) = random.uniform() - 0.5;
                }
            }
            std::vector<double> dots(static_cast<size_t>(count));
            numeric::detail::row_dots(row.data(), vectors.data(), count, size, dots.data());
            // The same in single precision, eight lanes a step.
            const Eigen::RowVectorXf rowF = row.cast<float>();
            const numeric::DenseRowsF vectorsF = vectors.cast<float>();
            std::vector<double> dotsF(static_cast<size_t>(count));
            numeric::detail::row_dots(rowF.data(), vectorsF.data(), count, size, dotsF.data());
            for (Eigen::Index j = 0; j < count; ++j) {
                const double one =
                    numeric::detail::row_dot(row.data(), vectors.row(j).data(), size);
                QCOMPARE(dots[static_cast<size_t>(j)], one);
                QVERIFY(std::abs(one - row.dot(vectors.row(j))) < 1e-13);
                const double oneF =
                    numeric::detail::row_dot(rowF.data(), vectorsF.row(j).data(), size);
                QCOMPARE(dotsF[static_cast<size_t>(j)], oneF);
                QVERIFY(std::abs(oneF - one) < 1e-5);
            }
        }
    }
}

// Chosen rows of dense rows are moved to the front and put back, not
// copied; those of sparse rows are copied. Either way the view holds the
// chosen rows in order, and the rows are whole again afterwards.
void NumericTest::taken_rows_are_moved_and_put_back()
{
    const DenseRows full = DenseRows::Random(6, 4).cast<float>().cast<double>();
    for (const std::vector<int> &chosen :
         {std::vector<int>{}, std::vector<int>{0, 1, 2, 3, 4, 5}, std::vector<int>{1, 3, 4},
          std::vector<int>{0, 2}, std::vector<int>{5}}) {
        for (const bool dense : {true, false}) {
            numeric::HeldRows held = dense
                                         ? numeric::HeldRows::of_dense(full.cast<float>())
                                         : numeric::HeldRows::of_sparse(numeric::sparse_rows(full));
            {
                const numeric::TakenRows taken(held, chosen);
                const numeric::Rows view = taken.view();
                QCOMPARE(view.rows(), Eigen::Index(chosen.size()));
                QCOMPARE(view.dense().has_value(), dense);
                for (size_t i = 0; i < chosen.size(); ++i) {
                    QCOMPARE(view.row(static_cast<Eigen::Index>(i)),
                             Eigen::RowVectorXd(full.row(chosen[i])));
                }
            }
            QCOMPARE(dense ? DenseRows(held.dense->cast<double>()) : DenseRows(held.sparse), full);
        }
    }
    numeric::HeldRows held = numeric::HeldRows::of_dense(full.cast<float>());
    for (const std::vector<int> &wrong :
         {std::vector<int>{2, 1}, std::vector<int>{1, 1}, std::vector<int>{6}}) {
        QVERIFY_EXCEPTION_THROWN(numeric::TakenRows(held, wrong), std::invalid_argument);
    }
}

void NumericTest::copies_of_rows_between_dense_and_sparse()
{
    // Zeros inside rows, a row of zeros, the first and last columns used.
    DenseRows dense(5, 6);
    dense << 1, 0, 2, 0, 0, 3, //
        0, 0, 0, 0, 0, 0,      //
        0, -4, 0, 5, 0, 0,     //
        7, 8, 9, 1, 2, 3,      //
        0, 0, 0, 0, 0, -6;
    const SparseRows viewed = dense.sparseView();
    const SparseRows built = numeric::sparse_rows(dense);
    QVERIFY(built.isCompressed());
    QCOMPARE(built.nonZeros(), viewed.nonZeros());
    const auto same = [](const SparseRows &a, const SparseRows &b) {
        return a.rows() == b.rows() && a.cols() == b.cols() && a.nonZeros() == b.nonZeros() &&
               std::equal(a.outerIndexPtr(), a.outerIndexPtr() + a.rows() + 1, b.outerIndexPtr()) &&
               std::equal(a.innerIndexPtr(), a.innerIndexPtr() + a.nonZeros(), b.innerIndexPtr()) &&
               std::equal(a.valuePtr(), a.valuePtr() + a.nonZeros(), b.valuePtr());
    };
    QVERIFY(same(built, viewed));

    // Chosen rows in any order, one twice, the empty one among them, or none.
    for (const std::vector<int> &chosen :
         {std::vector<int>{3, 0, 1, 3, 4}, std::vector<int>{2}, std::vector<int>{}}) {
        SparseRows expected(static_cast<Eigen::Index>(chosen.size()), dense.cols());
        for (size_t i = 0; i < chosen.size(); ++i) {
            for (Eigen::Index j = 0; j < dense.cols(); ++j) {
                if (dense(chosen[i], j) != 0) {
                    expected.insert(static_cast<Eigen::Index>(i), j) = dense(chosen[i], j);
                }
            }
        }
        expected.makeCompressed();
        QVERIFY(same(numeric::chosen_rows(built, chosen), expected));
    }

    // Dense rows are held dense alone, also when some of their rows are
    // chosen: the sparse form gives their shape and holds nothing (a
    // million topic vectors would take another gigabyte). Word rows stay
    // sparse alone. Read through Rows, both forms give the same values.
    DenseRows full = DenseRows::Random(7, 9).cast<float>().cast<double>();
    full(2, 3) = 0;
    const numeric::HeldRows held = numeric::HeldRows::of_dense(full.cast<float>());
    QCOMPARE(held.sparse.rows(), Eigen::Index(7));
    QCOMPARE(held.sparse.cols(), Eigen::Index(9));
    QCOMPARE(held.sparse.nonZeros(), Eigen::Index(0));
    QCOMPARE(DenseRows(held.dense->cast<double>()), full);
    const SparseRows fullSparse = numeric::sparse_rows(full);
    const numeric::Rows asSparse(fullSparse);
    QCOMPARE(held.view().squared_norms(), asSparse.squared_norms());
    for (Eigen::Index i = 0; i < full.rows(); ++i) {
        QCOMPARE(held.view().row(i), asSparse.row(i));
    }
    const numeric::HeldRows picked = numeric::HeldRows::chosen(held.view(), {4, 2, 4});
    QVERIFY(picked.view().dense());
    QCOMPARE(picked.sparse.rows(), Eigen::Index(3));
    QCOMPARE(picked.sparse.nonZeros(), Eigen::Index(0));
    QCOMPARE(DenseRows(picked.dense->row(1).cast<double>()), DenseRows(full.row(2)));
    QVERIFY(!numeric::HeldRows::chosen(built, {1}).view().dense());
}

void NumericTest::tfidf_worked_by_hand()
{
    // Column 0 is in three rows of four (idf ln 5/4 + 1), column 1 in one
    // (idf ln 5/2 + 1); the empty row stays empty.
    const SparseRows counts = sparse({{2, 0}, {1, 1}, {3, 0}, {0, 0}});
    const DenseRows weighted = DenseRows(numeric::tfidf(counts));
    const double rare = std::log(5.0 / 2.0) + 1;
    const double common = std::log(5.0 / 4.0) + 1;
    const double length = std::hypot(common, rare);
    QVERIFY(std::abs(weighted(0, 0) - 1) < 1e-12);
    QVERIFY(std::abs(weighted(1, 0) - common / length) < 1e-12);
    QVERIFY(std::abs(weighted(1, 1) - rare / length) < 1e-12);
    QVERIFY(std::abs(weighted(2, 0) - 1) < 1e-12);
    QCOMPARE(weighted.row(3).squaredNorm(), 0.0);
    // Sublinear: a count of 3 weighs 1 + ln 3, a count of 1 weighs 1.
    const DenseRows damped = DenseRows(numeric::tfidf(sparse({{3, 0}, {1, 1}, {1, 0}, {0, 0}}),
                                                      numeric::TermFrequency::Sublinear));
    const double thrice = (1 + std::log(3.0)) * common;
    QVERIFY(std::abs(damped(1, 0) - common / length) < 1e-12);
    QVERIFY(std::abs(damped(0, 0) - 1) < 1e-12 && thrice > common);
    // Their squared distances are no whole numbers: kept unrounded.
    const numeric::SquaredDistances table =
        numeric::SquaredDistances::between_rows(numeric::tfidf(counts), false);
    QVERIFY(!table.is_narrow());
    const float expected = static_cast<float>(2 - 2 * common / length);
    QVERIFY(std::abs(table.wide_table()(0, 1) - expected) < 1e-6F);
    QCOMPARE(table.wide_table()(0, 2), 0.0F);
}

void NumericTest::truncated_svd_agrees_with_an_exact_svd_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("dims");
    // Small Gram matrices are solved whole, large ones by Lanczos; a wide
    // matrix goes through its left vectors.
    QTest::newRow("exact, tall") << 60 << 25 << 5;
    QTest::newRow("exact, wide") << 20 << 70 << 6;
    QTest::newRow("lanczos, tall") << 700 << 640 << 12;
    QTest::newRow("lanczos, wide") << 640 << 900 << 12;
}

// Singular values within 1e-8 of the exact ones (relative to the largest),
// and each direction the exact one up to its sign, to 1e-6.
void NumericTest::truncated_svd_agrees_with_an_exact_svd()
{
    QFETCH(int, rows);
    QFETCH(int, cols);
    QFETCH(int, dims);
    // Sparse counts, about one cell in twelve, as sentences hold words.
    const SparseRows counts = drawnCounts(rows, cols, 7, [](numeric::Random &random) {
                                  const double u = random.uniform();
                                  return u < 1.0 / 12 ? 1 + 36 * u : 0;
                              }).sparseView();
    const numeric::TruncatedSvd svd(counts, dims);
    const Eigen::BDCSVD<Eigen::MatrixXd> exact(Eigen::MatrixXd(counts), Eigen::ComputeThinV);
    QCOMPARE(svd.singular_values().size(), Eigen::Index(dims));
    const double largest = exact.singularValues()[0];
    for (int j = 0; j < dims; ++j) {
        QVERIFY2(std::abs(svd.singular_values()[j] - exact.singularValues()[j]) < 1e-8 * largest,
                 qPrintable(QString::number(j)));
        const double cosine = std::abs(svd.components().col(j).dot(exact.matrixV().col(j)));
        QVERIFY2(std::abs(cosine - 1) < 1e-6, qPrintable(QString::number(cosine)));
    }
    // The projection is the rows times the directions.
    QVERIFY((svd.transform(counts) - DenseRows(counts * svd.components())).norm() < 1e-9);
}

// Asked for more directions than the data span: the extra ones are zero.
void NumericTest::truncated_svd_of_a_matrix_of_low_rank()
{
    const SparseRows counts = sparse({{1, 1, 0}, {2, 2, 0}, {0, 0, 3}, {0, 0, 1}});
    const numeric::TruncatedSvd svd(counts, 3);
    QCOMPARE(svd.singular_values().size(), Eigen::Index(3));
    QVERIFY(std::abs(svd.singular_values()[0] - std::sqrt(10.0)) < 1e-12);
    QVERIFY(std::abs(svd.singular_values()[1] - std::sqrt(10.0)) < 1e-12);
    QCOMPARE(svd.singular_values()[2], 0.0);
    QCOMPARE(svd.components().col(2).squaredNorm(), 0.0);
    QVERIFY_EXCEPTION_THROWN(numeric::TruncatedSvd(counts, 0), std::invalid_argument);
}

// The Lanczos basis is multiplied by blocks of rows on the threads: the
// products equal Eigen's whole ones across the blocks' edges, and are the
// same to the last bit whatever the number of threads.
void NumericTest::lanczos_basis_products_by_blocks()
{
    namespace gl = numeric::gram_lanczos;
    using numeric::Vector;
    const Eigen::Index rows = 2 * gl::kRowBlock + 123;
    const Eigen::MatrixXd V = Eigen::MatrixXd::Random(rows, 7);
    const Eigen::MatrixXd Q = Eigen::MatrixXd::Random(7, 4);
    const Vector f = Vector::Random(rows);
    const Vector h = Vector::Random(7);
    const gl::Basis basis(V.data(), rows, 7);
    struct Products
    {
        Vector projected;
        Eigen::MatrixXd multiplied;
        Vector corrected;
        Vector reprojected;
    };
    const auto products = [&](int threads) {
        const int before = omp_get_max_threads();
        omp_set_num_threads(threads);
        Products made{Vector(7), Eigen::MatrixXd(), f, Vector(7)};
        gl::project(basis, f, made.projected);
        gl::multiply(V, Q, made.multiplied);
        gl::subtract_and_project(made.corrected, basis, h, made.reprojected);
        omp_set_num_threads(before);
        return made;
    };
    const Products one = products(1);
    QVERIFY((one.projected - V.transpose() * f).norm() < 1e-9);
    QVERIFY((one.multiplied - V * Q).norm() < 1e-9);
    QVERIFY((one.corrected - (f - V * h)).norm() < 1e-9);
    QVERIFY((one.reprojected - V.transpose() * (f - V * h)).norm() < 1e-9);
    const Products three = products(3);
    QCOMPARE(three.projected, one.projected);
    QCOMPARE(three.multiplied, one.multiplied);
    QCOMPARE(three.corrected, one.corrected);
    QCOMPARE(three.reprojected, one.reprojected);
}

// B'B x from one pass over B's rows equals the two products, for more rows
// than blocks (empty ones among them) and for fewer, and is the same to the
// last bit whatever the number of threads.
void NumericTest::gram_product_in_one_pass_over_the_rows()
{
    using numeric::Vector;
    for (const int rows : {300, 5}) {
        const SparseRows b = drawnCounts(rows, 40, 3, [](numeric::Random &random) {
                                 const double u = random.uniform();
                                 return u < 0.1 ? 1 + 10 * u : 0;
                             }).sparseView();
        const Vector x = Vector::LinSpaced(40, -1, 2);
        const numeric::GramProduct product(b, {});
        const auto times = [&](int threads) {
            const int before = omp_get_max_threads();
            omp_set_num_threads(threads);
            Vector y(40);
            product.perform_op(x.data(), y.data());
            omp_set_num_threads(before);
            return y;
        };
        const Vector once = times(1);
        QVERIFY2((once - Vector(b.transpose() * (b * x))).norm() < 1e-10 * once.norm(),
                 qPrintable(QString::number(rows)));
        QCOMPARE(times(3), once);
    }
}

void NumericTest::topic_vectors_are_unit_rows_or_zero()
{
    const SparseRows counts =
        sparse({{3, 1, 0, 0}, {1, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 2, 1}, {0, 0, 1, 4}});
    const DenseRows vectors = numeric::topic_vectors(counts, 2).cast<double>();
    QCOMPARE(vectors.cols(), Eigen::Index(2));
    for (const Eigen::Index row : {0, 1, 3, 4}) {
        QVERIFY(std::abs(vectors.row(row).norm() - 1) < 1e-6); // held in single precision
    }
    QCOMPARE(vectors.row(2).squaredNorm(), 0.0);
    // The two topics lie apart: rows of one topic are closer to each other.
    QVERIFY(vectors.row(0).dot(vectors.row(1)) > 0.99);
    QVERIFY(std::abs(vectors.row(0).dot(vectors.row(3))) < 1e-9);
}

void NumericTest::pca_axis_aligned_case()
{
    const SparseRows data = sparse({{0, 0}, {2, 0}, {0, 1}, {2, 1}});
    const numeric::Pca pca(data, 2);
    QVERIFY((pca.mean() - Eigen::Vector2d(1, 0.5)).norm() < 1e-12);
    QVERIFY(std::abs(pca.variances()[0] - 4.0 / 3) < 1e-9);
    QVERIFY(std::abs(pca.variances()[1] - 1.0 / 3) < 1e-9);
    // The largest coordinate of each direction is positive.
    QVERIFY((pca.directions().col(0) - Eigen::Vector2d(1, 0)).norm() < 1e-9);
    QVERIFY((pca.directions().col(1) - Eigen::Vector2d(0, 1)).norm() < 1e-9);
    DenseRows expected(4, 2);
    expected << -1, -0.5, 1, -0.5, -1, 0.5, 1, 0.5;
    QVERIFY((pca.transform(data) - expected).norm() < 1e-9);
    DenseRows centers(1, 2);
    centers << 2, 1;
    QVERIFY((pca.transform(centers) - Eigen::RowVector2d(1, 0.5)).norm() < 1e-9);
}

void NumericTest::pca_diagonal_line_and_degenerate_shapes()
{
    const SparseRows line = sparse({{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    const numeric::Pca pca(line, 2);
    const DenseRows projected = pca.transform(line);
    const double h = std::sqrt(2.0);
    DenseRows expected(4, 2);
    expected << -1.5 * h, 0, -0.5 * h, 0, 0.5 * h, 0, 1.5 * h, 0;
    // Up to the sign of the component (both coordinates are equal here).
    QVERIFY((projected - expected).norm() < 1e-9 || (projected + expected).norm() < 1e-9);

    // One word: the second coordinate is 0.
    const SparseRows oneColumn = sparse({{1}, {3}, {2}});
    const DenseRows single = numeric::Pca(oneColumn, 2).transform(oneColumn);
    QCOMPARE(single.cols(), Eigen::Index(2));
    QVERIFY(std::abs(std::abs(single(0, 0)) - 1) < 1e-9);
    QVERIFY(single.col(1).norm() < 1e-12);

    // One sentence, or rows that do not vary: everything projects to 0.
    QVERIFY(numeric::Pca(sparse({{1, 2, 3}}), 2).transform(sparse({{1, 2, 3}})).norm() < 1e-12);
    const SparseRows same = sparse({{1, 1}, {1, 1}});
    QVERIFY(numeric::Pca(same, 2).transform(same).norm() < 1e-12);
}

// Many rows of few columns (a topic space) are summed a block at a time:
// every row counts, the last block's too.
void NumericTest::pca_of_many_rows_of_few_columns()
{
    DenseRows rows =
        drawnCounts(9000, 4, 3, [](numeric::Random &random) { return 1 + 10 * random.uniform(); });
    rows.col(1) += 2 * rows.col(0);
    rows(8999, 3) = 5000; // the very last row stands out
    const numeric::Pca pca(rows.sparseView(), 2);
    const Eigen::MatrixXd centered = rows.rowwise() - rows.colwise().mean();
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> exact(centered.transpose() * centered /
                                                               8999.0);
    for (int c = 0; c < 2; ++c) {
        const double variance = exact.eigenvalues()[3 - c];
        QVERIFY(std::abs(pca.variances()[c] - variance) < 1e-9 * variance);
        QVERIFY(std::abs(std::abs(pca.directions().col(c).dot(exact.eigenvectors().col(3 - c))) -
                         1) < 1e-9);
    }
}

// A throw inside a parallel region would end the process; it reaches the
// caller instead, whichever thread met it.
void NumericTest::exceptions_leave_parallel_regions()
{
    numeric::ParallelFailure failure;
    std::atomic<int> ran{0};
#pragma omp parallel for schedule(dynamic, 1) num_threads(2)
    for (int i = 0; i < 64; ++i) {
        failure.run([&] {
            ++ran;
            if (i == 5) {
                throw std::invalid_argument("row 5");
            }
        });
    }
    try {
        failure.rethrow();
        QFAIL("the failure must come out of the region");
    } catch (const std::invalid_argument &e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("row 5"));
    }
    QVERIFY(ran.load() >= 1);
}

QTEST_APPLESS_MAIN(NumericTest)
#include "Numeric_test.moc"
