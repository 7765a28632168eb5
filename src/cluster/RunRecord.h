// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Weighting.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// What a clustering run was asked and did: its settings, seed, counts and
// times. The report writes it as run.json, with the files it wrote.
struct RunRecord
{
    // The settings.
    QString source_folder;
    QString target_folder; // empty: no cluster folders were written
    QStringList parts_of_speech;
    Weighting weighting = Weighting::Counts;
    std::optional<int> dimensions; // of the topic space, with Topics
    bool auto_k = true;
    int max_features = -1; // -1: no limit
    int min_freq = 1;
    bool labels_given = false;
    std::optional<int> asked_k; // when k was given
    std::optional<int> max_k;   // the search's bound, when one was set
    // Above this many sentences the search scores a sample (0: never); with
    // a search only.
    std::optional<int> silhouette_sample;
    bool spreadsheet_safe = false;
    bool include_fragments = false;

    // What the run did.
    std::optional<std::uint64_t> seed; // of the final k-means; none for given labels
    int sentences = 0;
    int vocabulary = 0;
    int k = 0;
    std::optional<double> silhouette;
    // When the search scored a sample: its size and seed, and the standard
    // error of the silhouette of the chosen k.
    int search_sample = 0;
    std::uint64_t search_sample_seed = 0;
    std::optional<double> silhouette_error;
    // The mean silhouette of the clusters made, over `final_silhouette_rows`
    // sentences, and its standard error when those were a sample.
    double final_silhouette = 0;
    double final_silhouette_error = 0;
    int final_silhouette_rows = 0;
    // The k-means runs from other seeds that measured stability (0: none),
    // the rows they clustered and their mean adjusted Rand index.
    int stability_runs = 0;
    int stability_rows = 0;
    std::optional<double> stability_rand;
    // The sentences set aside as fragments, by reason ("short": 120, ...).
    int set_aside = 0;
    std::map<QString, int> set_aside_reasons;
    QString started;  // ISO 8601, UTC
    QString finished; // ISO 8601, UTC
    // Seconds each phase took, in order.
    std::vector<std::pair<QString, double>> seconds;

    QJsonObject toJson() const;
};

Q_DECLARE_METATYPE(RunRecord)
