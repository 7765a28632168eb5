// SPDX-License-Identifier: GPL-3.0-or-later
#include "GetBaseNames.h"

#include <QtTest>

#include <stdexcept>

// Checks how the program finds its resource and application folders from where it runs and where
// its source lies. The folder rules run on made-up environments passed to the GetBaseNames
// constructor, so the layouts of all three platforms are tested on any host. They rest on
// get_uppath(), which cuts trailing pieces off a path and has its own table of cases. The last two
// tests use the real file system: one looks at the running test program, the other builds a small
// installation in a temporary folder.
class GetBaseNamesTest : public QObject
{
    Q_OBJECT

private slots:
    void get_uppath_cuts_components_data();
    void get_uppath_cuts_components();
    void get_uppath_refuses_negative_level();
    void folders_data();
    void folders();
    void joins_with_one_separator();
    void program_runs_from_development_tree();
    void installed_package_is_recognised_by_its_data_folder();
};

void GetBaseNamesTest::get_uppath_cuts_components_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");

    const QString slash = QStringLiteral("/");
    // The path is split at the separator and the last pieces are dropped. The leading slash makes
    // an empty first piece: "", a, b, c, d less three leaves "" and a, joined to "/a".
    QTest::newRow("four deep") << "/a/b/c/d" << 3 << slash << "/a";
    // The trailing slash adds an empty last piece, which uses up one of the three levels; c and b
    // use the other two.
    QTest::newRow("trailing separator counts") << "/a/b/c/" << 3 << slash << "/a";
    // Only the empty first piece is left, and joined alone it gives an empty string, not "/".
    QTest::newRow("only the empty first piece left") << "/a/b/c" << 3 << slash << "";
    // Three pieces less three leaves none. The result is the same empty string as above, so
    // callers can't tell the two cases apart.
    QTest::newRow("nothing left") << "/a/b" << 3 << slash << "";
    QTest::newRow("relative") << "a/b/c/d" << 3 << slash << "a";
    QTest::newRow("level zero keeps the path") << "/a/b" << 0 << slash << "/a/b";
    // The doubled slash holds an empty piece between a and b. Dropping b leaves "", a and "",
    // which join to "/a/".
    QTest::newRow("doubled separator is two pieces") << "/a//b" << 1 << slash << "/a/";
    QTest::newRow("macOS bundle") << "/Applications/Morvane.app/Contents/MacOS" << 3 << slash
                                  << "/Applications";
    QTest::newRow("bundle in the root folder") << "/Morvane.app/Contents/MacOS" << 3 << slash << "";
    QTest::newRow("windows") << R"(C:\Program Files\Morvane\bin)" << 1 << R"(\)"
                             << R"(C:\Program Files\Morvane)";
    // Without a backslash the whole path is a single piece, and dropping one level leaves nothing.
    QTest::newRow("windows ignores slashes") << "C:/a/b" << 1 << R"(\)"
                                             << "";
}

void GetBaseNamesTest::get_uppath_cuts_components()
{
    QFETCH(QString, path);
    QFETCH(int, level);
    QFETCH(QString, separator);
    QFETCH(QString, expected);
    // The separator travels as a string in the data table, while the function takes a single
    // character.
    QCOMPARE(GetBaseNames::get_uppath(path, level, separator.at(0)), expected);
}

void GetBaseNamesTest::get_uppath_refuses_negative_level()
{
    QVERIFY_EXCEPTION_THROWN(GetBaseNames::get_uppath(QStringLiteral("/a/b"), -1),
                             std::invalid_argument);
}

void GetBaseNamesTest::folders_data()
{
    QTest::addColumn<int>("platform");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("exe");
    QTest::addColumn<QString>("resources");
    QTest::addColumn<QString>("application");

    // The platform is stored as an int column, and folders() casts it back to the enum.
    const auto os = [](Platform p) { return static_cast<int>(p); };
    // Once installed on Linux, the source folder serves as the resource folder unchanged, without
    // the to_include part, and the application folder is where the executable lies.
    QTest::newRow("installed on Linux") << os(Platform::Linux) << true << "/"
                                        << "/usr/share/morvane"
                                        << "/usr/bin"
                                        << "/usr/share/morvane"
                                        << "/usr/bin";
    // On macOS the application folder is the one that holds the bundle: three levels, MacOS,
    // Contents and Morvane.app, are cut from the executable's path.
    QTest::newRow("installed on macOS") << os(Platform::MacOS) << true << "/"
                                        << "/Applications/Morvane.app/Contents/Resources"
                                        << "/Applications/Morvane.app/Contents/MacOS"
                                        << "/Applications/Morvane.app/Contents/Resources"
                                        << "/Applications";
    QTest::newRow("installed on Windows") << os(Platform::Windows) << true << R"(\)"
                                          << R"(C:\Morvane\data)"
                                          << R"(C:\Morvane)"
                                          << R"(C:\Morvane\data)"
                                          << R"(C:\Morvane)";
    // In a development tree the executable's folder plays no part in the results. The source
    // folder is the application folder, and to_include is added to it for the resources.
    QTest::newRow("development tree on Linux") << os(Platform::Linux) << false << "/"
                                               << "/home/me/morvane"
                                               << "/home/me/morvane/build/bin"
                                               << "/home/me/morvane/to_include"
                                               << "/home/me/morvane";
    QTest::newRow("development tree on macOS")
        << os(Platform::MacOS) << false << "/"
        << "/Users/me/morvane"
        << "/Users/me/morvane/build/Morvane.app/Contents/MacOS"
        << "/Users/me/morvane/to_include"
        << "/Users/me/morvane";
    // The source folder comes with slashes, but both results must use the platform's backslash
    // throughout, or joined paths would mix the two.
    QTest::newRow("development tree on Windows, source given with slashes")
        << os(Platform::Windows) << false << R"(\)"
        << "C:/dev/morvane"
        << R"(C:\dev\morvane\build)"
        << R"(C:\dev\morvane\to_include)"
        << R"(C:\dev\morvane)";
}

