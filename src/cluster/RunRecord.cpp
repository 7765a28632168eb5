// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunRecord.h"

#include "Weightings.h"

#include <QDateTime>
#include <QJsonArray>

#include <algorithm>

namespace {

// Builds the record of a clustering run, writes it as a JSON object and reads it back.
// RunRecord::of fills the record from the settings and the clustered data, record_edit keeps it
// current after each later change, and toJson nests the settings under their own key. Sections
// that do not apply are left out, so from_json takes a missing key as zero, none or a default.
// settingsJson and settingsFrom mirror each other, as do toJson and from_json: a key added or
// renamed in one has to change in its partner too, or the value is lost on reading.
QJsonObject settingsJson(const ClusterChoices &asked, bool labelsGiven)
{
    QStringList parts;
    for (const CoarseTag tag : PartsOfSpeech::kAll) {
        if (asked.parts_of_speech.has(tag)) {
            parts << PartsOfSpeech::nameOf(tag);
        }
    }
    // The target folder is blank when no output was asked, and settingsFrom takes a blank folder
    // to mean just that, so no separate flag is stored. Any max_features of zero or less is
    // written as -1: 500 stays 500, 0 becomes -1.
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
    // Written just for weightings that use it; for the others, reading gives kDefaultDims whatever
    // the run held.
    if (Weightings::of(asked.weighting).dimensions) {
        settings.insert(QStringLiteral("dimensions"), asked.dims);
    }
    // Given labels take precedence over both ways of choosing k. A requested k is written only
    // when neither labels nor a search decided it; the k the run ended with stands outside the
    // settings.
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
        // A negative bound is stored as 0, so -1 and 0 read back alike.
        settings.insert(QStringLiteral("silhouette_sample"), std::max(0, asked.silhouette_sample));
        settings.insert(QStringLiteral("search_fit_sample"), std::max(0, asked.search_fit_sample));
    }
    if (asked.spreadsheet_safe) {
        settings.insert(QStringLiteral("spreadsheet_safe"), true);
    }
    if (asked.include_fragments) {
        settings.insert(QStringLiteral("include_fragments"), true);
    }
    // The test is for presence, not value: a threshold of 0.0 that was set is still written.
    if (asked.no_topic_below) {
        settings.insert(QStringLiteral("no_topic_below"), *asked.no_topic_below);
    }
    return settings;
}

} // namespace

