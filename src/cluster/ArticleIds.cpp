// SPDX-License-Identifier: GPL-3.0-or-later
#include "ArticleIds.h"

#include "CsvTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

// A plain file of the folder: not a link (which could lead anywhere), a pipe
// (which would hang the reader) or a device.
bool isPlainFile(const QDir &dir, const char *name)
{
    const QFileInfo info(dir.filePath(QLatin1String(name)));
    return info.isFile() && !info.isSymLink();
}

// The corpus folder `folder` lies in, if any: itself or a folder a few
// levels above it, holding a manifest beside a collection record.
std::optional<QDir> corpusOf(const QString &folder)
{
    QDir dir(QFileInfo(folder).absoluteFilePath());
    for (int level = 0; level <= ArticleIds::kLevelsUp; ++level) {
        if (isPlainFile(dir, ArticleIds::kManifest) && isPlainFile(dir, ArticleIds::kRecord)) {
            return dir;
        }
        if (!dir.cdUp()) {
            break;
        }
    }
    return std::nullopt;
}

} // namespace

ArticleIds ArticleIds::forFolder(const QString &folder)
{
    ArticleIds ids;
    if (folder.isEmpty()) {
        return ids;
    }
    const std::optional<QDir> corpus = corpusOf(folder);
    if (!corpus) {
        return ids;
    }
    QFile file(corpus->filePath(QLatin1String(kManifest)));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxManifestBytes) {
        return ids;
    }
    const QByteArray bytes = file.read(kMaxManifestBytes + 1);
    if (bytes.size() > kMaxManifestBytes) {
        return ids;
    }
    // A collection that was stopped may have left its last record torn.
    const std::vector<QStringList> records = CsvTable::parse(bytes, true);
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
            ids.byName.insert(record[name], record[id]);
        }
    }
    return ids;
}

QString ArticleIds::idOf(const QString &path) const
{
    return byName.value(QFileInfo(path).completeBaseName());
}
