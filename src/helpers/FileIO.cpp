// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileIO.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

// Splits a text into alternating runs: other characters, digits, other, ...
// The first run may be empty, so digit runs always sit at odd positions.
std::vector<QString> naturalKey(const QString &text)
{
    // The key starts with one empty run for other characters, so "10" gives "", "10" and "a10b"
    // gives "a", "10", "b". An empty text gives a single empty run.
    std::vector<QString> runs(1);
    bool inDigits = false;
    for (const QChar c : text) {
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (digit != inDigits) {
            runs.emplace_back();
            inDigits = digit;
        }
        // Lower-casing here is what makes the later comparison ignore case; the original text is
        // kept apart from its key.
        runs.back().append(digit ? c : c.toLower());
    }
    return runs;
}

// Compares two digit runs as text, without converting them, so a run of any length cannot
// overflow.
int compareNumbers(const QString &a, const QString &b)
{
    const auto stripped = [](const QString &s) {
        int i = 0;
        // Stops before the last character, so "000" becomes "0" rather than an empty text, and
        // "007" becomes "7".
        while (i < s.size() - 1 && s.at(i) == QLatin1Char('0')) {
            ++i;
        }
        return s.mid(i);
    };
    const QString x = stripped(a);
    const QString y = stripped(b);
    // Without leading zeros the longer number is the larger one; at equal length, character order
    // is numeric order.
    if (x.size() != y.size()) {
        return x.size() < y.size() ? -1 : 1;
    }
    return x.compare(y);
}

// Orders two keys run by run; the first run that differs decides. Both keys must come from
// naturalKey(), since the parity of the index tells digit runs from the others.
bool naturalLess(const std::vector<QString> &a, const std::vector<QString> &b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int c = (i % 2 == 1) ? compareNumbers(a[i], b[i]) : a[i].compare(b[i]);
        if (c != 0) {
            return c < 0;
        }
    }
    // All shared runs are equal, so the shorter key goes first: "a" before "a2".
    return a.size() < b.size();
}

QStringList limited(QStringList list, int limit)
{
    if (limit > 0 && list.size() > limit) {
        list.erase(list.begin() + limit, list.end());
    }
    return list;
}

// Adds the files of `dir` to `found`, then descends. All levels append to the same list, so
// `limit` counts the files of the whole walk, not those of one folder.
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
    // The stream keeps a plain pointer to the file. Moving the handle leaves the QFile where it
    // is, and the handle destroys its stream before its file, so buffered text can still be
    // flushed.
    handle.stream = std::make_unique<QTextStream>(handle.file.get());
    handle.stream->setCodec("UTF-8");
    // On reading the stream skips a leading byte-order mark by itself.
    handle.stream->setGenerateByteOrderMark((mode & QIODevice::WriteOnly) &&
                                            encoding == FileIO::Encoding::Utf8WithBom);
    return handle;
}

} // namespace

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
    // A dot at the very start does not begin an extension: ".profile" stays whole, while
    // "a.tar.gz" gives "a.tar".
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

// Opening empties an existing file at once, before any text is written.
std::optional<FileIO::Handle> FileIO::getWriteFileHandle(const QString &fname, Encoding encoding)
{
    return openText(fname, QIODevice::WriteOnly | QIODevice::Truncate, encoding);
}

QStringList FileIO::natural_sort(const QStringList &mylist)
{
    // Each key is built once and paired with its text, instead of being rebuilt at every
    // comparison.
    std::vector<std::pair<std::vector<QString>, QString>> keyed;
    keyed.reserve(static_cast<size_t>(mylist.size()));
    for (const QString &text : mylist) {
        keyed.emplace_back(naturalKey(text), text);
    }
    // Texts such as "a2" and "A02" have equal keys; the stable sort leaves them in the order
    // given.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return naturalLess(a.first, b.first); });
    QStringList sorted;
    sorted.reserve(mylist.size());
    for (const auto &entry : keyed) {
        sorted << entry.second;
    }
    return sorted;
}

// Keeps the first occurrence of each entry, in order and with case respected: b, a, b gives b, a.
// The set answers the lookup, the list holds the order.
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
    // A path that is missing or is not a folder gives an empty list, not an error.
    if (QFileInfo(dname).isDir()) {
        walkInto(QDir(dname), fullpath, limit, found);
    }
    return found;
}

// Links to folders are listed here, though walkFilePaths() does not descend into them. The limit
// is applied after the whole folder has been listed.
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
    // With a slice below one the size test in the loop would never match, and the whole text would
    // gather in memory.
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
    // Seven lines in slices of three give 3, 3 and 1; six give 3 and 3 with no empty piece after
    // them. An empty stream never calls the sink.
    if (!chunk.isEmpty()) {
        sink(chunk);
    }
}

bool FileIO::genFileChunks(const QString &path, int sliceSize,
                           const std::function<void(const QStringList &)> &sink)
{
    // The handle closes the file when it goes out of scope, also when the sink throws.
    const std::optional<Handle> handle = getFileHandle(path);
    if (!handle) {
        return false;
    }
    yieldFileChunks(*handle->stream, sliceSize, sink);
    return true;
}
