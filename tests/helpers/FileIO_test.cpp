// SPDX-License-Identifier: GPL-3.0-or-later
#include "AtomicFile.h"
#include "FileIO.h"
#include "FileSizeLimit.h"
#include "NewFile.h"
#include "OutputFile.h"
#include "PosixFile.h"
#include "TestFiles.h"

#include <QtTest>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <sys/stat.h>

namespace {} // namespace

// Checks the file helpers on real files in temporary folders: sorting and listing, reading past a
// byte order mark, cutting text into chunks of lines, and above all the writers. A write must
// leave either the new content or the old one whole, with the right permissions and without
// touching what a link points to. The tests for refused data and for links share the rows of
// writers(), so both run against five ways of writing. Its "replaces" column tells the ways that
// take over an existing file from the one that refuses it.
class FileIOTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void new_files_get_the_umask_permissions();
    void natural_sort_data();
    void natural_sort();
    void unique_entries_keep_first_occurrence();
    void path_parts();
    void walk_lists_files_at_any_depth_with_limit();
    void sub_dirs_are_immediate_only();
    void reading_skips_byte_order_mark();
    void writing_handle_adds_byte_order_mark_on_request();
    void missing_file_gives_no_handle();
    void chunks_of_lines();
    void atomic_write_replaces_whole_file();
    void atomic_write_failure_names_file_and_keeps_old_content();
    void copy_to_a_new_file();
    void refused_data_keeps_the_old_file_data();
    void refused_data_keeps_the_old_file();
    // Qt Test takes the rows of a test from the slot with the same name and "_data" at its end, so
    // this one only passes on the shared rows.
    void links_are_replaced_not_written_through_data() { writers(); }
    void links_are_replaced_not_written_through();

private:
    // Kept out of the slots, since Qt Test would otherwise run it as a test of its own.
    void writers();
};

void FileIOTest::natural_sort_data()
{
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<QStringList>("expected");

    // As plain text "a10" would come before "a2"; the digits have to be compared by value.
    QTest::newRow("numbers as numbers")
        << QStringList{"a10", "a2", "a1"} << QStringList{"a1", "a2", "a10"};
    // By character code both capitals would come first, as A, B1, a0, b.
    QTest::newRow("case-insensitive text")
        << QStringList{"b", "A", "a0", "B1"} << QStringList{"A", "a0", "b", "B1"};
    // With case ignored and 01 equal to 1, the three keys are the same, so the sort has to be
    // stable.
    QTest::newRow("equal keys keep their order")
        << QStringList{"File1", "file01", "FILE1"} << QStringList{"File1", "file01", "FILE1"};
    QTest::newRow("leading digits") << QStringList{"10_3.txt", "2_10.txt", "2_9.txt"}
                                    << QStringList{"2_9.txt", "2_10.txt", "10_3.txt"};
    // Thirty digits do not fit in a 64-bit integer. A comparison as text would put this name
    // first, since 1 comes before 9, so neither shortcut gives the expected order.
    QTest::newRow("numbers beyond 64 bits")
        << QStringList{"x123456789012345678901234567890", "x99"}
        << QStringList{"x99", "x123456789012345678901234567890"};
    QTest::newRow("prefix first") << QStringList{"ab1", "ab"} << QStringList{"ab", "ab1"};
    QTest::newRow("empty") << QStringList{} << QStringList{};
}

void FileIOTest::natural_sort()
{
    QFETCH(QStringList, input);
    QFETCH(QStringList, expected);
    QCOMPARE(FileIO::natural_sort(input), expected);
}

void FileIOTest::unique_entries_keep_first_occurrence()
{
    QCOMPARE(FileIO::getUniqueEntries({"b", "a", "b", "c", "a"}), (QStringList{"b", "a", "c"}));
}

void FileIOTest::path_parts()
{
    QCOMPARE(FileIO::getBasePath(QStringLiteral("/x/y/report.v2.txt")), QStringLiteral("/x/y"));
    QCOMPARE(FileIO::getFileNameOnly(QStringLiteral("/x/y/report.v2.txt")),
             QStringLiteral("report.v2.txt"));
    // Only the last suffix goes, so ".v2" stays part of the name.
    QCOMPARE(FileIO::getFileNameOnlyNoExt(QStringLiteral("/x/y/report.v2.txt")),
             QStringLiteral("report.v2"));
    // A leading dot marks a hidden file and does not start an extension; cutting there would leave
    // an empty name.
    QCOMPARE(FileIO::getFileNameOnlyNoExt(QStringLiteral("/x/.hidden")), QStringLiteral(".hidden"));
}

