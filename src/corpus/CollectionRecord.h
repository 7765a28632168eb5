// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CorpusManifest.h"
#include "PlosService.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// The record of one collection in its corpus folder (manifest.csv and
// collection.json, kept by CorpusManifest) and its rules: which collection a
// folder holds, whether it finished, which of its articles a resumed run
// keeps, and how a run begins, notes and ends its record.
class CollectionRecord
{
public:
    // What makes two runs the same collection.
    struct Identity
    {
        QString query;
        QStringList subjects;
        PlosService::SearchParameters parameters;
        QStringList fields; // as asked, "pdf" and "auto" included
    };

    // An earlier collection of the same identity that did not finish.
    struct Unfinished
    {
        int collected = 0; // its articles whose files are all there
        int planned = 0;   // the articles it aimed at
    };

    // What a folder's collection.json says of its collection.
    struct Stored
    {
        QString query;
        QStringList subjects;
        QStringList fields; // as asked
        std::optional<int> max_hits;
        int articles = 0;
        QString started; // ISO 8601, UTC
    };
    // The folder's collection; nothing when it holds none.
    static std::optional<Stored> stored(const QString &folder);

    CollectionRecord(QString folder, Identity identity);
    ~CollectionRecord();
    CollectionRecord(const CollectionRecord &) = delete;
    CollectionRecord &operator=(const CollectionRecord &) = delete;

    // Whether `record` (a collection.json) is of this identity; the fields in any order.
    bool same_collection(const QJsonObject &record) const;
    // Whether the folder's collection.json is of another identity.
    bool holds_other() const;
    // The folder's collection when it is of this identity and did not finish.
    std::optional<Unfinished> unfinished() const;
    // The complete articles of the folder's collection, for a run that
    // resumes it; with `retry_missing`, not those whose asked PDF or
    // sections are missing. Throws when the folder holds another collection.
    std::vector<CorpusManifest::Row> resumable(bool retry_missing) const;
    // The search requests the folder's record logged.
    QJsonArray logged_requests() const;

    // What the record says of the run besides its identity.
    struct Run
    {
        QString request; // the first page's request, key masked
        std::optional<int> max_hits;
        double pause_seconds = 0;
        int hits = 0;
        bool resumed = false;
    };
    // Starts the manifest and collection.json with the `kept` articles of
    // the run resumed. Starting over keeps the folder's earlier record and
    // manifest under names of their own.
    void begin(const Run &run, const std::vector<CorpusManifest::Row> &kept,
               const QJsonArray &requests);
    bool begun() const { return !record.isEmpty(); }
    void append(const CorpusManifest::Row &row);
    int size() const;
    // Notes the search requests so far, so that a run killed while it waits
    // leaves them for the next.
    void save_requests(const QJsonArray &requests);
    // Ends collection.json with the run's outcome; nothing when none was begun.
    void end(const QString &outcome, int articles, const QJsonArray &requests);
    // For a run that failed before its first article: removes the `made`
    // field folders when empty and the record it began, and brings the
    // earlier record and manifest back.
    // Whatever it found stays: a record this run did not begin is kept, and
    // one a resumed run rewrote is put back as it was.
    void remove_empty_leftovers(const QStringList &made);

private:
    const QString folder;
    const Identity identity;
    std::unique_ptr<CorpusManifest> manifest;
    QJsonObject record;
    // Where the run moved the folder's earlier record and manifest.
    CorpusManifest::Kept keptEarlier;
    bool began = false;
    // The record a resumed run found, before it began its own.
    QJsonObject found;
};
