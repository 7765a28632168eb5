// SPDX-License-Identifier: GPL-3.0-or-later
#include "GetBaseNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <stdexcept>

namespace {

// Works out where the program's data and its application folder lie, for an installed package or a
// development build. Environment::current() gathers the facts about the running process; the
// constructors bring the source and resource paths into native form and derive both folders from
// them. The members are const, so the public constructors compute them as arguments for the
// private one. resource_path and application_path then join a relative path to a stored folder.
QString inNativeForm(QString path, QChar separator)
{
    if (separator != QLatin1Char('/')) {
        path.replace(QLatin1Char('/'), separator);
    }
    return path;
}

QString dataFolderOf(const QString &exe_path)
{
    // Expects forward slashes; cleanPath resolves ".." by text alone, without looking at the disk.
    return QDir::cleanPath(exe_path + QLatin1Char('/') + QStringLiteral(APP_DATA_FROM_BIN));
}

} // namespace

GetBaseNames::Environment GetBaseNames::Environment::current()
{
    Environment env;
    env.separator = QDir::separator();
    env.exe_path = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    // Reads exe_path, so it must come after that is set.
    env.installed = runsInstalled(env.exe_path);
    env.platform = currentPlatform();
    return env;
}

GetBaseNames::GetBaseNames(const QString &source, const QString &res_path)
    : GetBaseNames(source, res_path.isEmpty() ? QStringLiteral(APP_DEV_RESOURCES) : res_path,
                   Environment::current())
{}

// An empty `res_path` gets no default here: unless installed, the resource folder is then the
// source with a separator at its end. env.exe_path is taken as it is, so it must already be
// native.
GetBaseNames::GetBaseNames(const QString &source, const QString &res_path, const Environment &env)
    : GetBaseNames(inNativeForm(source, env.separator), env,
                   resourceFolder(inNativeForm(source, env.separator),
                                  inNativeForm(res_path, env.separator), env),
                   applicationFolder(inNativeForm(source, env.separator), env))
{}

GetBaseNames::GetBaseNames(const QString &source, const Environment &env, const QString &resources,
                           const QString &application)
    : source_path(source)
    , exe_path(env.exe_path)
    , resource_base_path(resources)
    , application_base_path(application)
    , separator(env.separator)
{
    if (source_path.isEmpty()) {
        throw std::invalid_argument("GetBaseNames needs a source folder");
    }
}

QString GetBaseNames::resourceFolder(const QString &source, const QString &res_path,
                                     const Environment &env)
{
    // The installed package keeps its data files right in the source folder.
    return env.installed ? source : source + env.separator + res_path;
}

QString GetBaseNames::applicationFolder(const QString &source, const Environment &env)
{
    if (!env.installed) {
        return source;
    }
    // On macOS the executable sits in Morvane.app/Contents/MacOS: the
    // application folder is the one holding the bundle.
    return env.platform == Platform::MacOS ? get_uppath(env.exe_path, 3, env.separator)
                                           : env.exe_path;
}

QString GetBaseNames::sourceFolderForThisProgram()
{
    const QString exe = QCoreApplication::applicationDirPath();
    return QDir::toNativeSeparators(runsInstalled(exe) ? dataFolderOf(exe)
                                                       : QStringLiteral(APP_SOURCE_DIR));
}

bool GetBaseNames::runsInstalled(const QString &exe_path)
{
    // An empty path would turn into a folder below the root, so it counts as not installed.
    return !exe_path.isEmpty() &&
           QFileInfo(dataFolderOf(QDir::fromNativeSeparators(exe_path))).isDir();
}

QString GetBaseNames::resource_path(const QString &relative_path) const
{
    return join(resource_base_path, relative_path);
}

QString GetBaseNames::application_path(const QString &relative_path) const
{
    return join(application_base_path, relative_path);
}

QString GetBaseNames::get_uppath(const QString &path, int level, QChar separator)
{
    if (level < 0) {
        throw std::invalid_argument("get_uppath: the level must not be negative");
    }
    // An absolute path starts with an empty piece: "/a/b" splits into "", "a" and "b". Level 1
    // gives "/a"; level 2 leaves only the empty piece, returned as an empty string rather than
    // "/".
    QStringList pieces = path.split(separator);
    const int keep = std::max(0, static_cast<int>(pieces.size()) - level);
    pieces.erase(pieces.begin() + keep, pieces.end());
    if (pieces.isEmpty() || (pieces.size() == 1 && pieces.front().isEmpty())) {
        return QString();
    }
    return pieces.join(separator);
}

QString GetBaseNames::join(const QString &folder, const QString &relative_path) const
{
    // Avoids a doubled separator after a folder such as "/". An empty `relative_path` gives the
    // folder with a separator at its end.
    if (folder.endsWith(separator)) {
        return folder + relative_path;
    }
    return folder + separator + relative_path;
}
