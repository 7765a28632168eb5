// SPDX-License-Identifier: GPL-3.0-or-later
#include "AtomicFile.h"

#include "PosixFile.h"

#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

// Puts data under a path by way of a temporary file and a rename, so a reader finds either the old
// content or the new. write_text encodes its text for write_bytes, which takes a Writer through
// opening, writing and commit. write_text_unsynced does its own rename, and replace does nothing
// but that step for a file already written.
void AtomicFile::write_text(const QString &path, const QString &text)
{
    write_bytes(path, text.toUtf8());
}

void AtomicFile::write_bytes(const QString &path, const QByteArray &bytes)
{
    Writer file(path);
    file.write(bytes);
    file.commit();
}

void AtomicFile::write_text_unsynced(const QString &path, const QString &text)
{
    QTemporaryFile part(path + QStringLiteral(".XXXXXX.part"));
    part.setAutoRemove(true);
    const QByteArray bytes = text.toUtf8();
    if (!part.open()) {
        PosixFile::cannot_write(path, part.errorString());
    }
    const QFileInfo existing(path);
    // A regular file hands its permissions on to its replacement; a link or an unused path gets
    // those of a new file.
    if (existing.exists() && !existing.isSymLink()) {
        part.setPermissions(existing.permissions());
    } else {
        PosixFile::set_new_file_permissions(part);
    }
    PosixFile::write_all(part, path, bytes, false);
    part.close();
    // rename(2) replaces an existing file in one step.
    if (std::rename(QFile::encodeName(part.fileName()).constData(),
                    QFile::encodeName(path).constData()) != 0) {
        PosixFile::cannot_write(path, QString::fromLocal8Bit(std::strerror(errno)));
    }
    // Switched off only once the rename has succeeded, so leaving earlier by an exception still
    // deletes the temporary file.
    part.setAutoRemove(false);
}

void AtomicFile::replace(const QString &from, const QString &path)
{
    PosixFile::remove_link(path);
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(path).constData()) !=
        0) {
        PosixFile::cannot_write(path, QString::fromLocal8Bit(std::strerror(errno)));
    }
}

AtomicFile::Writer::Writer(const QString &path)
    : target(path), file(std::make_unique<QSaveFile>(path))
{
    // This comes before the open because QSaveFile follows a link to its target. The existence
    // test below then treats a removed link as a new file.
    PosixFile::remove_link(path);
    const bool replacing = QFileInfo::exists(path);
    if (!file->open(QIODevice::WriteOnly)) {
        PosixFile::cannot_write(path, file->errorString());
    }
    if (!replacing) {
        PosixFile::set_new_file_permissions(*file);
    }
}

// The save file's temporary file is removed when it goes uncommitted, so the
// file under the path stays as it was.
AtomicFile::Writer::~Writer() = default;

void AtomicFile::Writer::write(const QByteArray &bytes)
{
    PosixFile::write_all(*file, target, bytes, false);
}

void AtomicFile::Writer::commit()
{
    // The empty write carries the sync flag that write() leaves off, so the disk is waited for
    // once, before the rename.
    PosixFile::write_all(*file, target, QByteArray(), true);
    if (!file->commit()) {
        PosixFile::cannot_write(target, file->errorString());
    }
}
