// SPDX-License-Identifier: GPL-3.0-or-later
#include "ArticleIds.h"

#include "CsvTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

ArticleIds ArticleIds::forFolder(const QString &folder)
{
    ArticleIds ids;
    if (folder.isEmpty()) {
        return ids;
    }
    QDir dir(QFileInfo(folder).absoluteFilePath());
    while (!dir.exists(QLatin1String(kManifest))) {
        if (!dir.cdUp()) {
            return ids;
        }
    }
    QFile file(dir.filePath(QLatin1String(kManifest)));
    if (!file.open(QIODevice::ReadOnly)) {
        return ids;
    }
    // A collection that was stopped may have left its last record torn.
    const std::vector<QStringList> records = CsvTable::parse(file.readAll(), true);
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
