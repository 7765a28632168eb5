// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PartsOfSpeech.h"
#include "Weighting.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// What a clustering run is asked for: the one value the tab's form and the
// command line fill, the engine's settings carry (ClusterFiles::Settings
// adds what an earlier run hands over) and the run's record keeps.
struct ClusterChoices
{
    // The topic space's directions unless told otherwise, and at most: more
    // than a thousand is no topic space but the whole term space, whose
    // eigenproblem takes minutes that no Stop can cut short.
    static constexpr int kDefaultDims = 100;
    static constexpr int kMostDims = 1000;
    // Above this many sentences the k search scores each k on a fixed random
    // sample of this many, unless told otherwise.
    static constexpr int kDefaultSilhouetteSample = 10000;
    // A sample scores a k only with enough sentences for its clusters: the
    // command line and the settings file take no smaller one.
    static constexpr int kLeastSilhouetteSample = 100;
    // Above this many sentences the k-means of the k search cluster a fixed
    // random sample of this many, unless told otherwise; the final k-means
    // clusters them all.
    static constexpr int kDefaultSearchFitSample = 1000000;
    // After the final k-means, this many more from other seeds tell how
    // well each cluster comes back.
    static constexpr int kDefaultStabilityRuns = 5;
    static constexpr int kMostStabilityRuns = 100;

    QString source_folder_path;
    QString target_folder_path;
    PartsOfSpeech parts_of_speech = PartsOfSpeech::all();
    int no_of_clusters = 2;
    bool auto_custer_size = true;
    int no_of_features = -1; // -1 or 0: no limit
    int min_freq = 1;
    bool create_output = false;
    std::optional<int> max_k;          // the largest k the search tries
    std::optional<std::uint64_t> seed; // of the final k-means
    Weighting weighting = Weighting::Counts;
    int dims = kDefaultDims; // of the topic space
    // A folder for the report alone, without cluster folders; empty: none.
    QString report_folder_path;
    // Where to write the clustered matrix in LIBSVM format; empty: nowhere.
    QString matrix_path;
    // Report texts that begin like a formula get a leading apostrophe,
    // so that a spreadsheet shows them instead of running them.
    bool spreadsheet_safe = false;
    // Above this many sentences the silhouette of every k is that of one
    // fixed random sample of this many (0: never sampled).
    int silhouette_sample = kDefaultSilhouetteSample;
    // Above this many sentences the search's k-means cluster one fixed
    // random sample of this many (0: never sampled); no fewer than the
    // silhouette's sample.
    int search_fit_sample = kDefaultSearchFitSample;
    // k-means runs from other seeds after the final one (0: none), the
    // measure of each cluster's stability.
    int stability_runs = kDefaultStabilityRuns;
    // The groupings to cross the clusters with (SentenceCategories:
    // "section", "article" or a collected field); none: no cross-table.
    QStringList crosstabs;
    // Fragments (Fragments: identifiers, table rows, headings) take part
    // like any sentence; by default they are set aside.
    bool include_fragments = false;
    // After the k-means, sentences whose cosine to the nearest cluster
    // centre is below this are set aside as of no topic; none: the
    // weighting's own bound (Topics: TopicRows::kLeastTopicCosine, the others
    // none); 0: none is.
    std::optional<double> no_topic_below;

    // What decides the clusters besides the seed, as one text: two choices
    // of the same key cluster the same sentences alike.
    QString clustering_key() const;
};
