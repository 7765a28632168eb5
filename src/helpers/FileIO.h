// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <memory>
#include <optional>

// Small file operations shared by the engines and the dialogs: paths, text
// handles, natural order, walking folders, reading in pieces. Text is UTF-8;
// a file that cannot be opened gives no handle. Files are written by
// AtomicFile, NewFile and OutputFile.
class FileIO
{
public:
    // An open text file: the stream reads or writes through the file it owns.
    struct Handle
    {
        std::unique_ptr<QFile> file;
        std::unique_ptr<QTextStream> stream;
    };

    enum class Encoding {
        Utf8,        // plain UTF-8
        Utf8WithBom, // UTF-8 with a byte-order mark: skipped on reading, written on writing
    };

    static QString getBasePath(const QString &path);
    static QString getFileNameOnly(const QString &path);
    static QString getFileNameOnlyNoExt(const QString &path);

    // The file opened for reading as UTF-8; a byte-order mark at its start is skipped.
    static std::optional<Handle> getFileHandle(const QString &fname);
    static std::optional<Handle> getReadFileHandle(const QString &fname,
                                                   Encoding encoding = Encoding::Utf8WithBom);
    static std::optional<Handle> getWriteFileHandle(const QString &fname,
                                                    Encoding encoding = Encoding::Utf8WithBom);

    // Texts in natural order: digit runs compare as whole numbers, other runs
    // case-insensitively; equal keys keep their order ("a2" before "a10").
    static QStringList natural_sort(const QStringList &mylist);
    static QStringList getUniqueEntries(const QStringList &seq);

    // Every file at any depth below `dname` (a folder's own files before those
    // of its subfolders, each level in name order); full paths when `fullpath`
    // is 1, bare names otherwise; at most `limit` of them when `limit` > 0.
    static QStringList walkFilePaths(const QString &dname, int fullpath = 1, int limit = -1);
    // The folder's immediate subfolders in name order, with the same rules.
    static QStringList get_sub_dirs(const QString &dname, int fullpath = 1, int limit = -1);

    // Hands the text of `in` to `sink` in pieces of `sliceSize` lines (the last
    // piece may be shorter) until the end of the stream.
    static void yieldFileChunks(QTextStream &in, int sliceSize,
                                const std::function<void(const QStringList &)> &sink);
    // The same for the file at `path`; false when it cannot be opened.
    static bool genFileChunks(const QString &path, int sliceSize,
                              const std::function<void(const QStringList &)> &sink);
};
