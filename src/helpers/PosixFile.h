// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

// What the file writers need of the system beneath Qt: writes that report
// the system's own reason, links that must not be written through, the
// permissions of a new file.
class PosixFile
{
public:
    // Hands all of `bytes` to the open file's descriptor, past Qt's buffer,
    // and waits for the disk when `sync` is set. A write or sync the system
    // refuses (a full disk) fails with the system's own reason, naming
    // `path`: Qt's buffered writes would report it as an unknown error, or
    // (in a save file's commit) not at all.
    static void write_all(QFileDevice &file, const QString &path, const QByteArray &bytes,
                          bool sync);
    // The same for a file's own name, without the sync.
    static void write_fully(QFileDevice &file, const QByteArray &bytes);
    // Fails with "Cannot write PATH: REASON".
    [[noreturn]] static void cannot_write(const QString &path, const QString &reason);

    // Removes `path` when it is a symbolic link (the link, not what it leads
    // to), so that what is written there next cannot leave its folder.
    static void remove_link(const QString &path);

    // True when the folder's entries can be read (an unreadable folder would
    // otherwise look empty).
    static bool can_list(const QString &folder);

    // The permissions the process's umask leaves a new file (0644 with the
    // usual umask 022), as any program's new files get them.
    static QFileDevice::Permissions new_file_permissions();
    // Gives an open temporary or save file those permissions: such files start
    // owner-only, and would keep that when they replace the file they stand for.
    static void set_new_file_permissions(QFileDevice &file);
};
