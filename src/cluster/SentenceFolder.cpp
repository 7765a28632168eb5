// SPDX-License-Identifier: GPL-3.0-or-later
#include "SentenceFolder.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>

#include <stdexcept>
#include <unistd.h>

namespace {

const char kPrefix[] = "morvane-sentences-";

} // namespace

SentenceFolder::SentenceFolder(QString path) : folder(std::move(path))
{}

SentenceFolder::~SentenceFolder()
{
    QDir(folder).removeRecursively();
}

std::shared_ptr<const SentenceFolder> SentenceFolder::create()
{
    QTemporaryDir made(QDir(QDir::tempPath()).filePath(QLatin1String(kPrefix) + "XXXXXX"));
    if (!made.isValid()) {
        throw std::runtime_error(QStringLiteral("Cannot make a sentence folder: %1")
                                     .arg(made.errorString())
                                     .toStdString());
    }
    made.setAutoRemove(false);
    return std::shared_ptr<const SentenceFolder>(new SentenceFolder(made.path()));
}

int SentenceFolder::removeStale(std::chrono::hours age)
{
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(
        -std::chrono::duration_cast<std::chrono::seconds>(age).count());
    const QDir temp(QDir::tempPath());
    int removed = 0;
    for (const QFileInfo &entry :
         temp.entryInfoList({QLatin1String(kPrefix) + "*"}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Never through a link: only folders of ours.
        if (entry.isSymLink() || entry.ownerId() != ::getuid() ||
            entry.lastModified().toUTC() >= before) {
            continue;
        }
        if (QDir(entry.filePath()).removeRecursively()) {
            ++removed;
        }
    }
    return removed;
}
