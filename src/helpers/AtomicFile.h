// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <memory>

// Files written whole or not at all: the data goes to a temporary file in the
// same folder, which then replaces the file under the path (a link there is
// replaced, never written through: it may lead out of the folder). Failures
// name the file.
class AtomicFile
{
public:
    // Text is UTF-8 with the platform's line endings.
    static void write_text(const QString &path, const QString &text);
    static void write_bytes(const QString &path, const QByteArray &bytes);
    // The same without waiting for the disk (no fsync): still never a
    // half-written file under `path`, but a crash of the whole system may lose
    // it. For many small files of a scratch folder.
    static void write_text_unsynced(const QString &path, const QString &text);
    // Puts the file `from` (written whole, in the same file system) in the
    // place of `path` in one step.
    static void replace(const QString &from, const QString &path);

    // A file written as write_bytes writes it, but handed its bytes piece by
    // piece, so that a table of a million rows is never held whole: commit()
    // puts it in place; destroyed uncommitted, it leaves the file under
    // `path` as it was.
    class Writer
    {
    public:
        explicit Writer(const QString &path);
        ~Writer();
        Writer(const Writer &) = delete;
        Writer &operator=(const Writer &) = delete;

        void write(const QByteArray &bytes);
        void commit();

    private:
        const QString target;
        std::unique_ptr<QSaveFile> file;
    };
};
