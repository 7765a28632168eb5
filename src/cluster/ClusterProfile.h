// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClusterData.h"
#include "Matrix.h"

#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// What the clusters of a labelling are about: their distinctive words, the
// sentences nearest their centres and how well their members fit them.
class ClusterProfile
{
public:
    static constexpr int kKeywords = 10;
    static constexpr int kRepresentatives = 3;
    // Up to this many sentences every one is scored; above it the clusters'
    // silhouettes come from a sample of this size (the scoring is quadratic).
    static constexpr Eigen::Index kSilhouetteSample = 20000;

    // The `count` most distinctive words of each cluster by class-based
    // TF-IDF on the counts: a word's share of the cluster's words times
    // ln(1 + the mean number of words a cluster has / the word's count over
    // all clusters). Ties keep the vocabulary order; a word the cluster does
    // not hold is never one of its words.
    static std::vector<QStringList> keywords(const numeric::SparseRows &counts,
                                             const std::vector<int> &labels, int k,
                                             const QStringList &words, int count = kKeywords);

    // The `count` rows nearest the centre of each cluster (Euclidean, in the
    // space that was clustered), nearest first; ties keep the row order.
    static std::vector<std::vector<int>> representatives(const numeric::SparseRows &rows,
                                                         const std::vector<int> &labels,
                                                         const numeric::DenseRows &centers,
                                                         int count = kRepresentatives);

    struct Silhouettes
    {
        std::vector<double> rows; // empty when sampled
        std::vector<std::optional<double>> clusters;
    };
    // The silhouette of every row and each cluster's mean; above `sampleLimit`
    // rows, the clusters' means over a sample of that many rows, drawn with a
    // fixed seed.
    static Silhouettes silhouettes(const numeric::SparseRows &rows, const std::vector<int> &labels,
                                   int k, Eigen::Index sampleLimit = kSilhouetteSample);

    // The clusters of `data` filled in from the counts, the clustered rows and
    // the vocabulary.
    static void describe(ClusterData &data, const numeric::SparseRows &counts,
                         const numeric::SparseRows &rows, const QStringList &words);
};