void FileIOTest::walk_lists_files_at_any_depth_with_limit()
{
    QTemporaryDir dir;
    QDir root(dir.path());
    QVERIFY(root.mkpath(QStringLiteral("sub/deeper")));
    for (const char *name : {"b.txt", "a.txt", "sub/c.txt", "sub/deeper/d.txt"}) {
        writeFile(root.filePath(QString::fromLatin1(name)), "x");
    }

    // With 0 as the second argument the result holds bare names; without it, as in the next check,
    // it holds full paths.
    QCOMPARE(FileIO::walkFilePaths(dir.path(), 0),
             (QStringList{"a.txt", "b.txt", "c.txt", "d.txt"}));
    QCOMPARE(FileIO::walkFilePaths(dir.path()),
             (QStringList{root.filePath("a.txt"), root.filePath("b.txt"),
                          root.filePath("sub/c.txt"), root.filePath("sub/deeper/d.txt")}));
    QCOMPARE(FileIO::walkFilePaths(dir.path(), 0, 3), (QStringList{"a.txt", "b.txt", "c.txt"}));
    // A limit of 0 means no limit, so the four files are all listed, where the limit of 3 above
    // cut off the last.
    QCOMPARE(FileIO::walkFilePaths(dir.path(), 0, 0).size(), 4);
    // A missing folder gives an empty list and no exception.
    QVERIFY(FileIO::walkFilePaths(root.filePath("missing")).isEmpty());
}

void FileIOTest::sub_dirs_are_immediate_only()
{
    QTemporaryDir dir;
    QDir root(dir.path());
    QVERIFY(root.mkpath(QStringLiteral("b/inner")));
    QVERIFY(root.mkpath(QStringLiteral("a")));
    writeFile(root.filePath(QStringLiteral("file.txt")), "x");

    // Neither "b/inner" nor the plain file belongs in the result, and "a" comes first although it
    // was made last.
    QCOMPARE(FileIO::get_sub_dirs(dir.path()),
             (QStringList{root.filePath("a"), root.filePath("b")}));
    // The 0 asks for bare names and the 1 limits the result to one entry.
    QCOMPARE(FileIO::get_sub_dirs(dir.path(), 0, 1), QStringList{"a"});
}

void FileIOTest::reading_skips_byte_order_mark()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bom.txt"));
    writeFile(path, QByteArray("\xEF\xBB\xBF") + QString::fromUtf8("Ærø line\nsecond").toUtf8());
    auto handle = FileIO::getFileHandle(path);
    QVERIFY(handle);
    // If the mark were not skipped, the first line would begin with an extra U+FEFF and differ
    // from the expected text.
    QCOMPARE(handle->stream->readLine(), QString::fromUtf8("Ærø line"));
    QCOMPARE(handle->stream->readLine(), QStringLiteral("second"));
}

void FileIOTest::writing_handle_adds_byte_order_mark_on_request()
{
    QTemporaryDir dir;
    const QString withBom = dir.filePath(QStringLiteral("with.txt"));
    const QString plain = dir.filePath(QStringLiteral("plain.txt"));
    {
        // Both handles live in this inner block, so they are gone before the files are read back;
        // text still waiting in a stream's buffer would be missing otherwise. Without an encoding
        // argument the file gets the mark, with Utf8 it does not.
        auto a = FileIO::getWriteFileHandle(withBom);
        auto b = FileIO::getWriteFileHandle(plain, FileIO::Encoding::Utf8);
        QVERIFY(a && b);
        *a->stream << QStringLiteral("é");
        *b->stream << QStringLiteral("é");
    }
    QCOMPARE(readBytes(withBom), QByteArray("\xEF\xBB\xBF\xC3\xA9"));
    QCOMPARE(readBytes(plain), QByteArray("\xC3\xA9"));
}

