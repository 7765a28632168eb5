// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecentFolders.h"

#include <QDir>

namespace {

QString normal(const QString &folder)
{
    return QDir::cleanPath(QDir(folder).absolutePath());
}

} // namespace

RecentFolders::RecentFolders(const QStringList &folders)
{
    // Read from a settings file that may have been edited: the last of
    // many, repeated or blank entries are dropped.
    for (auto it = folders.crbegin(); it != folders.crend(); ++it) {
        if (!it->trimmed().isEmpty()) {
            add(*it);
        }
    }
}

void RecentFolders::add(const QString &folder)
{
    const QString path = normal(folder);
    kept.removeAll(path);
    kept.prepend(path);
    while (kept.size() > kMost) {
        kept.removeLast();
    }
}
