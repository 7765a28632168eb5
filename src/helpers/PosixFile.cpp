// SPDX-License-Identifier: GPL-3.0-or-later
#include "PosixFile.h"

#include "Fail.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The umask of the process, as the kernel reports it; reading it through
// umask(2) would change it for a moment under the other threads' feet.
mode_t processUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // The value follows the six characters of "Umask:" and is octal: "0022" is read as
                // 18, which is 022.
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok) {
                    return static_cast<mode_t>(mask);
                }
            }
        }
    }
    // Used when the status file cannot be opened or has no readable umask line.
    return 022;
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

void PosixFile::cannot_write(const QString &path, const QString &reason)
{
    fail(QStringLiteral("Cannot write %1: %2").arg(path, reason));
}

void PosixFile::write_all(QFileDevice &file, const QString &path, const QByteArray &bytes,
                          bool sync)
{
    const int fd = file.handle();
    qint64 written = 0;
    // The system may take fewer bytes than offered, so the loop goes on from `written`: if 4 of 10
    // are taken, the next call offers the other 6. Empty input skips the loop.
    while (written < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        // A signal interrupted the call before anything was written; the same bytes are offered
        // again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A result of zero sets no errno, so it is reported as a full disk.
            cannot_write(path, systemReason(n < 0 ? errno : ENOSPC));
        }
        written += n;
    }
    // EINVAL means the descriptor does not support syncing, as with a pipe, and is not counted as
    // a failure.
    if (sync && ::fsync(fd) != 0 && errno != EINVAL) {
        cannot_write(path, systemReason(errno));
    }
}

void PosixFile::write_fully(QFileDevice &file, const QByteArray &bytes)
{
    write_all(file, file.fileName(), bytes, false);
}

void PosixFile::remove_link(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat link = {};
    // lstat looks at the link itself, so a dangling link is found too. A missing path or an
    // ordinary file is left alone.
    if (lstat(name.constData(), &link) == 0 && S_ISLNK(link.st_mode) &&
        ::unlink(name.constData()) != 0) {
        cannot_write(path, systemReason(errno));
    }
}

bool PosixFile::can_list(const QString &folder)
{
    // Opening the folder is the test itself; no entry is read.
    DIR *dir = opendir(QFile::encodeName(folder).constData());
    if (!dir) {
        return false;
    }
    closedir(dir);
    return true;
}

QFileDevice::Permissions PosixFile::new_file_permissions()
{
    // Worked out once, so a later change of the umask has no effect here. A umask of 077 gives
    // 0600.
    static const mode_t mode = 0666 & ~processUmask();
    QFileDevice::Permissions permissions;
    // Qt has separate flags for the owner and the current user, so each owner bit sets both.
    // Execute bits are left out because 0666 has none.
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

void PosixFile::set_new_file_permissions(QFileDevice &file)
{
    file.setPermissions(new_file_permissions());
}
