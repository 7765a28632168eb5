// SPDX-License-Identifier: GPL-3.0-or-later
#include "CollectionRecord.h"

#include "ArticleFields.h"
#include "Fail.h"

#include <QDateTime>
#include <QDir>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Decides whether a run may continue the collection a folder holds, and keeps that folder's record
// in step with the run. The questions (stored, holds_other, unfinished, resumable) read the record
// from disk at each call, while begin, save_requests and end change a copy in memory and write it
// out whole. A run calls begin, then append for its articles, then end, which empties the copy.
// remove_empty_leftovers undoes a begin with what that call put aside in found and keptEarlier.
QJsonArray parametersJson(const PlosService::SearchParameters &parameters)
{
    QJsonArray pairs;
    for (const auto &[key, value] : parameters) {
        // A pair for each parameter, not a JSON object, which would lose the order and hold a
        // repeated key once. same_collection compares these arrays as they stand.
        pairs.append(QJsonArray{key, value});
    }
    return pairs;
}

QString now()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

} // namespace

std::optional<CollectionRecord::Stored> CollectionRecord::stored(const QString &folder)
{
    // An absent, oversized or unparsable record comes back as an empty object too, so all of these
    // count as no collection.
    const QJsonObject record = CorpusManifest::read_record(folder);
    if (record.isEmpty()) {
        return std::nullopt;
    }
    const auto texts = [&record](const char *key) {
        QStringList list;
        for (const QJsonValue &value : record.value(QLatin1String(key)).toArray()) {
            list << value.toString();
        }
        return list;
    };
    // A run without a limit writes null here; isDouble tells that from a limit of 0.
    const QJsonValue limit = record.value(QStringLiteral("max_hits"));
    // Only end writes "articles", so the record of a run that was killed gives 0.
    return Stored{record.value(QStringLiteral("query")).toString(),
                  texts("subjects"),
                  texts("fields"),
                  limit.isDouble() ? std::optional<int>(limit.toInt()) : std::nullopt,
                  record.value(QStringLiteral("articles")).toInt(),
                  record.value(QStringLiteral("started")).toString()};
}

CollectionRecord::CollectionRecord(QString corpus, Identity asked)
    : folder(std::move(corpus)), identity(std::move(asked))
{}

CollectionRecord::~CollectionRecord() = default;

// Subjects and search parameters must match in order as well; only the fields are sorted first, so
// "title, body" equals "body, title". The limit and the pause are not compared, so a collection
// can be resumed with a higher limit.
bool CollectionRecord::same_collection(const QJsonObject &other) const
{
    const auto sorted = [](QStringList list) {
        list.sort();
        return list;
    };
    QStringList otherFields;
    for (const QJsonValue &field : other.value(QStringLiteral("fields")).toArray()) {
        otherFields << field.toString();
    }
    return other.value(QStringLiteral("query")).toString() == identity.query &&
           other.value(QStringLiteral("subjects")).toArray() ==
               QJsonArray::fromStringList(identity.subjects) &&
           other.value(QStringLiteral("search_parameters")).toArray() ==
               parametersJson(identity.parameters) &&
           sorted(otherFields) == sorted(identity.fields);
}

bool CollectionRecord::holds_other() const
{
    // Without the test for an empty record, a folder that holds no collection would count as
    // holding another one.
    const QJsonObject earlier = CorpusManifest::read_record(folder);
    return !earlier.isEmpty() && !same_collection(earlier);
}

