// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunRecord.h"

#include "Weightings.h"

#include <QDateTime>
#include <QJsonArray>

#include <algorithm>

namespace {

QJsonObject settingsJson(const ClusterChoices &asked, bool labelsGiven)
{
    QStringList parts;
    for (const CoarseTag tag : PartsOfSpeech::kAll) {
        if (asked.parts_of_speech.has(tag)) {
            parts << PartsOfSpeech::nameOf(tag);
        }
    }
    QJsonObject settings{
        {QStringLiteral("source_folder"), asked.source_folder_path},
        {QStringLiteral("target_folder"),
         asked.create_output ? asked.target_folder_path : QString()},
        {QStringLiteral("parts_of_speech"), QJsonArray::fromStringList(parts)},
        {QStringLiteral("weighting"), Weightings::name(asked.weighting)},
        {QStringLiteral("auto_k"), asked.auto_custer_size},
        {QStringLiteral("max_features"), asked.no_of_features > 0 ? asked.no_of_features : -1},
        {QStringLiteral("min_freq"), asked.min_freq},
    };
    if (Weightings::of(asked.weighting).dimensions) {
        settings.insert(QStringLiteral("dimensions"), asked.dims);
    }
    if (labelsGiven) {
        settings.insert(QStringLiteral("labels_given"), true);
    } else if (!asked.auto_custer_size) {
        settings.insert(QStringLiteral("k"), asked.no_of_clusters);
    }
    if (asked.max_k) {
        settings.insert(QStringLiteral("max_k"), *asked.max_k);
    }
    // The search's sample bound, with a search only.
    if (asked.auto_custer_size && !labelsGiven) {
        settings.insert(QStringLiteral("silhouette_sample"), std::max(0, asked.silhouette_sample));
    }
    if (asked.spreadsheet_safe) {
        settings.insert(QStringLiteral("spreadsheet_safe"), true);
    }
    if (asked.include_fragments) {
        settings.insert(QStringLiteral("include_fragments"), true);
    }
    return settings;
}

} // namespace

RunRecord RunRecord::of(const ClusterChoices &settings, bool labelsGiven, const ClusterData &data,
                        int vocabulary, const QString &started,
                        std::vector<std::pair<QString, double>> seconds)
{
    RunRecord run;
    run.settings = settings;
    run.labels_given = labelsGiven;
    run.summary = data;
    for (const Fragment reason : data.set_aside) {
        if (reason != Fragment::None) {
            ++run.set_aside;
            ++run.set_aside_reasons[Fragments::name(reason)];
        }
    }
    if (!labelsGiven) {
        run.seed = data.kmeans.seed;
    }
    run.sentences = static_cast<int>(data.kmeans.labels.size());
    run.vocabulary = vocabulary;
    run.k = static_cast<int>(data.kmeans.centers.rows());
    if (data.search_sample > 0) {
        for (const ClusterData::SearchPoint &point : data.search) {
            if (point.k == run.k) {
                run.silhouette_error = point.error;
            }
        }
    }
    run.started = started;
    run.finished = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    run.seconds = std::move(seconds);
    return run;
}

QJsonObject RunRecord::toJson() const
{
    const ClusterSummary &fit = summary;
    QJsonObject phases;
    for (const auto &[phase, time] : seconds) {
        phases.insert(phase, time);
    }
    QJsonObject record{
        {QStringLiteral("program"), QStringLiteral("Morvane")},
        {QStringLiteral("version"), QStringLiteral(APP_VERSION)},
        {QStringLiteral("settings"), settingsJson(settings, labels_given)},
        {QStringLiteral("seed"), seed ? QJsonValue(QString::number(*seed)) : QJsonValue()},
        {QStringLiteral("sentences"), sentences},
        {QStringLiteral("vocabulary"), vocabulary},
        {QStringLiteral("k"), k},
        {QStringLiteral("silhouette"), fit.silhouette ? QJsonValue(*fit.silhouette) : QJsonValue()},
        {QStringLiteral("started"), started},
        {QStringLiteral("finished"), finished},
        {QStringLiteral("seconds"), phases},
    };
    if (fit.search_sample > 0) {
        record.insert(QStringLiteral("search_sample"),
                      QJsonObject{
                          {QStringLiteral("sentences"), fit.search_sample},
                          {QStringLiteral("seed"), QString::number(fit.search_sample_seed)},
                          {QStringLiteral("silhouette_error"),
                           silhouette_error ? QJsonValue(*silhouette_error) : QJsonValue()},
                      });
    }
    if (fit.final_silhouette_rows > 0) {
        record.insert(QStringLiteral("final_silhouette"),
                      QJsonObject{
                          {QStringLiteral("mean"), fit.final_silhouette.mean},
                          {QStringLiteral("standard_error"), fit.final_silhouette.standard_error},
                          {QStringLiteral("sentences"), fit.final_silhouette_rows},
                      });
    }
    if (fit.stability_runs > 0) {
        record.insert(QStringLiteral("stability"),
                      QJsonObject{
                          {QStringLiteral("runs"), fit.stability_runs},
                          {QStringLiteral("sentences"), fit.stability_rows},
                          {QStringLiteral("mean_adjusted_rand"),
                           fit.stability_rand ? QJsonValue(*fit.stability_rand) : QJsonValue()},
                      });
    }
    if (set_aside > 0) {
        QJsonObject reasons;
        for (const auto &[reason, count] : set_aside_reasons) {
            reasons.insert(reason, count);
        }
        record.insert(QStringLiteral("set_aside"),
                      QJsonObject{{QStringLiteral("sentences"), set_aside},
                                  {QStringLiteral("reasons"), reasons}});
    }
    return record;
}
