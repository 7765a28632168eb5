// SPDX-License-Identifier: GPL-3.0-or-later
#include "CorpusManifest.h"

#include "CsvTable.h"
#include "FileIO.h"

#include <QDir>
#include <QJsonDocument>

#include <stdexcept>

namespace {

const QStringList kColumns{"index", "id", "name", "status", "fields", "pdf", "sections", "time"};

std::runtime_error writeError(const QFile &file)
{
    return std::runtime_error(QStringLiteral("Cannot write %1: %2")
                                  .arg(file.fileName(), file.errorString())
                                  .toStdString());
}

} // namespace

CorpusManifest::CorpusManifest(const QString &folder)
    : file(std::make_unique<QFile>(QDir(folder).filePath(QLatin1String(kManifest))))
{
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw writeError(*file);
    }
    FileIO::setNewFilePermissions(*file);
    const QByteArray header = CsvTable::record(kColumns);
    if (file->write(header) != header.size() || !file->flush()) {
        throw writeError(*file);
    }
}

CorpusManifest::~CorpusManifest() = default;

void CorpusManifest::append(const Row &row)
{
    const QByteArray record = CsvTable::record(
        {QString::number(row.index), row.id, row.name, row.status,
         row.fields.join(QLatin1Char(' ')), row.pdf ? QStringLiteral("yes") : QStringLiteral("no"),
         QString::number(row.sections), row.time});
    if (file->write(record) != record.size() || !file->flush()) {
        throw writeError(*file);
    }
}

std::vector<CorpusManifest::Row> CorpusManifest::read(const QString &folder)
{
    QFile in(QDir(folder).filePath(QLatin1String(kManifest)));
    if (!in.open(QIODevice::ReadOnly)) {
        return {};
    }
    const std::vector<QStringList> records = CsvTable::parse(in.readAll(), true);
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

void CorpusManifest::write_record(const QString &folder, const QJsonObject &record)
{
    FileIO::writeTextAtomic(QDir(folder).filePath(QLatin1String(kRecord)),
                            QString::fromUtf8(QJsonDocument(record).toJson()));
}

QJsonObject CorpusManifest::read_record(const QString &folder)
{
    QFile in(QDir(folder).filePath(QLatin1String(kRecord)));
    if (!in.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(in.readAll()).object();
}
