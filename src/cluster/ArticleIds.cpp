// SPDX-License-Identifier: GPL-3.0-or-later
#include "ArticleIds.h"

#include "CorpusManifest.h"

#include <QDir>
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
    ids.byName = CorpusManifest::ids_by_name(corpus->path());
    return ids;
}

QString ArticleIds::corpus_folder(const QString &folder)
{
    const std::optional<QDir> corpus = folder.isEmpty() ? std::nullopt : corpusOf(folder);
    return corpus ? corpus->path() : QString();
}

QString ArticleIds::idOf(const QString &path) const
{
    return byName.value(QFileInfo(path).completeBaseName());
}
