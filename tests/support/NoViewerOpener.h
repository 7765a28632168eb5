// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

// While it lives, `xdg-open` on PATH is a stand-in that finds no program for
// any file (status 3 and the freedesktop opener's message), as on a desktop
// without a viewer; PATH is as it was when it goes.
class NoViewerOpener
{
public:
    NoViewerOpener() : path(qgetenv("PATH"))
    {
        QFile opener(bin.filePath(QStringLiteral("xdg-open")));
        if (opener.open(QIODevice::WriteOnly)) {
            opener.write("#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\n"
                         "exit 3\n");
            opener.close();
            opener.setPermissions(opener.permissions() | QFileDevice::ExeOwner);
        }
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    }
    ~NoViewerOpener() { qputenv("PATH", path); }
    NoViewerOpener(const NoViewerOpener &) = delete;
    NoViewerOpener &operator=(const NoViewerOpener &) = delete;

    // The stand-in's own folder, for other scratch files of a test.
    QString folder() const { return bin.path(); }

private:
    QTemporaryDir bin;
    const QByteArray path;
};