void FileIOTest::missing_file_gives_no_handle()
{
    QVERIFY(!FileIO::getFileHandle(QStringLiteral("/nonexistent/folder/file.txt")));
    // A file that cannot be opened makes the call return false, and the callback must not run even
    // once.
    QVERIFY(!FileIO::genFileChunks(QStringLiteral("/nonexistent/folder/file.txt"), 2,
                                   [](const QStringList &) { QFAIL("no chunk expected"); }));
}

void FileIOTest::chunks_of_lines()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lines.txt"));
    // Five lines in chunks of two give 2, 2 and 1 lines. The line break at the end does not add an
    // empty sixth line.
    writeFile(path, "1\n2\n3\n4\n5\n");
    QList<QStringList> chunks;
    QVERIFY(FileIO::genFileChunks(path, 2, [&](const QStringList &c) { chunks << c; }));
    QCOMPARE(chunks, (QList<QStringList>{{"1", "2"}, {"3", "4"}, {"5"}}));

    QString text = QStringLiteral("a\nb");
    QTextStream in(&text);
    // A chunk size of 0 could never use up the input, so it is refused with an exception.
    QVERIFY_EXCEPTION_THROWN(FileIO::yieldFileChunks(in, 0, [](const QStringList &) {}),
                             std::invalid_argument);
}

void FileIOTest::atomic_write_replaces_whole_file()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    // Longer than the text that follows, so that writing over it in place would leave a tail of
    // the old content.
    writeFile(path, "old content that is longer");
    AtomicFile::write_text(path, QString::fromUtf8("ny tekst\nmed æ\n"));
    QCOMPARE(readBytes(path), QString::fromUtf8("ny tekst\nmed æ\n").toUtf8());
    AtomicFile::write_text_unsynced(path, QStringLiteral("quick\n"));
    QCOMPARE(readBytes(path), QByteArray("quick\n"));
    // The length of 10 counts the CR and LF, which must reach the file unchanged.
    AtomicFile::write_bytes(path, QByteArray("%PDF-1.4\r\n", 10));
    QCOMPARE(readBytes(path), QByteArray("%PDF-1.4\r\n"));
    // Written in pieces, the file is there only once committed; a writer
    // given up on leaves it as it was.
    {
        AtomicFile::Writer pieces(path);
        pieces.write("a,b\r\n");
        pieces.write("1,2\r\n");
        // Two pieces are written but not committed, so a reader still sees the earlier file whole.
        QCOMPARE(readBytes(path), QByteArray("%PDF-1.4\r\n"));
        pieces.commit();
    }
    QCOMPARE(readBytes(path), QByteArray("a,b\r\n1,2\r\n"));
    {
        // This writer is destroyed without a commit, which must throw away what it wrote.
        AtomicFile::Writer abandoned(path);
        abandoned.write("half");
    }
    QCOMPARE(readBytes(path), QByteArray("a,b\r\n1,2\r\n"));
    // Nothing but the file itself is left in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.txt"});
}

void FileIOTest::atomic_write_failure_names_file_and_keeps_old_content()
{
    QTemporaryDir dir;
    const QString missingFolder = dir.filePath(QStringLiteral("no/such/folder/out.txt"));
    try {
        AtomicFile::write_text(missingFolder, QStringLiteral("x"));
        QFAIL("writing into a missing folder must fail");
    } catch (const std::runtime_error &e) {
        // The message has to name the file, so that whoever reads it knows which write failed.
        QVERIFY(QString::fromUtf8(e.what()).contains(missingFolder));
    }

    // A folder standing where the file should go is left alone, and no
    // temporary file is left beside it.
    const QString folder = dir.filePath(QStringLiteral("taken"));
    // The inner folder serves as a witness: it is looked up after both attempts to see that the
    // folder kept its content.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/inner")));
    QVERIFY_EXCEPTION_THROWN(AtomicFile::write_text(folder, QStringLiteral("new")),
                             std::runtime_error);
    QVERIFY_EXCEPTION_THROWN(AtomicFile::write_text_unsynced(folder, QStringLiteral("new")),
                             std::runtime_error);
    QVERIFY(QFileInfo(folder + QStringLiteral("/inner")).isDir());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{});
}

