// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClusterChoices.h"
#include "ClusterData.h"
#include "ClusterSummary.h"

#include <QJsonArray>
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
    // The settings as the run took them.
    ClusterChoices settings;
    bool labels_given = false;

    // What the run did.
    std::optional<std::uint64_t> seed; // of the final k-means; none for given labels
    int sentences = 0;
    int vocabulary = 0;
    int k = 0;
    ClusterSummary summary;
    // When the search scored a sample, the standard error of the silhouette
    // of the chosen k.
    std::optional<double> silhouette_error;
    // The sentences set aside as fragments, by reason ("short": 120, ...).
    int set_aside = 0;
    std::map<QString, int> set_aside_reasons;
    QString started;  // ISO 8601, UTC
    QString finished; // ISO 8601, UTC
    // Seconds each phase took, in order.
    std::vector<std::pair<QString, double>> seconds;
    // What was changed after the run, in order (ClusterEdits' records):
    // k and the summary are then those of the clusters as edited.
    QJsonArray edits;

    // The record of a run asked `settings` that made `data`.
    static RunRecord of(const ClusterChoices &settings, bool labelsGiven, const ClusterData &data,
                        int vocabulary, const QString &started,
                        std::vector<std::pair<QString, double>> seconds);

    // The record of `data`, made of the clusters recorded by `edit`.
    void record_edit(const ClusterData &data, const QJsonObject &edit);

    QJsonObject toJson() const;
    // The record toJson wrote, read back: the settings it records and what
    // the run did (toJson of it gives the same object, but for what the
    // report adds). Nothing when `json` is no run's record.
    static std::optional<RunRecord> from_json(const QJsonObject &json);
};

Q_DECLARE_METATYPE(RunRecord)