std::optional<CollectionRecord::Unfinished> CollectionRecord::unfinished() const
{
    const QJsonObject earlier = CorpusManifest::read_record(folder);
    // A killed run left no outcome at all, which differs from "finished" and so counts as
    // unfinished.
    if (earlier.isEmpty() || !same_collection(earlier) ||
        earlier.value(QStringLiteral("outcome")).toString() == QLatin1String("finished")) {
        return std::nullopt;
    }
    // Counted from the manifest rows whose files are present, not from the record's own number,
    // which a killed run never wrote.
    const int collected = static_cast<int>(CorpusManifest::collected(folder).size());
    // Counts that are no whole numbers from 0 (a tampered record) say
    // nothing: never "5 of -7".
    const auto count = [](const QJsonValue &value) -> std::optional<int> {
        const double number = value.toDouble(-1);
        // The upper bound is tested before the cast, because converting a double beyond int's
        // range is undefined.
        return value.isDouble() && number >= 0 && number <= std::numeric_limits<int>::max() &&
                       number == std::floor(number)
                   ? std::optional<int>(static_cast<int>(number))
                   : std::nullopt;
    };
    const std::optional<int> hits = count(earlier.value(QStringLiteral("hits")));
    const std::optional<int> limit = count(earlier.value(QStringLiteral("max_hits")));
    // With 1200 hits and a limit of 500 the plan is 500; with only one of the two known it is that
    // one, with neither 0. The plan is then raised to at least the collected count, so 30 articles
    // with no known plan read as 30 of 30.
    const int planned = hits && limit ? std::min(*hits, *limit) : hits ? *hits : limit.value_or(0);
    return Unfinished{collected, std::max(planned, collected)};
}

std::vector<CorpusManifest::Row> CollectionRecord::resumable(bool retry_missing) const
{
    if (holds_other()) {
        fail(QStringLiteral("The corpus folder %1 holds a collection of another query, subjects "
                            "or fields; it cannot be resumed with this one")
                 .arg(folder));
    }
    std::vector<CorpusManifest::Row> kept = CorpusManifest::collected(folder);
    if (retry_missing) {
        const bool pdfAsked = identity.fields.contains(QLatin1String(ArticleFields::kPdf));
        const bool sectionsAsked =
            identity.fields.contains(QLatin1String(ArticleFields::kSections));
        // A field the service gave no value for is missing as well.
        QStringList fieldsAsked = identity.fields;
        // PDFs and sections are judged by row.pdf and row.sections below; left in this list, they
        // would make each row whose fields don't name them look incomplete.
        fieldsAsked.removeAll(QLatin1String(ArticleFields::kPdf));
        fieldsAsked.removeAll(QLatin1String(ArticleFields::kSections));
        const auto lacksField = [&fieldsAsked](const CorpusManifest::Row &row) {
            return std::any_of(fieldsAsked.begin(), fieldsAsked.end(),
                               [&row](const QString &f) { return !row.fields.contains(f); });
        };
        kept.erase(std::remove_if(kept.begin(), kept.end(),
                                  [&](const CorpusManifest::Row &row) {
                                      // A row dropped here is no longer among the kept ones, so
                                      // its article counts as not yet collected. For example, with
                                      // title, abstract and pdf asked, a row with its PDF but only
                                      // the title goes.
                                      return (pdfAsked && !row.pdf) ||
                                             (sectionsAsked && row.sections == 0) ||
                                             lacksField(row);
                                  }),
                   kept.end());
    }
    return kept;
}

// save_requests replaces the whole list, so earlier requests still count only if they are read
// here before begin and passed on to it.
QJsonArray CollectionRecord::logged_requests() const
{
    return CorpusManifest::read_record(folder).value(QStringLiteral("search_requests")).toArray();
}