// Takes its counts from the data as it stands and stamps the finishing time itself, so call it
// when the run's work is over. The phase times are passed by value and moved into the record.
RunRecord RunRecord::of(const ClusterChoices &settings, bool labelsGiven, const ClusterData &data,
                        int vocabulary, const QString &started,
                        std::vector<std::pair<QString, double>> seconds)
{
    RunRecord run;
    run.settings = settings;
    run.labels_given = labelsGiven;
    run.summary = data;
    // The total and the counts by reason grow together, so the reasons add up to set_aside. Two
    // sentences set aside as "short" and one kept give a total of 2 and {"short": 2}; a reason
    // that never occurred has no entry.
    for (const Fragment reason : data.set_aside) {
        if (reason != Fragment::None) {
            ++run.set_aside;
            ++run.set_aside_reasons[Fragments::name(reason)];
        }
    }
    if (!labelsGiven) {
        run.seed = data.kmeans.seed;
    }
    // Counts every label, including the negative ones of sentences in no cluster, so it can be
    // larger than the number of sentences RunStatus reports as clustered.
    run.sentences = static_cast<int>(data.kmeans.labels.size());
    run.vocabulary = vocabulary;
    run.k = static_cast<int>(data.kmeans.centers.rows());
    // The error belongs to one point of the search curve, the one whose k equals the final number
    // of centers. With 13 centers the point for k = 13 supplies it; if the search holds no such
    // point, the error stays unset.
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

// Call once for each edit, in the order made, with the data as it is after that edit. The
// settings, seed, sentence count and times remain those of the run.
void RunRecord::record_edit(const ClusterData &data, const QJsonObject &edit)
{
    k = static_cast<int>(data.kmeans.centers.rows());
    summary = data;
    edits.append(edit);
}

QJsonObject RunRecord::toJson() const
{
    const ClusterSummary &fit = summary;
    QJsonObject phases;
    // Phase names serve as keys, so they must differ: of two entries with the same name only the
    // later time would be kept.
    for (const auto &[phase, time] : seconds) {
        phases.insert(phase, time);
    }
    // Seeds are written as text because a JSON number is read as a double, which is exact for
    // whole numbers only up to 2^53: 9007199254740993 would come back as 9007199254740992. A
    // missing seed or silhouette is written as null, which keeps it apart from a real 0.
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
    // A count of 0 means the search scored no sample; the section is then absent, and reading it
    // back gives 0 again. The same holds for the sections below that hang on a count.
    if (fit.search_sample > 0) {
        record.insert(QStringLiteral("search_sample"),
                      QJsonObject{
                          {QStringLiteral("sentences"), fit.search_sample},
                          {QStringLiteral("seed"), QString::number(fit.search_sample_seed)},
                          {QStringLiteral("silhouette_error"),
                           silhouette_error ? QJsonValue(*silhouette_error) : QJsonValue()},
                      });
    }
    if (fit.search_fit > 0) {
        record.insert(QStringLiteral("search_fit"),
                      QJsonObject{
                          {QStringLiteral("sentences"), fit.search_fit},
                          {QStringLiteral("seed"), QString::number(fit.search_fit_seed)},
                      });
    }
    // The row count decides, not the mean, since a mean of 0 is a valid silhouette.
    if (fit.final_silhouette_rows > 0) {
        record.insert(QStringLiteral("final_silhouette"),
                      QJsonObject{
                          {QStringLiteral("mean"), fit.final_silhouette.mean},
                          {QStringLiteral("standard_error"), fit.final_silhouette.standard_error},
                          {QStringLiteral("sentences"), fit.final_silhouette_rows},
                      });
    }
    // The index can be null even when runs are recorded, so the two are kept apart.
    if (fit.stability_runs > 0) {
        record.insert(QStringLiteral("stability"),
                      QJsonObject{
                          {QStringLiteral("runs"), fit.stability_runs},
                          {QStringLiteral("sentences"), fit.stability_rows},
                          {QStringLiteral("mean_adjusted_rand"),
                           fit.stability_rand ? QJsonValue(*fit.stability_rand) : QJsonValue()},
                      });
    }
    if (!edits.isEmpty()) {
        record.insert(QStringLiteral("edits"), edits);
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

namespace {

std::optional<double> optionalNumber(const QJsonValue &value)
{
    return value.isDouble() ? std::optional<double>(value.toDouble()) : std::nullopt;
}

// Starts from the defaults of ClusterChoices and replaces what the record holds. Whether labels
// were given is a member of RunRecord and not of the choices, hence the reference.
ClusterChoices settingsFrom(const QJsonObject &settings, bool &labelsGiven)
{
    ClusterChoices asked;
    asked.source_folder_path = settings.value(QStringLiteral("source_folder")).toString();
    asked.target_folder_path = settings.value(QStringLiteral("target_folder")).toString();
    asked.create_output = !asked.target_folder_path.isEmpty();
    QStringList parts;
    for (const QJsonValue &part : settings.value(QStringLiteral("parts_of_speech")).toArray()) {
        parts << part.toString();
    }
    // Sets each tag on or off, so the defaults do not show through: a tag absent from the list is
    // switched off, and a name that matches no tag is ignored.
    for (const CoarseTag tag : PartsOfSpeech::kAll) {
        asked.parts_of_speech.set(tag, parts.contains(PartsOfSpeech::nameOf(tag)));
    }
    // The lookup gives a null pointer for a name it does not know; the fallback weighting then
    // stands in, so the record can still be read.
    const Weightings::Entry *weighting =
        Weightings::named(settings.value(QStringLiteral("weighting")).toString());
    asked.weighting = (weighting ? *weighting : Weightings::fallback()).weighting;
    asked.auto_custer_size = settings.value(QStringLiteral("auto_k")).toBool();
    asked.no_of_features = settings.value(QStringLiteral("max_features")).toInt(-1);
    asked.min_freq = settings.value(QStringLiteral("min_freq")).toInt(1);
    asked.dims = settings.value(QStringLiteral("dimensions")).toInt(ClusterChoices::kDefaultDims);
    labelsGiven = settings.value(QStringLiteral("labels_given")).toBool();
    asked.no_of_clusters = settings.value(QStringLiteral("k")).toInt(asked.no_of_clusters);
    // Asked with contains so that a record without the key leaves max_k unset instead of 0.
    if (settings.contains(QStringLiteral("max_k"))) {
        asked.max_k = settings.value(QStringLiteral("max_k")).toInt();
    }
    asked.silhouette_sample =
        settings.value(QStringLiteral("silhouette_sample")).toInt(asked.silhouette_sample);
    asked.search_fit_sample =
        settings.value(QStringLiteral("search_fit_sample")).toInt(asked.search_fit_sample);
    asked.spreadsheet_safe = settings.value(QStringLiteral("spreadsheet_safe")).toBool();
    asked.include_fragments = settings.value(QStringLiteral("include_fragments")).toBool();
    if (const QJsonValue below = settings.value(QStringLiteral("no_topic_below"));
        below.isDouble()) {
        asked.no_topic_below = below.toDouble();
    }
    return asked;
}

} // namespace

// Only the program's name and a settings object are required. Anything else that is missing reads
// as zero, empty or none, so a sparse record is accepted.
std::optional<RunRecord> RunRecord::from_json(const QJsonObject &json)
{
    if (json.value(QStringLiteral("program")).toString() != QLatin1String("Morvane") ||
        !json.value(QStringLiteral("settings")).isObject()) {
        return std::nullopt;
    }
    RunRecord run;
    run.settings =
        settingsFrom(json.value(QStringLiteral("settings")).toObject(), run.labels_given);
    bool ok = false;
    // The conversion returns 0 for text that is no number, and 0 could also be a real seed, so
    // `ok` decides whether the seed is set.
    if (const QJsonValue seed = json.value(QStringLiteral("seed")); seed.isString()) {
        const std::uint64_t value = seed.toString().toULongLong(&ok);
        if (ok) {
            run.seed = value;
        }
    }
    run.sentences = json.value(QStringLiteral("sentences")).toInt();
    run.vocabulary = json.value(QStringLiteral("vocabulary")).toInt();
    run.k = json.value(QStringLiteral("k")).toInt();
    ClusterSummary &fit = run.summary;
    fit.silhouette = optionalNumber(json.value(QStringLiteral("silhouette")));
    // A missing section becomes an empty object, whose values read as 0: the same state toJson
    // left out.
    const QJsonObject sample = json.value(QStringLiteral("search_sample")).toObject();
    fit.search_sample = sample.value(QStringLiteral("sentences")).toInt();
    fit.search_sample_seed = sample.value(QStringLiteral("seed")).toString().toULongLong();
    const QJsonObject fitted = json.value(QStringLiteral("search_fit")).toObject();
    fit.search_fit = fitted.value(QStringLiteral("sentences")).toInt();
    fit.search_fit_seed = fitted.value(QStringLiteral("seed")).toString().toULongLong();
    // The error is stored inside the sample's section and means something only with a sample.
    if (fit.search_sample > 0) {
        run.silhouette_error = optionalNumber(sample.value(QStringLiteral("silhouette_error")));
    }
    const QJsonObject final = json.value(QStringLiteral("final_silhouette")).toObject();
    fit.final_silhouette.mean = final.value(QStringLiteral("mean")).toDouble();
    fit.final_silhouette.standard_error = final.value(QStringLiteral("standard_error")).toDouble();
    fit.final_silhouette_rows = final.value(QStringLiteral("sentences")).toInt();
    const QJsonObject stability = json.value(QStringLiteral("stability")).toObject();
    fit.stability_runs = stability.value(QStringLiteral("runs")).toInt();
    fit.stability_rows = stability.value(QStringLiteral("sentences")).toInt();
    fit.stability_rand = optionalNumber(stability.value(QStringLiteral("mean_adjusted_rand")));
    const QJsonObject aside = json.value(QStringLiteral("set_aside")).toObject();
    run.set_aside = aside.value(QStringLiteral("sentences")).toInt();
    const QJsonObject reasons = aside.value(QStringLiteral("reasons")).toObject();
    for (auto it = reasons.begin(); it != reasons.end(); ++it) {
        run.set_aside_reasons[it.key()] = it.value().toInt();
    }
    run.edits = json.value(QStringLiteral("edits")).toArray();
    run.started = json.value(QStringLiteral("started")).toString();
    run.finished = json.value(QStringLiteral("finished")).toString();
    // The phases in the order written are lost to JSON's own order of keys.
    const QJsonObject phases = json.value(QStringLiteral("seconds")).toObject();
    for (auto it = phases.begin(); it != phases.end(); ++it) {
        run.seconds.emplace_back(it.key(), it.value().toDouble());
    }
    return run;
}
