// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterProfile.h"

#include "Random.h"
#include "Silhouette.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace {

// The sample's seed: the same sentences give the same clusters' values.
constexpr std::uint64_t kSampleSeed = 20000;

// The rows of each label, in row order.
std::vector<std::vector<int>> members(const std::vector<int> &labels, int k)
{
    std::vector<std::vector<int>> found(static_cast<size_t>(std::max(k, 0)));
    for (size_t i = 0; i < labels.size(); ++i) {
        found.at(static_cast<size_t>(labels[i])).push_back(static_cast<int>(i));
    }
    return found;
}

// The `count` smallest of (value, index) pairs, smallest first.
template <class Value>
std::vector<std::pair<Value, int>> smallest(std::vector<std::pair<Value, int>> pairs, int count)
{
    const auto kept = std::min(pairs.size(), static_cast<size_t>(std::max(count, 0)));
    std::partial_sort(pairs.begin(), pairs.begin() + static_cast<std::ptrdiff_t>(kept),
                      pairs.end());
    pairs.resize(kept);
    return pairs;
}

numeric::SparseRows chosenRows(const numeric::SparseRows &rows, const std::vector<int> &chosen)
{
    numeric::SparseRows picked(static_cast<Eigen::Index>(chosen.size()), rows.cols());
    std::vector<int> sizes;
    sizes.reserve(chosen.size());
    for (const int row : chosen) {
        sizes.push_back(static_cast<int>(rows.row(row).nonZeros()));
    }
    picked.reserve(sizes);
    for (size_t i = 0; i < chosen.size(); ++i) {
        for (numeric::SparseRows::InnerIterator cell(rows, chosen[i]); cell; ++cell) {
            picked.insert(static_cast<Eigen::Index>(i), cell.col()) = cell.value();
        }
    }
    picked.makeCompressed();
    return picked;
}

} // namespace

std::vector<QStringList> ClusterProfile::keywords(const numeric::SparseRows &counts,
                                                  const std::vector<int> &labels, int k,
                                                  const QStringList &words, int count,
                                                  const std::vector<double> &tagged)
{
    const auto columns = static_cast<size_t>(counts.cols());
    std::vector<double> overall(columns, 0.0);
    double total = 0;
    for (Eigen::Index row = 0; row < counts.outerSize(); ++row) {
        for (numeric::SparseRows::InnerIterator cell(counts, row); cell; ++cell) {
            overall[static_cast<size_t>(cell.col())] += cell.value();
            total += cell.value();
        }
    }
    const double perCluster = k > 0 ? total / k : 0;
    std::vector<QStringList> found(static_cast<size_t>(std::max(k, 0)));
    std::vector<double> inCluster(columns, 0.0);
    std::vector<int> touched;
    const std::vector<std::vector<int>> groups = members(labels, k);
    for (size_t c = 0; c < groups.size(); ++c) {
        double clusterTotal = 0;
        for (const int row : groups[c]) {
            for (numeric::SparseRows::InnerIterator cell(counts, row); cell; ++cell) {
                double &sum = inCluster[static_cast<size_t>(cell.col())];
                if (sum == 0 && cell.value() != 0) {
                    touched.push_back(static_cast<int>(cell.col()));
                }
                sum += cell.value();
                clusterTotal += cell.value();
            }
        }
        // Highest score first: the negated score sorts first.
        std::vector<std::pair<double, int>> scored;
        scored.reserve(touched.size());
        for (const int column : touched) {
            const auto at = static_cast<size_t>(column);
            if (at < tagged.size() && 2 * tagged[at] < overall[at]) {
                inCluster[at] = 0;
                continue; // a chosen part of speech only by a slip
            }
            const double share = inCluster[static_cast<size_t>(column)] / clusterTotal;
            const double idf = std::log(1 + perCluster / overall[static_cast<size_t>(column)]);
            scored.emplace_back(-share * idf, column);
            inCluster[static_cast<size_t>(column)] = 0;
        }
        touched.clear();
        for (const auto &[score, column] : smallest(std::move(scored), count)) {
            found[c] << words.value(column);
        }
    }
    return found;
}

