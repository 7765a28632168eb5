// SPDX-License-Identifier: GPL-3.0-or-later
#include "SentenceFolder.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kPrefix[] = "morvane-sentences-";

} // namespace

SentenceFolder::SentenceFolder(QString path, int lock) : folder(std::move(path)), lockFd(lock)
{}

SentenceFolder::~SentenceFolder()
{
    QDir(folder).removeRecursively();
    ::close(lockFd);
}

std::shared_ptr<const SentenceFolder> SentenceFolder::create()
{
    QTemporaryDir made(QDir(QDir::tempPath()).filePath(QLatin1String(kPrefix) + "XXXXXX"));
    if (!made.isValid()) {
        throw std::runtime_error(QStringLiteral("Cannot make a sentence folder: %1")
                                     .arg(made.errorString())
                                     .toStdString());
    }
    // The lock tells a later start that the folder is still in use. Not
    // inherited by programs this process starts: they must not keep it.
    const QByteArray lockPath = QFile::encodeName(QDir(made.path()).filePath(kLockFile));
    const int lock = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        if (lock >= 0) {
            ::close(lock);
        }
        throw std::runtime_error(
            QStringLiteral("Cannot make a sentence folder: %1").arg(reason).toStdString());
    }
    made.setAutoRemove(false);
    return std::shared_ptr<const SentenceFolder>(new SentenceFolder(made.path(), lock));
}

namespace {

enum class Owner { Alive, Gone, Unknown };

// Whether the process that made `folder` still holds its lock. A lock taken
// here to find out is held until the folder is removed, so that no other
// start removes it meanwhile, and let go when the descriptor closes.
Owner ownerOf(const QString &folder, int &lock)
{
    const QByteArray path =
        QFile::encodeName(QDir(folder).filePath(QLatin1String(SentenceFolder::kLockFile)));
    struct stat info = {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return Owner::Unknown;
    }
    lock = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (lock < 0) {
        return Owner::Unknown;
    }
    return ::flock(lock, LOCK_EX | LOCK_NB) == 0 ? Owner::Gone : Owner::Alive;
}

} // namespace

int SentenceFolder::removeStale(std::chrono::hours age)
{
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(
        -std::chrono::duration_cast<std::chrono::seconds>(age).count());
    const QDir temp(QDir::tempPath());
    int removed = 0;
    for (const QFileInfo &entry :
         temp.entryInfoList({QLatin1String(kPrefix) + "*"}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Never through a link: only folders of ours.
        if (entry.isSymLink() || entry.ownerId() != ::getuid()) {
            continue;
        }
        int lock = -1;
        const Owner owner = ownerOf(entry.filePath(), lock);
        const bool stale = owner == Owner::Gone ||
                           (owner == Owner::Unknown && entry.lastModified().toUTC() < before);
        if (stale && QDir(entry.filePath()).removeRecursively()) {
            ++removed;
        }
        if (lock >= 0) {
            ::close(lock);
        }
    }
    return removed;
}
