// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QFileDevice>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <memory>
#include <optional>

// Small file operations shared by the engines and the dialogs. Text is UTF-8;
// a file that cannot be opened gives no handle, and writes that fail throw.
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

    // Writes the whole file or nothing: the data goes to a temporary file in the
    // same folder, which then replaces `path` (a link there is replaced, never
    // written through: it may lead out of the folder). Text is UTF-8 with the platform's
    // line endings. Throws std::runtime_error naming the file when it fails.
    static void writeTextAtomic(const QString &path, const QString &text);
    // The same without waiting for the disk (no fsync): still never a
    // half-written file under `path`, but a crash of the whole system may lose
    // it. For many small files of a scratch folder.
    static void writeTextAtomicUnsynced(const QString &path, const QString &text);
    static void writeBytesAtomic(const QString &path, const QByteArray &bytes);

    // A file written whole or not at all, as writeBytesAtomic writes it, but
    // handed its bytes piece by piece, so that a table of a million rows is
    // never held whole: commit() puts it in place; destroyed uncommitted, it
    // leaves the file under `path` as it was. Throws std::runtime_error
    // naming the file when it cannot.
    class AtomicWriter
    {
    public:
        explicit AtomicWriter(const QString &path);
        ~AtomicWriter();
        AtomicWriter(const AtomicWriter &) = delete;
        AtomicWriter &operator=(const AtomicWriter &) = delete;

        void write(const QByteArray &bytes);
        void commit();

    private:
        const QString target;
        std::unique_ptr<QSaveFile> file;
    };
    // Writes a file that does not exist yet, in place: for a folder of the
    // program's own that nobody reads before the writer is done. A failed
    // write removes what it wrote and throws std::runtime_error naming the
    // file; an existing file is an error and stays as it was.
    static void writeNewText(const QString &path, const QString &text);
    // Copies the file `from` into `to`, which does not exist yet, in place
    // and with `from`'s permissions, by the same rules (no sync to the
    // disk: for the many small files of a folder of the program's own).
    static void copyToNewFile(const QString &from, const QString &to);

    // How a file that the user names for output is written.
    enum class OutputKind {
        File,    // a regular file, or none yet: whole or not at all
        Stream,  // a pipe, a terminal, or the process's own standard output
                 // (/dev/stdout): written straight into it, never replaced
        Refused, // any other special file (a device, a socket)
    };
    static OutputKind outputKind(const QString &path);
    // Writes `bytes` to a file the user named, as its kind asks. Throws
    // std::runtime_error naming the file when it cannot, or when the kind is
    // Refused.
    static void writeOutput(const QString &path, const QByteArray &bytes);

    // Output to a file the user named, as writeOutput writes it, but handed
    // its bytes piece by piece, so that an output of gigabytes is never held
    // whole: a regular file goes in place whole at commit() (destroyed
    // uncommitted, it leaves the file as it was), a pipe or a terminal takes
    // each piece as it comes. Throws std::runtime_error naming the file when
    // it cannot, or when the kind is Refused (from the constructor).
    class OutputWriter
    {
    public:
        explicit OutputWriter(const QString &path);
        ~OutputWriter();
        OutputWriter(const OutputWriter &) = delete;
        OutputWriter &operator=(const OutputWriter &) = delete;

        void write(const QByteArray &bytes);
        void commit();

    private:
        const QString target;
        std::unique_ptr<AtomicWriter> file;
        std::unique_ptr<QFile> stream;
    };
    // Why `path` cannot take output ("/dev/full is a device, not a regular
    // file, a pipe or a terminal"); empty when it can.
    static QString outputRefusal(const QString &path);

    // Writes all of `bytes` into an open file at once (past any buffer of
    // Qt's). Throws std::runtime_error naming the file and the system's
    // reason (a full disk) when it cannot.
    static void writeFully(QFileDevice &file, const QByteArray &bytes);

    // Removes `path` when it is a symbolic link (the link, not what it leads
    // to), so that what is written there next cannot leave its folder.
    // Throws std::runtime_error when the link cannot be removed.
    static void removeLink(const QString &path);

    // True when the folder's entries can be read (an unreadable folder would
    // otherwise look empty).
    static bool canList(const QString &folder);

    // The permissions the process's umask leaves a new file (0644 with the
    // usual umask 022), as any program's new files get them.
    static QFileDevice::Permissions newFilePermissions();
    // Gives an open temporary or save file those permissions: such files start
    // owner-only, and would keep that when they replace the file they stand for.
    static void setNewFilePermissions(QFileDevice &file);
};
