// SPDX-License-Identifier: GPL-3.0-or-later
#include "NewFile.h"

#include "Fail.h"
#include "PosixFile.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

// Creates files that must not exist yet and fills them through PosixFile::write_all(), which
// writes straight to the descriptor. Opening with NewOnly comes before the try block, so a path
// already taken fails without reaching the removal. Once the file is created, a
// std::runtime_error, the type fail() throws, closes and removes the partial file and then goes on
// to the caller.
void NewFile::write_text(const QString &path, const QString &text)
{
    QFile file(path);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        PosixFile::cannot_write(path, file.errorString());
    }
    try {
        PosixFile::write_all(file, path, bytes, false);
    } catch (const std::runtime_error &) {
        file.close();
        file.remove();
        throw;
    }
}

void NewFile::copy(const QString &from, const QString &to)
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
        PosixFile::cannot_write(to, file.errorString());
    }
    try {
        constexpr qint64 kPiece = qint64(1) << 20;
        while (!source.atEnd()) {
            // Reading in pieces of 1 MiB keeps a large file from being held whole in memory.
            const QByteArray piece = source.read(kPiece);
            // An empty piece alone is not a failure; the source's error state decides.
            if (piece.isEmpty() && source.error() != QFileDevice::NoError) {
                fail(
                    QStringLiteral("Cannot copy %1 to %2: %3").arg(from, to, source.errorString()));
            }
            PosixFile::write_all(file, to, piece, false);
        }
        file.setPermissions(source.permissions());
    } catch (const std::runtime_error &) {
        file.close();
        file.remove();
        throw;
    }
}