void CollectionRecord::begin(const Run &run, const std::vector<CorpusManifest::Row> &kept,
                             const QJsonArray &requests)
{
    // Starting over: the earlier collection's record and manifest stay, under
    // names of their own (and come back if this run fails before its first
    // article).
    found = run.resumed ? CorpusManifest::read_record(folder) : QJsonObject();
    // This must come before the manifest is constructed, which writes a new file under the same
    // name.
    keptEarlier = run.resumed ? CorpusManifest::Kept() : CorpusManifest::keep_earlier(folder);
    // Set before the first new file is written, so that a failure from here on can still be
    // undone.
    began = true;
    manifest = std::make_unique<CorpusManifest>(folder, kept);
    // A resumed run that keeps no article is dated as a new start: earlier stays empty, so
    // "started" is now and no "resumed" entry is added. Otherwise the first run's start is carried
    // over.
    const QJsonObject earlier = kept.empty() ? QJsonObject() : CorpusManifest::read_record(folder);
    const QString started = now();
    record = QJsonObject{
        {QStringLiteral("program"), QStringLiteral("Morvane")},
        {QStringLiteral("version"), QStringLiteral(APP_VERSION)},
        {QStringLiteral("request"), run.request},
        {QStringLiteral("query"), identity.query},
        {QStringLiteral("subjects"), QJsonArray::fromStringList(identity.subjects)},
        {QStringLiteral("search_parameters"), parametersJson(identity.parameters)},
        {QStringLiteral("fields"), QJsonArray::fromStringList(identity.fields)},
        {QStringLiteral("max_hits"), run.max_hits ? QJsonValue(*run.max_hits) : QJsonValue()},
        {QStringLiteral("pause_seconds"), run.pause_seconds},
        {QStringLiteral("hits"), run.hits},
        {QStringLiteral("started"), earlier.value(QStringLiteral("started")).toString(started)},
        {QStringLiteral("finished"), QJsonValue()},
    };
    if (!kept.empty()) {
        QJsonArray resumed = earlier.value(QStringLiteral("resumed")).toArray();
        resumed.append(started);
        record.insert(QStringLiteral("resumed"), resumed);
    }
    // The requests of earlier runs and of this one so far, so that a run
    // killed while it waits for the first page leaves them for the next.
    save_requests(requests);
}

void CollectionRecord::append(const CorpusManifest::Row &row)
{
    if (manifest) {
        manifest->append(row);
    }
}

int CollectionRecord::size() const
{
    // Counts the kept rows as well: 40 kept and 3 appended give 43. It is 0 before begin and after
    // end.
    return manifest ? manifest->size() : 0;
}

// For use between begin and end: on an empty record this would write a file holding nothing but
// the requests.
void CollectionRecord::save_requests(const QJsonArray &requests)
{
    // Kept with the run, so that a run after a crash still counts them.
    record.insert(QStringLiteral("search_requests"), requests);
    CorpusManifest::write_record(folder, record);
}

void CollectionRecord::end(const QString &outcome, int articles, const QJsonArray &requests)
{
    if (record.isEmpty()) {
        return;
    }
    record.insert(QStringLiteral("finished"), now());
    record.insert(QStringLiteral("articles"), articles);
    record.insert(QStringLiteral("outcome"), outcome);
    record.insert(QStringLiteral("search_requests"), requests);
    CorpusManifest::write_record(folder, record);
    // Emptied only after the write. From here begun is false, a second end does nothing, and
    // append ignores its row once the manifest is gone.
    record = QJsonObject();
    manifest.reset();
}

void CollectionRecord::remove_empty_leftovers(const QStringList &made)
{
    // A run that failed before it wrote an article leaves the folder as it
    // found it, so that the next attempt is not asked about a folder that
    // only looks in use; only what it made goes.
    QDir corpus(folder);
    for (const QString &name : made) {
        corpus.rmdir(name); // only when empty
    }
    // A record this run did not begin is not its to remove: its request log
    // still counts against the service's limits.
    if (!began) {
        return;
    }
    if (!found.isEmpty()) {
        CorpusManifest::write_record(folder, found); // resumed: its record as it was
        return;
    }
    // A single readable row in the manifest means that an article was written, and then the new
    // files stay.
    if (CorpusManifest::read(folder).empty()) {
        corpus.remove(QLatin1String(CorpusManifest::kManifest));
        corpus.remove(QLatin1String(CorpusManifest::kRecord));
        // The new files are removed first because rename does not replace an existing file. The
        // kept names are empty when begin found no earlier record to move.
        if (!keptEarlier.record.isEmpty()) {
            corpus.rename(keptEarlier.manifest, QLatin1String(CorpusManifest::kManifest));
            corpus.rename(keptEarlier.record, QLatin1String(CorpusManifest::kRecord));
        }
    }
}
