// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClusterData.h"
#include "Matrix.h"
#include "Rows.h"
#include "Silhouette.h"
#include "Stop.h"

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
    // The seed of that sample: the same sentences give the same clusters'
    // values.
    static constexpr std::uint64_t kSilhouetteSampleSeed = 20000;

    // A sentence of fewer words than this is taken for a heading, a caption
    // or a fragment: a representative only when a cluster has too few others.
    static constexpr int kStandAloneWords = 8;

    // The `count` most distinctive words of each cluster by class-based
    // TF-IDF on the counts: a word's share of the cluster's words times
    // ln(1 + the mean number of words a cluster has / the word's count over
    // all clusters). Ties keep the vocabulary order; a word the cluster does
    // not hold is never one of its words, nor is a word of the stop list.
    //
    // `tagged`, when given, holds per word how often it was met as one of the
    // chosen parts of speech. The counts count a word wherever it stands, so
    // a word tagged so only by a slip ("the" taken for a noun twice in
    // thousands) would head every cluster: a word met so in fewer than half
    // of its uses is never a keyword.
    static std::vector<QStringList> keywords(const numeric::SparseRows &counts,
                                             const std::vector<int> &labels, int k,
                                             const QStringList &words, int count = kKeywords,
                                             const std::vector<double> &tagged = {},
                                             const numeric::StopCheck &stop = {});

    // The `count` rows nearest the centre of each cluster (Euclidean, in the
    // space that was clustered), nearest first; ties keep the row order. With
    // `texts` (one per row) no two of a cluster's rows have the same text, and
    // sentences that stand alone come before those that do not (see
    // stands_alone), whatever their distance. Rows `clustered` does not list
    // (when it lists any) come last of all.
    static std::vector<std::vector<int>>
    representatives(const numeric::Rows &rows, const std::vector<int> &labels,
                    const numeric::DenseRows &centers, int count = kRepresentatives,
                    const QStringList &texts = {}, const std::vector<int> &clustered = {},
                    const numeric::StopCheck &stop = {});

    // A sentence a reader takes as a statement of its own: kStandAloneWords
    // words or more, beginning with no lower-case letter (a fragment split
    // off a citation) and ending as sentences end (. ? or !, with any closing
    // quotes or brackets after it).
    static bool stands_alone(const QString &text);

    struct Silhouettes
    {
        std::vector<double> rows; // empty when sampled
        std::vector<std::optional<double>> clusters;
        // The mean over the rows scored, with its standard error when they
        // were a sample, and how many were scored.
        numeric::SilhouetteEstimate overall;
        Eigen::Index scored = 0;
        // The rows scored, rising, and the sums of their distances to each
        // other by cluster (scored x k), from which they were scored.
        std::vector<int> scored_rows;
        numeric::DenseRows sums;
    };
    // The silhouette of every row and each cluster's mean; above `sampleLimit`
    // rows, the clusters' means over a sample of that many rows, drawn with a
    // fixed seed.
    static Silhouettes silhouettes(const numeric::Rows &rows, const std::vector<int> &labels, int k,
                                   Eigen::Index sampleLimit = kSilhouetteSample);
    // The same of the rows `clustered` lists (rising; empty: every row),
    // which alone are scored and counted: `rows` (the silhouette of every
    // row, NaN for those not listed) and `scored_rows` are places among all
    // rows.
    static Silhouettes silhouettes_of(const numeric::Rows &rows, const std::vector<int> &labels,
                                      int k, const std::vector<int> &clustered,
                                      Eigen::Index sampleLimit = kSilhouetteSample,
                                      const numeric::StopCheck &stop = {});

    // The clusters of `data` filled in from the counts, the clustered rows,
    // the vocabulary (its words and how often each was tagged as a chosen
    // part of speech) and the sentences' texts. `clustered`, when not empty,
    // lists the rows that took part in the clustering: the silhouettes are
    // theirs alone (the others get none). `stop` is asked every so many
    // rows (the keywords and the representatives take seconds at ten million
    // rows) and between the parts; numeric::Stopped is thrown when it says so.
    static void describe(ClusterData &data, const numeric::SparseRows &counts,
                         const numeric::Rows &rows, const QStringList &words,
                         const std::vector<double> &tagged = {}, const QStringList &texts = {},
                         const std::vector<int> &clustered = {},
                         const numeric::StopCheck &stop = {});
};
