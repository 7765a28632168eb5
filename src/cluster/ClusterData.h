// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClusterSummary.h"
#include "CrossTable.h"
#include "Fragments.h"
#include "KSearch.h"
#include "Matrix.h"
#include "Silhouette.h"

#include <QMetaType>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// The result of a clustering run: the k-means labelling and centres, the
// sentences' and centres' coordinates on the first two principal components,
// and what each cluster is about, with how well they fit and hold.
struct ClusterData : ClusterSummary
{
    struct KMeans
    {
        std::vector<int> labels;    // 0 .. k-1 (-1: set aside), in sentence-list order
        numeric::DenseRows centers; // k x vocabulary size
        std::uint64_t seed = 0;     // of the final k-means, so a run can be replayed
    };

    // One k of the search: the silhouette and the inertia of its k-means.
    using SearchPoint = numeric::KSearch::Point;
    using SearchResult = numeric::KSearch::Result;

    // What one cluster is about.
    struct Cluster
    {
        int size = 0;
        // The mean silhouette of its members (of those in the sample, when
        // the sentences were sampled); none when no member was scored.
        std::optional<double> silhouette;
        QStringList keywords;             // most distinctive first
        std::vector<int> representatives; // sentences nearest its centre, nearest first
        // How well it comes back in k-means runs from other seeds: the mean
        // of its best Jaccard overlaps with their clusters (1: whole every
        // time); none when there were no such runs.
        std::optional<double> stability;
        // What the researcher calls it; empty until named.
        QString name;
    };

    KMeans kmeans;
    numeric::DenseRows data2D;    // sentences x 2
    numeric::DenseRows centers2D; // k x 2, in label order
    // Every k the search tried, in rising order; empty when k was given.
    std::vector<SearchPoint> search;
    // One per label, in label order.
    std::vector<Cluster> clusters;
    // The clusters against each grouping asked for (section, article, a
    // collected field), in the order asked.
    std::vector<CrossTable> crosstabs;
    // The silhouette of every sentence (NaN for one that took no part in the
    // clustering); empty when there were too many sentences to score each,
    // and the clusters' values come from a sample.
    std::vector<double> sentence_silhouettes;
    // The sentences scored (all that took part, or the sample), rising, and,
    // once an edit made them (ClusterEdits), the sums of each one's
    // distances to the others scored, by cluster: clusters merged or split
    // are scored again from them without taking every distance again. The
    // sentences are empty when the clusters were not scored here (a report
    // opened again, until ReportBasis::adopt).
    std::vector<int> silhouette_rows;
    numeric::DenseRows silhouette_sums;
    // Why each sentence was set aside (label -1), Fragment::None for those
    // clustered; empty when none was.
    std::vector<Fragment> set_aside;
};

Q_DECLARE_METATYPE(ClusterData)