void GetBaseNamesTest::folders()
{
    QFETCH(int, platform);
    QFETCH(bool, installed);
    QFETCH(QString, separator);
    QFETCH(QString, source);
    QFETCH(QString, exe);
    QFETCH(QString, resources);
    QFETCH(QString, application);

    GetBaseNames::Environment env;
    env.platform = static_cast<Platform>(platform);
    env.installed = installed;
    env.separator = separator.at(0);
    env.exe_path = exe;
    const GetBaseNames names(source, QStringLiteral("to_include"), env);

    QCOMPARE(names.exe_path, exe);
    QCOMPARE(names.resource_base_path, resources);
    QCOMPARE(names.application_base_path, application);
    // A row's separator must also be the one used for joining, and without a name the result ends
    // in that separator.
    QCOMPARE(names.resource_path(QStringLiteral("help.pdf")), resources + separator + "help.pdf");
    QCOMPARE(names.application_path(), application + separator);
}

void GetBaseNamesTest::joins_with_one_separator()
{
    // Only the executable's folder is set. The expected paths show that the other defaults stand
    // for a development tree with slashes.
    GetBaseNames::Environment env;
    env.exe_path = QStringLiteral("/opt/morvane/bin");
    const GetBaseNames names(QStringLiteral("/src/morvane"), QStringLiteral("to_include"), env);
    QCOMPARE(names.resource_path(QStringLiteral("help.pdf")),
             QStringLiteral("/src/morvane/to_include/help.pdf"));
    QCOMPARE(names.resource_path(), QStringLiteral("/src/morvane/to_include/"));
    QCOMPARE(names.application_path(), QStringLiteral("/src/morvane/"));
    QCOMPARE(names.application_path(QStringLiteral("a/b.txt")),
             QStringLiteral("/src/morvane/a/b.txt"));

    // The root folder already ends in a separator, so joining without a check would give "//x".
    const GetBaseNames rooted(QStringLiteral("/"), QStringLiteral("res"), env);
    QCOMPARE(rooted.application_path(QStringLiteral("x")), QStringLiteral("/x"));
}

void GetBaseNamesTest::program_runs_from_development_tree()
{
    // Test programs are never installed: their source folder is the top of
    // the source tree, and their resource folder the one the build assembles.
    const QString source = GetBaseNames::sourceFolderForThisProgram();
    QVERIFY(QFileInfo(source + QStringLiteral("/CMakeLists.txt")).isFile());
    QVERIFY(!GetBaseNames::runsInstalled(QCoreApplication::applicationDirPath()));

    const GetBaseNames names(source);
    // Compared in canonical form, so links or a different spelling of the same folder don't
    // matter. A path that doesn't exist gives an empty string, so two missing folders would
    // compare equal; the check for a real file inside rules that out.
    QCOMPARE(QFileInfo(names.resource_base_path).canonicalFilePath(),
             QFileInfo(QStringLiteral(APP_BUILD_RESOURCES)).canonicalFilePath());
    QVERIFY(QFileInfo(names.resource_path(QStringLiteral("en_tagger/tagmap.txt"))).isFile());
    QCOMPARE(names.application_base_path, source);
    // Qt gives the program's folder with slashes on each platform, whereas exe_path uses the
    // native separator.
    QCOMPARE(names.exe_path, QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
}

void GetBaseNamesTest::installed_package_is_recognised_by_its_data_folder()
{
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
    const QString bin = prefix.filePath(QStringLiteral("bin"));
    // A bin folder alone isn't enough to count as an installation.
    QVERIFY(!GetBaseNames::runsInstalled(bin));
    QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("share/morvane")));
    // The same bin folder gives a different answer once share/morvane exists beside it, so the
    // disk has to be looked at on each call and the first answer not kept. The data folder may be
    // empty.
    QVERIFY(GetBaseNames::runsInstalled(bin));
}

QTEST_GUILESS_MAIN(GetBaseNamesTest)
#include "GetBaseNames_test.moc"
