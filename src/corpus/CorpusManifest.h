// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The record a collection run keeps at the top of its corpus folder:
// manifest.csv, one row per article as soon as the article is complete
// (index, id as the service gave it, cleaned file name, status text, the
// fields written, whether its PDF was, how many section files), and
// collection.json, what the run was asked (request, query, subjects,
// fields, options) and when it started and ended.
//
// Rows are appended and flushed one at a time, so a killed run leaves every
// complete article in the manifest and at worst a torn last line, which
// reading leaves out.
class CorpusManifest
{
public:
    static constexpr char kManifest[] = "manifest.csv";
    static constexpr char kRecord[] = "collection.json";

    struct Row
    {
        int index = 0;
        QString id;
        QString name;
        QString status;
        QStringList fields;
        bool pdf = false;
        int sections = 0;
        QString time; // ISO 8601, UTC

        bool operator==(const Row &o) const
        {
            return index == o.index && id == o.id && name == o.name && status == o.status &&
                   fields == o.fields && pdf == o.pdf && sections == o.sections && time == o.time;
        }
    };

    // Starts a new manifest in `folder` (an earlier one is replaced) with its
    // header and the `kept` rows of an earlier run. Throws std::runtime_error
    // when it cannot.
    explicit CorpusManifest(const QString &folder, const std::vector<Row> &kept = {});
    ~CorpusManifest();
    CorpusManifest(const CorpusManifest &) = delete;
    CorpusManifest &operator=(const CorpusManifest &) = delete;

    // Appends one article's row and flushes it to the file.
    void append(const Row &row);
    // The rows in the manifest so far.
    int size() const { return rows; }

    // A manifest larger than this is none: no collection has that many articles.
    static constexpr qint64 kMaxBytes = qint64(256) << 20;
    // A record larger than this is none: its request log is a day's requests.
    static constexpr qint64 kMaxRecordBytes = qint64(64) << 20;

    // The complete rows of `folder`'s manifest; none when there is none.
    static std::vector<Row> read(const QString &folder);
    // The identifier of each article by its file name, from the id and name
    // columns of `folder`'s manifest, whatever its other columns.
    static QHash<QString, QString> ids_by_name(const QString &folder);
    // The rows of `folder`'s manifest whose files are all there: a field file
    // for each field, the PDF when one was written and at least as many
    // section files as were. The first row of an identifier counts, and of a
    // name; a row with a name or field that is no plain name, or without
    // fields, was not written by this program and counts for nothing.
    static std::vector<Row> collected(const QString &folder);

    // Where a new collection keeps the record of the one before it in the
    // same folder: collection-<start>.json and manifest-<start>.csv (the
    // earlier run's start, as 2026-12-16T10-00-00Z; a number added when that
    // name is taken). Empty names when `folder` holds no collection.json.
    struct Kept
    {
        QString record;
        QString manifest;
    };
    static Kept kept_names(const QString &folder);
    // Moves the earlier collection's record and manifest to those names, so
    // that starting over never destroys them. Throws std::runtime_error when
    // it cannot. Returns the names, empty when there was nothing to keep.
    static Kept keep_earlier(const QString &folder);

    // Writes `record` as collection.json in `folder`, whole or not at all.
    static void write_record(const QString &folder, const QJsonObject &record);
    // collection.json of `folder`; empty when missing, not a regular file
    // (a pipe, a device, a link to one), larger than kMaxRecordBytes or not a
    // JSON object.
    static QJsonObject read_record(const QString &folder);

private:
    void write(const QByteArray &bytes);

    std::unique_ptr<QFile> file;
    int rows = 0;
};
