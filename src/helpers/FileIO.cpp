// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileIO.h"

#include "Fail.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Splits a text into alternating runs: other characters, digits, other, ...
// The first run may be empty, so digit runs always sit at odd positions.
std::vector<QString> naturalKey(const QString &text)
{
    std::vector<QString> runs(1);
    bool inDigits = false;
    for (const QChar c : text) {
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (digit != inDigits) {
            runs.emplace_back();
            inDigits = digit;
        }
        runs.back().append(digit ? c : c.toLower());
    }
    return runs;
}

int compareNumbers(const QString &a, const QString &b)
{
    const auto stripped = [](const QString &s) {
        int i = 0;
        while (i < s.size() - 1 && s.at(i) == QLatin1Char('0')) {
            ++i;
        }
        return s.mid(i);
    };
    const QString x = stripped(a);
    const QString y = stripped(b);
    if (x.size() != y.size()) {
        return x.size() < y.size() ? -1 : 1;
    }
    return x.compare(y);
}

bool naturalLess(const std::vector<QString> &a, const std::vector<QString> &b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int c = (i % 2 == 1) ? compareNumbers(a[i], b[i]) : a[i].compare(b[i]);
        if (c != 0) {
            return c < 0;
        }
    }
    return a.size() < b.size();
}

QStringList limited(QStringList list, int limit)
{
    if (limit > 0 && list.size() > limit) {
        list.erase(list.begin() + limit, list.end());
    }
    return list;
}

void walkInto(const QDir &dir, int fullpath, int limit, QStringList &found)
{
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &info : files) {
        if (limit > 0 && found.size() >= limit) {
            return;
        }
        found << (fullpath == 1 ? info.filePath() : info.fileName());
    }
    const QFileInfoList subdirs =
        dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QFileInfo &info : subdirs) {
        if (info.isSymLink()) {
            continue; // a link back up the tree would never end
        }
        walkInto(QDir(info.filePath()), fullpath, limit, found);
    }
}

std::optional<FileIO::Handle> openText(const QString &fname, QIODevice::OpenMode mode,
                                       FileIO::Encoding encoding)
{
    FileIO::Handle handle;
    handle.file = std::make_unique<QFile>(fname);
    if (!handle.file->open(mode | QIODevice::Text)) {
        return std::nullopt;
    }
    handle.stream = std::make_unique<QTextStream>(handle.file.get());
    handle.stream->setCodec("UTF-8");
    // On reading the stream skips a leading byte-order mark by itself.
    handle.stream->setGenerateByteOrderMark((mode & QIODevice::WriteOnly) &&
                                            encoding == FileIO::Encoding::Utf8WithBom);
    return handle;
}

// The umask of the process, as the kernel reports it; reading it through
// umask(2) would change it for a moment under the other threads' feet.
mode_t processUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok) {
                    return static_cast<mode_t>(mask);
                }
            }
        }
    }
    return 022;
}

std::runtime_error cannotWrite(const QString &path, const QString &reason)
{
    return std::runtime_error(
        QStringLiteral("Cannot write %1: %2").arg(path, reason).toStdString());
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Hands all of `bytes` to the open file's descriptor, past Qt's buffer, and
// waits for the disk when `sync` is set. A write or sync the system refuses
// (a full disk) throws with the system's own reason: Qt's buffered writes
// would report it as an unknown error, or (in a save file's commit) not at all.
void writeAll(QFileDevice &file, const QString &path, const QByteArray &bytes, bool sync)
{
    const int fd = file.handle();
    qint64 written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            throw cannotWrite(path, systemReason(n < 0 ? errno : ENOSPC));
        }
        written += n;
    }
    if (sync && ::fsync(fd) != 0 && errno != EINVAL) {
        throw cannotWrite(path, systemReason(errno));
    }
}

void writeAtomic(const QString &path, const QByteArray &bytes)
{
    FileIO::AtomicWriter file(path);
    file.write(bytes);
    file.commit();
}

} // namespace

FileIO::AtomicWriter::AtomicWriter(const QString &path)
    : target(path), file(std::make_unique<QSaveFile>(path))
{
    FileIO::removeLink(path);
    const bool replacing = QFileInfo::exists(path);
    if (!file->open(QIODevice::WriteOnly)) {
        throw cannotWrite(path, file->errorString());
    }
    if (!replacing) {
        FileIO::setNewFilePermissions(*file);
    }
}

// The save file's temporary file is removed when it goes uncommitted, so the
// file under the path stays as it was.
FileIO::AtomicWriter::~AtomicWriter() = default;

void FileIO::AtomicWriter::write(const QByteArray &bytes)
{
    writeAll(*file, target, bytes, false);
}

void FileIO::AtomicWriter::commit()
{
    writeAll(*file, target, QByteArray(), true);
    if (!file->commit()) {
        throw cannotWrite(target, file->errorString());
    }
}

QString FileIO::getBasePath(const QString &path)
{
    return QFileInfo(path).path();
}

QString FileIO::getFileNameOnly(const QString &path)
{
    return QFileInfo(path).fileName();
}