// A copy has the bytes and permissions of its source; an existing file is
// never copied over, and a source that cannot be read leaves no file.
void FileIOTest::copy_to_a_new_file()
{
    QTemporaryDir dir;
    const QString from = dir.filePath(QStringLiteral("from.txt"));
    const QString to = dir.filePath(QStringLiteral("to.txt"));
    // The mark is a literal of its own because a hex escape runs on over following hex digits:
    // "\xBF" directly before "A" would be read as \xBFA. The 3 MiB of "x" behind it take the copy
    // well beyond a small buffer.
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF"
                                        "A sentence.\n") +
                             QByteArray(3 << 20, 'x');
    writeFile(from, bytes);
    // Owner-only permissions differ from what a new file gets under the umask set in initTestCase,
    // so equal permissions on the copy show that they were taken from the source.
    QVERIFY(QFile::setPermissions(from, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    NewFile::copy(from, to);
    QCOMPARE(readBytes(to), bytes);
    QCOMPARE(QFile::permissions(to), QFile::permissions(from));
    // Other bytes than the source's, so that a copy made in spite of the exception would be
    // noticed.
    writeFile(to, "kept");
    QVERIFY_EXCEPTION_THROWN(NewFile::copy(from, to), std::runtime_error);
    QCOMPARE(readBytes(to), QByteArray("kept"));
    const QString none = dir.filePath(QStringLiteral("none.txt"));
    QVERIFY_EXCEPTION_THROWN(NewFile::copy(dir.filePath(QStringLiteral("missing")), none),
                             std::runtime_error);
    QVERIFY(!QFileInfo::exists(none));
    // A pipe is refused, not waited on.
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    // Opening a pipe for reading normally blocks until someone opens it for writing. Nobody does
    // so here, so a copy that simply opened its source would hang the test.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QVERIFY_EXCEPTION_THROWN(NewFile::copy(pipe, none), std::runtime_error);
    QVERIFY(!QFileInfo::exists(none));
}

using Writer = std::function<void(const QString &path, const QString &text)>;
// Qt Test keeps column values in QVariant, which needs the type declared to it. This has to come
// before writers() uses Writer as a column type.
Q_DECLARE_METATYPE(Writer)

void FileIOTest::refused_data_keeps_the_old_file_data()
{
    writers();
}

// Fills the rows shared by the tests for refused data and for links. Each writer is wrapped to
// take a path and a text, so the tests can call them alike.
void FileIOTest::writers()
{
    QTest::addColumn<Writer>("write");
    QTest::addColumn<bool>("replaces");
    QTest::newRow("text") << Writer(&AtomicFile::write_text) << true;
    QTest::newRow("text, unsynced") << Writer(&AtomicFile::write_text_unsynced) << true;
    QTest::newRow("bytes") << Writer([](const QString &path, const QString &text) {
        AtomicFile::write_bytes(path, text.toUtf8());
    }) << true;
    QTest::newRow("pieces") << Writer([](const QString &path, const QString &text) {
        AtomicFile::Writer file(path);
        // The 4000 characters of the refused write go out in four pieces, while "ours" fits in
        // one. If a piece throws, commit is not reached and the writer is destroyed with its work
        // unfinished.
        for (int at = 0; at < text.size(); at += 1000) {
            file.write(text.mid(at, 1000).toUtf8());
        }
        file.commit();
    }) << true;
    QTest::newRow("new file") << Writer(&NewFile::write_text) << false;
}

// A disk that takes the first bytes of a file and refuses the rest (a full
// disk) must fail the write with the system's reason and leave the earlier
// file as it was: never an empty or cut file in its place, nor a stray
// temporary file beside it.
void FileIOTest::refused_data_keeps_the_old_file()
{
    QFETCH(Writer, write);
    QFETCH(bool, replaces);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("record.json"));
    const QByteArray old = "{\"whole\": true}\n";
    // The writer for new files would refuse a path already taken, and the test would then see that
    // error and not the one from the size limit.
    if (replaces) {
        writeFile(path, old);
    }
    QString message;
    {
        // Only 8 bytes fit in a file while this object lives, against the 4000 written below. The
        // block ends its life before the checks that follow.
        const FileSizeLimit limit(8);
        try {
            write(path, QString(4000, QLatin1Char('x')));
        } catch (const std::runtime_error &e) {
            message = QString::fromUtf8(e.what());
        }
    }
    // The message stays empty if the write did not throw, so this check also catches a write that
    // passed for a success.
    QVERIFY2(message.contains(path), qPrintable(message));
    // EFBIG is the system's error for a file over the size limit. Its text comes in the local
    // encoding and is decoded that way before the comparison.
    QVERIFY2(message.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(message));
    if (replaces) {
        QCOMPARE(readBytes(path), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"record.json"});
    } else {
        // Nothing was there before, so nothing may be there now, not even the first 8 bytes.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{});
    }
}

