// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImportLog.h"

#include "AtomicFile.h"
#include "CsvTable.h"
#include "Fail.h"

#include <QDir>

#include <filesystem>

namespace {

// Keeps the import log as CSV records that begin with a fixed header row. The constructor writes
// that header and the kept rows as a new file, then holds it open in append mode for the later
// batches. Reading is static and separate: it takes rows only from a file whose first record
// equals this header.
const QStringList kColumns{"source", "outcome", "id", "name", "reason"};

// A log of ten million files is well below this.
constexpr qint64 kMostBytes = qint64(4) << 30;

QByteArray recordOf(const ImportLog::Row &row)
{
    return CsvTable::record({row.source, row.outcome, row.id, row.name, row.reason});
}

} // namespace

std::vector<ImportLog::Row> ImportLog::read(const QString &corpus)
{
    const QString path = QDir(corpus).filePath(QLatin1String(kFile));
    std::error_code error;
    // The error code overload reports a missing path as false instead of throwing. A pipe is
    // turned away before open could block on it.
    if (!std::filesystem::is_regular_file(QFile::encodeName(path).toStdString(), error)) {
        return {};
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly) || in.size() > kMostBytes) {
        return {};
    }
    const std::vector<QStringList> records = CsvTable::parse(in.readAll(), true);
    std::vector<Row> rows;
    // The empty test comes first because front() and size() - 1 below both need at least one
    // record.
    if (records.empty() || records.front() != kColumns) {
        return rows;
    }
    rows.reserve(records.size() - 1);
    for (size_t i = 1; i < records.size(); ++i) {
        const QStringList &r = records[i];
        // A record cut short, say three of the five columns, is dropped, so r[4] is in range.
        if (r.size() == kColumns.size()) {
            rows.push_back({r[0], r[1], r[2], r[3], r[4]});
        }
    }
    return rows;
}

ImportLog::ImportLog(const QString &corpus, const std::vector<Row> &kept)
{
    const QString path = QDir(corpus).filePath(QLatin1String(kFile));
    QByteArray start = CsvTable::record(kColumns);
    for (const Row &row : kept) {
        start += recordOf(row);
    }
    AtomicFile::write_bytes(path, start);
    // Opened only once the starting content is in place, so that appended rows land behind it.
    file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append)) {
        fail(QStringLiteral("Cannot write %1: %2").arg(path, file->errorString()));
    }
}

ImportLog::~ImportLog() = default;

void ImportLog::append(const std::vector<Row> &rows)
{
    QByteArray bytes;
    for (const Row &row : rows) {
        bytes += recordOf(row);
    }
    // The whole batch goes out in one write and one flush; an empty batch writes 0 bytes and
    // passes.
    if (file->write(bytes) != bytes.size() || !file->flush()) {
        fail(QStringLiteral("Cannot write %1: %2").arg(file->fileName(), file->errorString()));
    }
}