QString FileIO::getFileNameOnlyNoExt(const QString &path)
{
    const QString name = getFileNameOnly(path);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

std::optional<FileIO::Handle> FileIO::getFileHandle(const QString &fname)
{
    return openText(fname, QIODevice::ReadOnly, Encoding::Utf8WithBom);
}

std::optional<FileIO::Handle> FileIO::getReadFileHandle(const QString &fname, Encoding encoding)
{
    return openText(fname, QIODevice::ReadOnly, encoding);
}

std::optional<FileIO::Handle> FileIO::getWriteFileHandle(const QString &fname, Encoding encoding)
{
    return openText(fname, QIODevice::WriteOnly | QIODevice::Truncate, encoding);
}

QStringList FileIO::natural_sort(const QStringList &mylist)
{
    std::vector<std::pair<std::vector<QString>, QString>> keyed;
    keyed.reserve(static_cast<size_t>(mylist.size()));
    for (const QString &text : mylist) {
        keyed.emplace_back(naturalKey(text), text);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return naturalLess(a.first, b.first); });
    QStringList sorted;
    sorted.reserve(mylist.size());
    for (const auto &entry : keyed) {
        sorted << entry.second;
    }
    return sorted;
}

QStringList FileIO::getUniqueEntries(const QStringList &seq)
{
    QStringList unique;
    QSet<QString> seen;
    for (const QString &entry : seq) {
        if (!seen.contains(entry)) {
            seen.insert(entry);
            unique << entry;
        }
    }
    return unique;
}

QStringList FileIO::walkFilePaths(const QString &dname, int fullpath, int limit)
{
    QStringList found;
    if (QFileInfo(dname).isDir()) {
        walkInto(QDir(dname), fullpath, limit, found);
    }
    return found;
}

QStringList FileIO::get_sub_dirs(const QString &dname, int fullpath, int limit)
{
    QStringList found;
    const QFileInfoList subdirs =
        QDir(dname).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QFileInfo &info : subdirs) {
        found << (fullpath == 1 ? info.filePath() : info.fileName());
    }
    return limited(found, limit);
}

void FileIO::yieldFileChunks(QTextStream &in, int sliceSize,
                             const std::function<void(const QStringList &)> &sink)
{
    if (sliceSize < 1) {
        throw std::invalid_argument("yieldFileChunks needs a slice of at least one line");
    }
    QStringList chunk;
    QString line;
    while (in.readLineInto(&line)) {
        chunk << line;
        if (chunk.size() == sliceSize) {
            sink(chunk);
            chunk.clear();
        }
    }
    if (!chunk.isEmpty()) {
        sink(chunk);
    }
}

bool FileIO::genFileChunks(const QString &path, int sliceSize,
                           const std::function<void(const QStringList &)> &sink)
{
    const std::optional<Handle> handle = getFileHandle(path);
    if (!handle) {
        return false;
    }
    yieldFileChunks(*handle->stream, sliceSize, sink);
    return true;
}

void FileIO::writeTextAtomic(const QString &path, const QString &text)
{
    writeAtomic(path, text.toUtf8());
}

void FileIO::writeNewText(const QString &path, const QString &text)
{
    QFile file(path);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        throw cannotWrite(path, file.errorString());
    }
    try {
        writeAll(file, path, bytes, false);
    } catch (const std::runtime_error &) {
        file.close();
        file.remove();
        throw;
    }
}

void FileIO::copyToNewFile(const QString &from, const QString &to)
{
    // A pipe or a device in its place would be waited on, or read forever.
    if (!QFileInfo(from).isFile()) {
        fail(QStringLiteral("Cannot copy %1 to %2: it is not a regular file").arg(from, to));
    }
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("Cannot copy %1 to %2: %3").arg(from, to, source.errorString()));
    }
    QFile file(to);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        throw cannotWrite(to, file.errorString());
    }
    try {
        constexpr qint64 kPiece = qint64(1) << 20;
        while (!source.atEnd()) {
            const QByteArray piece = source.read(kPiece);
            if (piece.isEmpty() && source.error() != QFileDevice::NoError) {
                fail(
                    QStringLiteral("Cannot copy %1 to %2: %3").arg(from, to, source.errorString()));
            }
            writeAll(file, to, piece, false);
        }
        file.setPermissions(source.permissions());
    } catch (const std::runtime_error &) {
        file.close();
        file.remove();
        throw;
    }
}

