// SPDX-License-Identifier: GPL-3.0-or-later
#include "SentenceFolder.h"

#include "Fail.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char kPrefix[] = "morvane-sentences-";

// Entries read and removed at a time: bounds the names held in memory.
constexpr size_t kRemovalBatch = 100000;

struct Entry
{
    ino_t inode;
    unsigned char type;
    std::string name;
};

// Unlinks the entries read so far, in the order of their inode numbers: a
// million files removed in the folder's own order are a million scattered
// visits to the inode table (on ext4 that took minutes, against seconds in
// this order). A subfolder, which a sentence folder never holds, goes
// through QDir.
void removeEntries(int folder, const QString &path, std::vector<Entry> &entries)
{
    std::sort(entries.begin(), entries.end(),
              [](const Entry &a, const Entry &b) { return a.inode < b.inode; });
    for (const Entry &entry : entries) {
        struct stat info = {};
        const bool isFolder = entry.type == DT_DIR || (entry.type == DT_UNKNOWN &&
                                                       ::fstatat(folder, entry.name.c_str(), &info,
                                                                 AT_SYMLINK_NOFOLLOW) == 0 &&
                                                       S_ISDIR(info.st_mode));
        if (isFolder) {
            QDir(QDir(path).filePath(QFile::decodeName(entry.name.c_str()))).removeRecursively();
        } else {
            ::unlinkat(folder, entry.name.c_str(), 0);
        }
    }
    entries.clear();
}

// Removes `path` and everything in it, never through a link; true when it
// is gone.
bool removeFolder(const QString &path)
{
    const int folder = ::open(QFile::encodeName(path).constData(),
                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR *listing = folder >= 0 ? ::fdopendir(folder) : nullptr;
    if (!listing) {
        if (folder >= 0) {
            ::close(folder);
        }
        return QDir(path).removeRecursively();
    }
    std::vector<Entry> entries;
    while (const dirent *entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
            continue;
        }
        entries.push_back(Entry{entry->d_ino, entry->d_type, entry->d_name});
        if (entries.size() == kRemovalBatch) {
            removeEntries(folder, path, entries);
        }
    }
    removeEntries(folder, path, entries);
    ::closedir(listing);
    // Whatever a batch's removal let the listing pass over goes here.
    return ::rmdir(QFile::encodeName(path).constData()) == 0 || QDir(path).removeRecursively();
}

} // namespace

SentenceFolder::SentenceFolder(QString path, int lock) : folder(std::move(path)), lockFd(lock)
{}

SentenceFolder::~SentenceFolder()
{
    removeFolder(folder);
    ::close(lockFd);
}

std::shared_ptr<const SentenceFolder> SentenceFolder::create()
{
    QTemporaryDir made(QDir(QDir::tempPath()).filePath(QLatin1String(kPrefix) + "XXXXXX"));
    if (!made.isValid()) {
        fail(QStringLiteral("Cannot make a sentence folder: %1").arg(made.errorString()));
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
        fail(QStringLiteral("Cannot make a sentence folder: %1").arg(reason));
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
        if (stale && removeFolder(entry.filePath())) {
            ++removed;
        }
        if (lock >= 0) {
            ::close(lock);
        }
    }
    return removed;
}
