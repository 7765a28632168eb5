// SPDX-License-Identifier: GPL-3.0-or-later
#include "CorpusManifest.h"

#include "ArticleFields.h"
#include "AtomicFile.h"
#include "CsvTable.h"
#include "Fail.h"
#include "PlainName.h"
#include "PosixFile.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QHash>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace {

// The bytes of a regular file of at most `most` bytes; none for another
// kind of file (a pipe or a device of that name would never end, a link to
// one neither), a larger one or one that cannot be read.
std::optional<QByteArray> readBounded(const QString &path, qint64 most)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(QFile::encodeName(path).toStdString(), error)) {
        return std::nullopt;
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly) || in.size() > most) {
        return std::nullopt;
    }
    QByteArray bytes = in.read(most + 1);
    if (bytes.size() > most) {
        return std::nullopt;
    }
    return bytes;
}

const QStringList kColumns{"index", "id", "name", "status", "fields", "pdf", "sections", "time"};

std::runtime_error writeError(const QFile &file)
{
    return std::runtime_error(QStringLiteral("Cannot write %1: %2")
                                  .arg(file.fileName(), file.errorString())
                                  .toStdString());
}

QByteArray recordOf(const CorpusManifest::Row &row)
{
    return CsvTable::record({QString::number(row.index), row.id, row.name, row.status,
                             row.fields.join(QLatin1Char(' ')),
                             row.pdf ? QStringLiteral("yes") : QStringLiteral("no"),
                             QString::number(row.sections), row.time});
}

// How many section files each article name has anywhere under `auto`.
QHash<QString, int> sectionFiles(const QString &folder)
{
    QHash<QString, int> counts;
    QDirIterator files(QDir(folder).filePath(QLatin1String(ArticleFields::kSections)),
                       {QStringLiteral("*.txt")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        ++counts[files.fileInfo().completeBaseName()];
    }
    return counts;
}

} // namespace

CorpusManifest::CorpusManifest(const QString &folder, const std::vector<Row> &kept)
    : file(std::make_unique<QFile>(QDir(folder).filePath(QLatin1String(kManifest))))
{
    // The kept rows go into a whole new file first: a run killed meanwhile
    // still finds the old manifest.
    QByteArray start = CsvTable::record(kColumns);
    for (const Row &row : kept) {
        start += recordOf(row);
    }
    AtomicFile::write_text(file->fileName(), QString::fromUtf8(start));
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append)) {
        throw writeError(*file);
    }
    rows = static_cast<int>(kept.size());
}

CorpusManifest::~CorpusManifest() = default;

void CorpusManifest::write(const QByteArray &bytes)
{
    PosixFile::write_fully(*file, bytes);
}

void CorpusManifest::append(const Row &row)
{
    write(recordOf(row));
    ++rows;
}

namespace {

// The records of a manifest, its header first; none when it cannot be read
// or is too large. A collection that was stopped may have left its last
// record torn: it is left out.
std::vector<QStringList> manifestRecords(const QString &folder)
{
    const std::optional<QByteArray> bytes = readBounded(
        QDir(folder).filePath(QLatin1String(CorpusManifest::kManifest)), CorpusManifest::kMaxBytes);
    return bytes ? CsvTable::parse(*bytes, true) : std::vector<QStringList>();
}

} // namespace

QHash<QString, QString> CorpusManifest::ids_by_name(const QString &folder)
{
    QHash<QString, QString> ids;
    const std::vector<QStringList> records = manifestRecords(folder);
    if (records.empty()) {
        return ids;
    }
    const int id = records.front().indexOf(QStringLiteral("id"));
    const int name = records.front().indexOf(QStringLiteral("name"));
    if (id < 0 || name < 0) {
        return ids;
    }
    for (size_t i = 1; i < records.size(); ++i) {
        const QStringList &record = records[i];
        if (record.size() > std::max(id, name) && !record[name].isEmpty()) {
            ids.insert(record[name], record[id]);
        }
    }
    return ids;
}

