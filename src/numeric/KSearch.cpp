// SPDX-License-Identifier: GPL-3.0-or-later
#include "KSearch.h"

#include "KMeans.h"
#include "ParallelFailure.h"
#include "RowSample.h"
#include "Seedings.h"
#include "Silhouette.h"
#include "SquaredDistances.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <omp.h>

namespace numeric {

std::optional<KSearch::Result> KSearch::run(const Rows &X, int largest_k,
                                            const Options &searchOptions, const Progress &progress,
                                            const Stop &stop)
{
    if (searchOptions.fit_above > 0 &&
        X.rows() > std::max(searchOptions.fit_above, searchOptions.sample_above)) {
        return fitted(X, largest_k, searchOptions, progress, stop);
    }
    const Eigen::Index n = X.rows();
    const bool sampled = searchOptions.sample_above > 0 && n > searchOptions.sample_above;
    const std::vector<int> sample =
        sampled ? row_sample(n, searchOptions.sample_above, kSampleSeed) : std::vector<int>();
    const bool cache = sampled || n <= searchOptions.cached_rows;
    // The squared distances for the k-means and (their roots) the silhouette;
    // of the sample's rows alone when it is sampled.
    const int count = std::max(0, largest_k - 1);
    // The first k is announced before the table is built, which takes a while
    // on many rows.
    if (count > 0) {
        progress(2, largest_k, 0, 0);
    }
    std::optional<SquaredDistances> table;
    try {
        table.emplace(cache && largest_k > 1 ? SquaredDistances::between_rows(
                                                   sampled ? HeldRows::chosen(X, sample).view() : X,
                                                   searchOptions.whole_numbers, stop)
                                             : SquaredDistances(DenseRows(), true));
    } catch (const Stopped &) {
        return std::nullopt;
    }
    const SquaredDistances &squared = *table;
    KMeansOptions options;
    options.on_table.centers = false; // the search needs the labels only
    // A fixed number of seeding candidates makes the seeding of every k the
    // head of one seeding of the largest k: each restart's seeding is drawn
    // once for the whole search.
    options.seeding.candidates = 2 + static_cast<int>(std::log(static_cast<double>(n)));
    if (sampled) {
        options.seeding.restarts = kSampledRestarts;
    }
    const std::optional<Seedings> seedings =
        !sampled && squared.size() > 0 && count > 0
            ? std::optional<Seedings>(std::in_place, squared, largest_k, kSeed, options)
            : std::nullopt;
    // The labels of the sample's rows.
    const auto ofSample = [&sample](const std::vector<int> &labels) {
        std::vector<int> picked;
        picked.reserve(sample.size());
        for (const int row : sample) {
            picked.push_back(labels[static_cast<size_t>(row)]);
        }
        return picked;
    };

    // Whole values of k are the threads' work, taken in rising order: a thread
    // that loses its core to another program delays only its own k, never a
    // barrier of the others (the k-means and silhouette inside run on the
    // thread that took k). Progress is reported in order of k by the calling
    // thread, as the values below each k are done.
    std::vector<double> scores(static_cast<size_t>(count), 0.0);
    std::vector<double> inertias(static_cast<size_t>(count), 0.0);
    std::vector<double> errors(static_cast<size_t>(count), 0.0);
    std::vector<std::atomic<bool>> done(static_cast<size_t>(count));
    std::atomic<int> next{0};
    std::atomic<bool> stopping{false};
    // A k-means in flight gives up too: on many rows one takes seconds.
    options.stop = [&stopping, &stop] { return stopping || stop(); };
    // Sampled, every k clusters all the rows: each restart is seeded once,
    // to the largest k, on the rows themselves.
    std::optional<Seedings> rowSeedings;
    if (sampled && count > 0) {
        try {
            rowSeedings.emplace(X, largest_k, kSeed, options);
        } catch (const Stopped &) {
            return std::nullopt;
        }
    }
    int reported = count > 0 ? 1 : 0; // ks announced, by the calling thread only
    double best_score = 0;
    int best_k = 0;
    const auto report = [&] {
        while (reported < count && (reported == 0 || done[static_cast<size_t>(reported - 1)])) {
            if (reported > 0 && scores[static_cast<size_t>(reported - 1)] > best_score) {
                best_score = scores[static_cast<size_t>(reported - 1)];
                best_k = reported + 1;
            }
            progress(reported + 2, largest_k, best_k, best_score);
            ++reported;
        }
    };
    // The silhouette (and its error when sampled) and inertia of k = i + 2.
    const auto scoreK = [&](int i) {
        const int k = i + 2;
        if (sampled) {
            const KMeansResult result = kmeans(X, k, *rowSeedings, options);
            const SilhouetteEstimate estimate =
                silhouette_estimate(squared, ofSample(result.labels), k, n);
            scores[static_cast<size_t>(i)] = estimate.mean;
            errors[static_cast<size_t>(i)] = estimate.standard_error;
            inertias[static_cast<size_t>(i)] = result.inertia;
            return;
        }
        const KMeansResult result =
            seedings ? kmeans(X, k, *seedings, options) : kmeans(X, k, kSeed, options);
        scores[static_cast<size_t>(i)] = squared.size() > 0
                                             ? silhouette_score(squared, result.labels, k)
                                             : silhouette_score(X, result.labels, k);
        inertias[static_cast<size_t>(i)] = result.inertia;
    };
    ParallelFailure failure;
#pragma omp parallel
    {
        const bool callingThread = omp_get_thread_num() == 0;
        for (;;) {
            if (callingThread) {
                report();
            }
            if (stopping || stop()) {
                stopping = true;
                break;
            }
            const int i = next++;
            if (i >= count) {
                break;
            }
            failure.run([&] {
                try {
                    scoreK(i);
                } catch (const Stopped &) {
                    stopping = true;
                }
            });
            done[static_cast<size_t>(i)] = true;
        }
    }
    failure.rethrow();
    if (stopping) {
        return std::nullopt;
    }
    report();
    Result result;
    for (int i = 0; i < count; ++i) {
        const double score = scores[static_cast<size_t>(i)];
        if (score > result.best_silhouette) {
            result.best_silhouette = score;
            result.best_k = i + 2;
        }
        result.curve.push_back(
            {i + 2, score, inertias[static_cast<size_t>(i)], errors[static_cast<size_t>(i)]});
    }
    if (sampled) {
        result.sample = static_cast<Eigen::Index>(sample.size());
        result.sample_seed = kSampleSeed;
    }
    return result;
}

std::optional<KSearch::Result> KSearch::fitted(const Rows &X, int largest_k,
                                               const Options &searchOptions,
                                               const Progress &progress, const Stop &stop)
{
    // Never fewer than the silhouette's sample, which is drawn from these.
    const std::vector<int> fit = row_sample(
        X.rows(), std::max(searchOptions.fit_above, searchOptions.sample_above), kFitSeed);
    Options inner = searchOptions;
    inner.fit_above = 0;
    std::optional<Result> found;
    {
        const HeldRows chosen = HeldRows::chosen(X, fit);
        found = run(chosen.view(), largest_k, inner, progress, stop);
    }
    if (found) {
        const double scale = static_cast<double>(X.rows()) / static_cast<double>(fit.size());
        for (Point &point : found->curve) {
            point.inertia *= scale;
        }
        found->fit = static_cast<Eigen::Index>(fit.size());
        found->fit_seed = kFitSeed;
    }
    return found;
}

namespace {

// The share of its rise a curve must lose after its top to have a peak.
constexpr double kPeakDrop = 0.1;
// Heights above the chord below this are rounding: a straight curve has none.
constexpr double kFlat = 1e-9;

} // namespace

int KSearch::knee(const std::vector<Point> &curve)
{
    const size_t n = curve.size();
    if (n < 3) {
        return n == 0 ? 0 : curve.front().k;
    }
    // The ends keep their own values: a mean over one neighbour would bend a
    // straight curve.
    std::vector<double> smooth;
    smooth.reserve(n);
    smooth.push_back(curve.front().silhouette);
    for (size_t i = 1; i + 1 < n; ++i) {
        smooth.push_back((curve[i - 1].silhouette + curve[i].silhouette + curve[i + 1].silhouette) /
                         3);
    }
    smooth.push_back(curve.back().silhouette);
    const size_t top =
        static_cast<size_t>(std::max_element(smooth.begin(), smooth.end()) - smooth.begin());
    const double rise = smooth.at(top) - smooth.front();
    // A curve that falls clearly after its top has a peak, and the peak
    // (its highest score) is the answer, as in the plain search.
    if (!(rise > 0) || smooth.back() < smooth.at(top) - kPeakDrop * rise) {
        return std::max_element(
                   curve.begin(), curve.end(),
                   [](const Point &a, const Point &b) { return a.silhouette < b.silhouette; })
            ->k;
    }
    const double span = curve.back().k - curve.front().k;
    const double end = smooth.back() - smooth.front();
    size_t knee = n - 1;
    double farthest = kFlat;
    for (size_t i = 1; i + 1 < n; ++i) {
        const double above =
            (smooth[i] - smooth.front()) / end - (curve[i].k - curve.front().k) / span;
        if (above > farthest) {
            farthest = above;
            knee = i;
        }
    }
    return curve[knee].k;
}

} // namespace numeric
