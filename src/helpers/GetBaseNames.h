// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Platform.h"

#include <QChar>
#include <QString>

// The two folders the program relies on: the resource folder (documents and
// the tagger model, read only) and the application folder (where the program
// lives; it becomes the working directory at start-up).
//
// The same source folder rule serves the installed package and the build from
// the development tree: sourceFolderForThisProgram() tells them apart, and the
// constructor derives both folders from what it is given.
class GetBaseNames
{
public:
    // What the folder rules depend on besides the source folder. Tests build
    // one by hand; the program uses current().
    struct Environment
    {
        QString exe_path; // folder of the running executable, in native form
        bool installed = false;
        Platform platform = Platform::Linux;
        QChar separator = QLatin1Char('/');

        static Environment current();
    };

    // `res_path`: the resource folder relative to the source folder of a
    // build from the development tree; empty for the one this build
    // assembles (morvane-data in the build folder).
    explicit GetBaseNames(const QString &source_path, const QString &res_path = QString());
    GetBaseNames(const QString &source_path, const QString &res_path, const Environment &env);

    // The source folder both MainWindow and the clustering engine pass: the
    // package's data folder when installed, the top of the source tree otherwise.
    static QString sourceFolderForThisProgram();

    // True when the running executable belongs to an installed package: its
    // data folder lies at the fixed place relative to the executable's folder.
    static bool runsInstalled(const QString &exe_path);

    QString resource_path(const QString &relative_path = QString()) const;
    QString application_path(const QString &relative_path = QString()) const;

    // `path` without its last `level` components, splitting at every separator
    // without cleaning: "/a/b/c/d" and "/a/b/c/" both give "/a" at level 3.
    static QString get_uppath(const QString &path, int level, QChar separator = QLatin1Char('/'));

    const QString source_path;
    const QString exe_path;
    const QString resource_base_path;
    const QString application_base_path;

private:
    GetBaseNames(const QString &source_path, const Environment &env, const QString &resources,
                 const QString &application);
    static QString resourceFolder(const QString &source, const QString &res_path,
                                  const Environment &env);
    static QString applicationFolder(const QString &source, const Environment &env);
    QString join(const QString &folder, const QString &relative_path) const;

    const QChar separator;
};