std::vector<CorpusManifest::Row> CorpusManifest::read(const QString &folder)
{
    const std::vector<QStringList> records = manifestRecords(folder);
    if (records.empty() || records.front() != kColumns) {
        return {};
    }
    std::vector<Row> rows;
    for (size_t i = 1; i < records.size(); ++i) {
        const QStringList &r = records[i];
        bool indexOk = false;
        bool sectionsOk = false;
        Row row;
        if (r.size() == kColumns.size()) {
            row.index = r[0].toInt(&indexOk);
            row.sections = r[6].toInt(&sectionsOk);
        }
        if (!indexOk || !sectionsOk) {
            continue; // not a row this program wrote
        }
        row.id = r[1];
        row.name = r[2];
        row.status = r[3];
        row.fields = r[4].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        row.pdf = r[5] == QLatin1String("yes");
        row.time = r[7];
        rows.push_back(row);
    }
    return rows;
}

namespace {

// A row as this program writes it: a plain name and plain field names, at
// least one field. Anything else was edited, and its article is fetched again.
bool wellFormed(const CorpusManifest::Row &row)
{
    return !row.id.isEmpty() && PlainName::word(row.name) && !row.fields.isEmpty() &&
           std::all_of(row.fields.begin(), row.fields.end(), PlainName::word);
}

} // namespace

std::vector<CorpusManifest::Row> CorpusManifest::collected(const QString &folder)
{
    const QDir corpus(folder);
    const QHash<QString, int> sections = sectionFiles(folder);
    QSet<QString> seen;
    QSet<QString> names;
    std::vector<Row> complete;
    for (const Row &row : read(folder)) {
        // Two articles never share a name: a second row of one counts for nothing.
        if (!wellFormed(row) || names.contains(row.name)) {
            continue;
        }
        const bool present =
            std::all_of(row.fields.begin(), row.fields.end(),
                        [&](const QString &field) {
                            return corpus.exists(field + QLatin1Char('/') + row.name +
                                                 QStringLiteral(".txt"));
                        }) &&
            (!row.pdf ||
             corpus.exists(QStringLiteral("pdf/") + row.name + QStringLiteral(".pdf"))) &&
            sections.value(row.name) >= row.sections;
        if (present && !seen.contains(row.id)) {
            seen.insert(row.id);
            names.insert(row.name);
            complete.push_back(row);
        }
    }
    return complete;
}

void CorpusManifest::write_record(const QString &folder, const QJsonObject &record)
{
    AtomicFile::write_text(QDir(folder).filePath(QLatin1String(kRecord)),
                           QString::fromUtf8(QJsonDocument(record).toJson()));
}

QJsonObject CorpusManifest::read_record(const QString &folder)
{
    const std::optional<QByteArray> bytes =
        readBounded(QDir(folder).filePath(QLatin1String(kRecord)), kMaxRecordBytes);
    return bytes ? QJsonDocument::fromJson(*bytes).object() : QJsonObject();
}

CorpusManifest::Kept CorpusManifest::kept_names(const QString &folder)
{
    const QDir corpus(folder);
    const QFileInfo record(corpus.filePath(QLatin1String(kRecord)));
    if (!record.isFile()) {
        return {};
    }
    // The earlier run's start; the record's own time when it has none.
    QDateTime started = QDateTime::fromString(
        read_record(folder).value(QStringLiteral("started")).toString(), Qt::ISODate);
    if (!started.isValid()) {
        started = record.lastModified();
    }
    const QString stamp =
        started.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH-mm-ss")) + QLatin1Char('Z');
    for (int n = 1;; ++n) {
        const QString suffix = n == 1 ? stamp : stamp + QStringLiteral("-%1").arg(n);
        const Kept names{QStringLiteral("collection-%1.json").arg(suffix),
                         QStringLiteral("manifest-%1.csv").arg(suffix)};
        if (!corpus.exists(names.record) && !corpus.exists(names.manifest)) {
            return names;
        }
    }
}

CorpusManifest::Kept CorpusManifest::keep_earlier(const QString &folder)
{
    const Kept names = kept_names(folder);
    if (names.record.isEmpty()) {
        return {};
    }
    const QDir corpus(folder);
    const auto move = [&corpus](const char *from, const QString &to) {
        if (QFileInfo::exists(corpus.filePath(QLatin1String(from))) &&
            !QFile::rename(corpus.filePath(QLatin1String(from)), corpus.filePath(to))) {
            fail(QStringLiteral("Cannot keep the earlier collection's %1 as %2")
                     .arg(QLatin1String(from), corpus.filePath(to)));
        }
    };
    move(kManifest, names.manifest);
    move(kRecord, names.record);
    return names;
}