void FileIO::writeTextAtomicUnsynced(const QString &path, const QString &text)
{
    QTemporaryFile part(path + QStringLiteral(".XXXXXX.part"));
    part.setAutoRemove(true);
    const QByteArray bytes = text.toUtf8();
    if (!part.open()) {
        fail(QStringLiteral("Cannot write %1: %2").arg(path, part.errorString()));
    }
    const QFileInfo existing(path);
    if (existing.exists() && !existing.isSymLink()) {
        part.setPermissions(existing.permissions());
    } else {
        setNewFilePermissions(part);
    }
    writeAll(part, path, bytes, false);
    part.close();
    // rename(2) replaces an existing file in one step.
    if (std::rename(QFile::encodeName(part.fileName()).constData(),
                    QFile::encodeName(path).constData()) != 0) {
        fail(QStringLiteral("Cannot write %1: %2")
                 .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    part.setAutoRemove(false);
}

bool FileIO::canList(const QString &folder)
{
    DIR *dir = opendir(QFile::encodeName(folder).constData());
    if (!dir) {
        return false;
    }
    closedir(dir);
    return true;
}

QFileDevice::Permissions FileIO::newFilePermissions()
{
    static const mode_t mode = 0666 & ~processUmask();
    QFileDevice::Permissions permissions;
    const std::pair<mode_t, QFileDevice::Permissions> bits[] = {
        {S_IRUSR, QFileDevice::ReadOwner | QFileDevice::ReadUser},
        {S_IWUSR, QFileDevice::WriteOwner | QFileDevice::WriteUser},
        {S_IRGRP, QFileDevice::ReadGroup},
        {S_IWGRP, QFileDevice::WriteGroup},
        {S_IROTH, QFileDevice::ReadOther},
        {S_IWOTH, QFileDevice::WriteOther},
    };
    for (const auto &[bit, flags] : bits) {
        if (mode & bit) {
            permissions |= flags;
        }
    }
    return permissions;
}

void FileIO::setNewFilePermissions(QFileDevice &file)
{
    file.setPermissions(newFilePermissions());
}

void FileIO::writeBytesAtomic(const QString &path, const QByteArray &bytes)
{
    writeAtomic(path, bytes);
}

FileIO::OutputKind FileIO::outputKind(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat link = {};
    if (lstat(name.constData(), &link) != 0) {
        return OutputKind::File; // a new file
    }
    struct stat target = {};
    if (stat(name.constData(), &target) != 0) {
        return OutputKind::File; // a dangling link: writing replaces it
    }
    // /dev/stdout and its kin lead into /proc: whatever the process's
    // descriptor is (a pipe, a terminal, a file the shell opened), it is
    // written into, never replaced.
    if (S_ISLNK(link.st_mode) &&
        QFileInfo(path).symLinkTarget().startsWith(QLatin1String("/proc/"))) {
        return OutputKind::Stream;
    }
    if (S_ISREG(target.st_mode)) {
        return OutputKind::File;
    }
    if (S_ISFIFO(target.st_mode)) {
        return OutputKind::Stream;
    }
    if (S_ISCHR(target.st_mode)) {
        const int fd = ::open(name.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        const bool terminal = fd >= 0 && isatty(fd);
        if (fd >= 0) {
            ::close(fd);
        }
        return terminal ? OutputKind::Stream : OutputKind::Refused;
    }
    return OutputKind::Refused;
}

QString FileIO::outputRefusal(const QString &path)
{
    if (outputKind(path) != OutputKind::Refused) {
        return {};
    }
    const QString what = QFileInfo(path).isDir() ? QStringLiteral("a folder")
                                                 : QStringLiteral("a device or a socket");
    return QStringLiteral("%1 is %2, not a regular file, a pipe or a terminal").arg(path, what);
}

void FileIO::writeOutput(const QString &path, const QByteArray &bytes)
{
    OutputWriter output(path);
    output.write(bytes);
    output.commit();
}

FileIO::OutputWriter::OutputWriter(const QString &path) : target(path)
{
    switch (outputKind(path)) {
    case OutputKind::File: {
        // The user named this path: a link to a file is written through.
        const QFileInfo info(path);
        file = std::make_unique<AtomicWriter>(
            info.isSymLink() && info.exists() ? info.canonicalFilePath() : path);
        return;
    }
    case OutputKind::Stream: {
        // A file the shell opened is written after what it holds; a pipe or
        // a terminal has no end to seek to (asked to, Qt warns on stderr).
        const QIODevice::OpenMode end =
            QFileInfo(path).isFile() ? QIODevice::Append : QIODevice::NotOpen;
        stream = std::make_unique<QFile>(path);
        if (!stream->open(QIODevice::WriteOnly | QIODevice::Unbuffered | end)) {
            throw cannotWrite(path, stream->errorString());
        }
        return;
    }
    case OutputKind::Refused:
        break;
    }
    fail(outputRefusal(path));
}

FileIO::OutputWriter::~OutputWriter() = default;

void FileIO::OutputWriter::write(const QByteArray &bytes)
{
    if (file) {
        file->write(bytes);
    } else {
        writeAll(*stream, target, bytes, false);
    }
}

void FileIO::OutputWriter::commit()
{
    if (file) {
        file->commit();
    }
}

void FileIO::writeFully(QFileDevice &file, const QByteArray &bytes)
{
    writeAll(file, file.fileName(), bytes, false);
}

void FileIO::removeLink(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat link = {};
    if (lstat(name.constData(), &link) == 0 && S_ISLNK(link.st_mode) &&
        ::unlink(name.constData()) != 0) {
        throw cannotWrite(path, systemReason(errno));
    }
}