std::vector<std::vector<int>> ClusterProfile::representatives(const numeric::SparseRows &rows,
                                                              const std::vector<int> &labels,
                                                              const numeric::DenseRows &centers,
                                                              int count, const QStringList &texts)
{
    const Eigen::Index k = centers.rows();
    const numeric::Vector centerNorms = centers.rowwise().squaredNorm();
    std::vector<std::vector<std::pair<double, int>>> near(static_cast<size_t>(k));
    for (Eigen::Index row = 0; row < rows.outerSize(); ++row) {
        const int label = labels.at(static_cast<size_t>(row));
        double norm = 0;
        double dot = 0;
        for (numeric::SparseRows::InnerIterator cell(rows, row); cell; ++cell) {
            norm += cell.value() * cell.value();
            dot += cell.value() * centers(label, cell.col());
        }
        near.at(static_cast<size_t>(label))
            .emplace_back(numeric::squared_distance(norm, centerNorms[label], dot),
                          static_cast<int>(row));
    }
    std::vector<std::vector<int>> found(static_cast<size_t>(k));
    for (size_t c = 0; c < near.size(); ++c) {
        if (texts.isEmpty()) {
            for (const auto &[distance, row] : smallest(std::move(near[c]), count)) {
                found[c].push_back(row);
            }
            continue;
        }
        // Nearest first, each text once: copies of one caption must not
        // fill every place.
        std::sort(near[c].begin(), near[c].end());
        QStringList shown;
        for (const auto &[distance, row] : near[c]) {
            if (static_cast<int>(found[c].size()) >= count) {
                break;
            }
            const QString text = texts.value(row).trimmed();
            if (!shown.contains(text)) {
                shown << text;
                found[c].push_back(row);
            }
        }
    }
    return found;
}

ClusterProfile::Silhouettes ClusterProfile::silhouettes(const numeric::SparseRows &rows,
                                                        const std::vector<int> &labels, int k,
                                                        Eigen::Index sampleLimit)
{
    Silhouettes result;
    const Eigen::Index n = rows.rows();
    std::vector<int> scored(static_cast<size_t>(n));
    std::iota(scored.begin(), scored.end(), 0);
    if (n > sampleLimit) {
        // The first sampleLimit places of a shuffle, in row order.
        numeric::Random random(kSampleSeed);
        for (size_t i = 0; i < static_cast<size_t>(sampleLimit); ++i) {
            const size_t j = i + static_cast<size_t>(random.below(scored.size() - i));
            std::swap(scored[i], scored[j]);
        }
        scored.resize(static_cast<size_t>(sampleLimit));
        std::sort(scored.begin(), scored.end());
    }
    std::vector<int> scoredLabels;
    scoredLabels.reserve(scored.size());
    for (const int row : scored) {
        scoredLabels.push_back(labels.at(static_cast<size_t>(row)));
    }
    const std::vector<double> values =
        n > sampleLimit ? numeric::silhouette_samples(chosenRows(rows, scored), scoredLabels, k)
                        : numeric::silhouette_samples(rows, labels, k);
    std::vector<double> sums(static_cast<size_t>(std::max(k, 0)), 0.0);
    std::vector<int> sizes(sums.size(), 0);
    for (size_t i = 0; i < values.size(); ++i) {
        sums[static_cast<size_t>(scoredLabels[i])] += values[i];
        ++sizes[static_cast<size_t>(scoredLabels[i])];
    }
    for (size_t c = 0; c < sums.size(); ++c) {
        result.clusters.push_back(sizes[c] > 0 ? std::optional<double>(sums[c] / sizes[c])
                                               : std::nullopt);
    }
    if (n <= sampleLimit) {
        result.rows = values;
    }
    return result;
}

void ClusterProfile::describe(ClusterData &data, const numeric::SparseRows &counts,
                              const numeric::SparseRows &rows, const QStringList &words,
                              const std::vector<double> &tagged, const QStringList &texts)
{
    const std::vector<int> &labels = data.kmeans.labels;
    const int k = static_cast<int>(data.kmeans.centers.rows());
    const std::vector<QStringList> words_of = keywords(counts, labels, k, words, kKeywords, tagged);
    const std::vector<std::vector<int>> nearest =
        representatives(rows, labels, data.kmeans.centers, kRepresentatives, texts);
    Silhouettes fit = silhouettes(rows, labels, k);
    data.clusters.assign(static_cast<size_t>(k), ClusterData::Cluster());
    for (const int label : labels) {
        ++data.clusters.at(static_cast<size_t>(label)).size;
    }
    for (size_t c = 0; c < data.clusters.size(); ++c) {
        data.clusters[c].silhouette = fit.clusters[c];
        data.clusters[c].keywords = words_of[c];
        data.clusters[c].representatives = nearest[c];
    }
    data.sentence_silhouettes = std::move(fit.rows);
}