// A link where a file is written is replaced, never written through: one
// planted in a folder of ours could otherwise lead a write anywhere.
void FileIOTest::links_are_replaced_not_written_through()
{
    QFETCH(Writer, write);
    QTemporaryDir dir;
    // The target lies in a second folder, so a write that followed the link would change a file
    // outside the one written to.
    QTemporaryDir outside;
    const QString victim = outside.filePath(QStringLiteral("victim"));
    writeFile(victim, "precious");
    const QString path = dir.filePath(QStringLiteral("record.json"));
    // Makes a symbolic link at path that points to the victim.
    QVERIFY(QFile::link(victim, path));
    QFETCH(bool, replaces);
    if (!replaces) {
        // A new file's place is taken: it is not written at all.
        QVERIFY_EXCEPTION_THROWN(write(path, QStringLiteral("ours")), std::runtime_error);
        QCOMPARE(readBytes(victim), QByteArray("precious"));
        return;
    }
    write(path, QStringLiteral("ours"));
    QCOMPARE(readBytes(victim), QByteArray("precious"));
    // The link itself must have given way to an ordinary file; the right content at path alone
    // would not tell, since reading follows links.
    QVERIFY(!QFileInfo(path).isSymLink());
    QCOMPARE(readBytes(path), QByteArray("ours"));
}

// Runs once before the tests. The umask holds for the whole process, so the permissions expected
// of new files do not depend on the caller's setting.
void FileIOTest::initTestCase()
{
    ::umask(022); // the usual one, whatever the test runner had
}

// Atomic writes start as owner-only temporary files; what they leave behind
// gets the permissions any program's new files get, and a replaced file
// keeps its own.
void FileIOTest::new_files_get_the_umask_permissions()
{
    QTemporaryDir dir;
    // This is mode 0644, what remains of 0666 under a umask of 022. Qt reports the rights of the
    // current user beside those of the owner, so both sets of flags have to be in the expected
    // value.
    const auto shared = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                        QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QCOMPARE(PosixFile::new_file_permissions(), shared);
    AtomicFile::write_text(dir.filePath("a.txt"), QStringLiteral("a"));
    AtomicFile::write_bytes(dir.filePath("b.pdf"), "%PDF-");
    AtomicFile::write_text_unsynced(dir.filePath("c.txt"), QStringLiteral("c"));
    for (const char *name : {"a.txt", "b.pdf", "c.txt"}) {
        QCOMPARE(QFile::permissions(dir.filePath(QLatin1String(name))), shared);
    }
    // Mode 0600, unlike the 0644 of new files, so a rewrite that gave the file fresh permissions
    // would be seen.
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                           QFileDevice::ReadUser | QFileDevice::WriteUser;
    for (const char *name : {"a.txt", "c.txt"}) {
        const QString path = dir.filePath(QLatin1String(name));
        QVERIFY(QFile::setPermissions(path, ownerOnly));
        // Each file is written again by the same call that made it, so both the synced and the
        // unsynced way are checked for keeping the mode.
        if (QLatin1String(name) == QLatin1String("a.txt")) {
            AtomicFile::write_text(path, QStringLiteral("again"));
        } else {
            AtomicFile::write_text_unsynced(path, QStringLiteral("again"));
        }
        QCOMPARE(QFile::permissions(path), ownerOnly);
    }
}

QTEST_GUILESS_MAIN(FileIOTest)
#include "FileIO_test.moc"
