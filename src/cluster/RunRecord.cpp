// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunRecord.h"

#include "Weightings.h"

#include <QJsonArray>

QJsonObject RunRecord::toJson() const
{
    QJsonObject settings{
        {QStringLiteral("source_folder"), source_folder},
        {QStringLiteral("target_folder"), target_folder},
        {QStringLiteral("parts_of_speech"), QJsonArray::fromStringList(parts_of_speech)},
        {QStringLiteral("weighting"), Weightings::name(weighting)},
        {QStringLiteral("auto_k"), auto_k},
        {QStringLiteral("max_features"), max_features},
        {QStringLiteral("min_freq"), min_freq},
    };
    if (dimensions) {
        settings.insert(QStringLiteral("dimensions"), *dimensions);
    }
    if (labels_given) {
        settings.insert(QStringLiteral("labels_given"), true);
    } else if (asked_k) {
        settings.insert(QStringLiteral("k"), *asked_k);
    }
    if (max_k) {
        settings.insert(QStringLiteral("max_k"), *max_k);
    }
    if (silhouette_sample) {
        settings.insert(QStringLiteral("silhouette_sample"), *silhouette_sample);
    }
    if (spreadsheet_safe) {
        settings.insert(QStringLiteral("spreadsheet_safe"), true);
    }
    if (include_fragments) {
        settings.insert(QStringLiteral("include_fragments"), true);
    }
    QJsonObject phases;
    for (const auto &[phase, time] : seconds) {
        phases.insert(phase, time);
    }
    QJsonObject record{
        {QStringLiteral("program"), QStringLiteral("Morvane")},
        {QStringLiteral("version"), QStringLiteral(APP_VERSION)},
        {QStringLiteral("settings"), settings},
        {QStringLiteral("seed"), seed ? QJsonValue(QString::number(*seed)) : QJsonValue()},
        {QStringLiteral("sentences"), sentences},
        {QStringLiteral("vocabulary"), vocabulary},
        {QStringLiteral("k"), k},
        {QStringLiteral("silhouette"), silhouette ? QJsonValue(*silhouette) : QJsonValue()},
        {QStringLiteral("started"), started},
        {QStringLiteral("finished"), finished},
        {QStringLiteral("seconds"), phases},
    };
    if (search_sample > 0) {
        record.insert(QStringLiteral("search_sample"),
                      QJsonObject{
                          {QStringLiteral("sentences"), search_sample},
                          {QStringLiteral("seed"), QString::number(search_sample_seed)},
                          {QStringLiteral("silhouette_error"),
                           silhouette_error ? QJsonValue(*silhouette_error) : QJsonValue()},
                      });
    }
    if (final_silhouette_rows > 0) {
        record.insert(QStringLiteral("final_silhouette"),
                      QJsonObject{
                          {QStringLiteral("mean"), final_silhouette},
                          {QStringLiteral("standard_error"), final_silhouette_error},
                          {QStringLiteral("sentences"), final_silhouette_rows},
                      });
    }
    if (stability_runs > 0) {
        record.insert(QStringLiteral("stability"),
                      QJsonObject{
                          {QStringLiteral("runs"), stability_runs},
                          {QStringLiteral("sentences"), stability_rows},
                          {QStringLiteral("mean_adjusted_rand"),
                           stability_rand ? QJsonValue(*stability_rand) : QJsonValue()},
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
