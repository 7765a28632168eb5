// SPDX-License-Identifier: GPL-3.0-or-later
#include "OutputFile.h"

#include "Fail.h"
#include "PosixFile.h"

#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

OutputFile::Kind OutputFile::kind(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat link = {};
    if (lstat(name.constData(), &link) != 0) {
        return Kind::File; // a new file
    }
    struct stat target = {};
    if (stat(name.constData(), &target) != 0) {
        return Kind::File; // a dangling link: writing replaces it
    }
    // /dev/stdout and its kin lead into /proc: whatever the process's
    // descriptor is (a pipe, a terminal, a file the shell opened), it is
    // written into, never replaced.
    if (S_ISLNK(link.st_mode) &&
        QFileInfo(path).symLinkTarget().startsWith(QLatin1String("/proc/"))) {
        return Kind::Stream;
    }
    if (S_ISREG(target.st_mode)) {
        return Kind::File;
    }
    if (S_ISFIFO(target.st_mode)) {
        return Kind::Stream;
    }
    if (S_ISCHR(target.st_mode)) {
        const int fd = ::open(name.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        const bool terminal = fd >= 0 && isatty(fd);
        if (fd >= 0) {
            ::close(fd);
        }
        return terminal ? Kind::Stream : Kind::Refused;
    }
    return Kind::Refused;
}

QString OutputFile::refusal(const QString &path)
{
    if (kind(path) != Kind::Refused) {
        return {};
    }
    const QString what = QFileInfo(path).isDir() ? QStringLiteral("a folder")
                                                 : QStringLiteral("a device or a socket");
    return QStringLiteral("%1 is %2, not a regular file, a pipe or a terminal").arg(path, what);
}

void OutputFile::write(const QString &path, const QByteArray &bytes)
{
    Writer output(path);
    output.write(bytes);
    output.commit();
}

OutputFile::Writer::Writer(const QString &path) : target(path)
{
    switch (kind(path)) {
    case Kind::File: {
        // The user named this path: a link to a file is written through.
        const QFileInfo info(path);
        file = std::make_unique<AtomicFile::Writer>(
            info.isSymLink() && info.exists() ? info.canonicalFilePath() : path);
        return;
    }
    case Kind::Stream: {
        // A file the shell opened is written after what it holds; a pipe or
        // a terminal has no end to seek to (asked to, Qt warns on stderr).
        const QIODevice::OpenMode end =
            QFileInfo(path).isFile() ? QIODevice::Append : QIODevice::NotOpen;
        stream = std::make_unique<QFile>(path);
        if (!stream->open(QIODevice::WriteOnly | QIODevice::Unbuffered | end)) {
            PosixFile::cannot_write(path, stream->errorString());
        }
        return;
    }
    case Kind::Refused:
        break;
    }
    fail(refusal(path));
}

OutputFile::Writer::~Writer() = default;

void OutputFile::Writer::write(const QByteArray &bytes)
{
    if (file) {
        file->write(bytes);
    } else {
        PosixFile::write_all(*stream, target, bytes, false);
    }
}

void OutputFile::Writer::commit()
{
    if (file) {
        file->commit();
    }
}
