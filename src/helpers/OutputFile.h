// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AtomicFile.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

// Output to a file the user names: a regular file is written whole or not
// at all, a pipe or a terminal straight into it.
class OutputFile
{
public:
    enum class Kind {
        File,    // a regular file, or none yet: whole or not at all
        Stream,  // a pipe, a terminal, or the process's own standard output
                 // (/dev/stdout): written straight into it, never replaced
        Refused, // any other special file (a device, a socket)
    };
    static Kind kind(const QString &path);
    // Why `path` cannot take output ("/dev/full is a device, not a regular
    // file, a pipe or a terminal"); empty when it can.
    static QString refusal(const QString &path);
    // Writes `bytes` as the path's kind asks; fails naming the file when it
    // cannot, or when the kind is Refused.
    static void write(const QString &path, const QByteArray &bytes);

    // The same, handed its bytes piece by piece, so that an output of
    // gigabytes is never held whole: a regular file goes in place whole at
    // commit() (destroyed uncommitted, it leaves the file as it was), a pipe
    // or a terminal takes each piece as it comes. Fails from the constructor
    // when the kind is Refused.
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
        std::unique_ptr<AtomicFile::Writer> file;
        std::unique_ptr<QFile> stream;
    };
};
