// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Platform.h"

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

// Opens a document with the viewer the user has chosen for its kind. The path
// always travels as one whole argument and never through a command interpreter.
class DesktopOpener
{
public:
    struct Command
    {
        QString program;
        QStringList arguments;
    };

    // The opener's command line on `platform`: `open` on macOS, the freedesktop
    // `xdg-open` elsewhere. Windows uses the shell's "open" action instead.
    static Command command(Platform platform, const QString &path);

    // Hands `path` to the desktop. Does not check that the file exists or look
    // at the viewer's outcome; throws std::runtime_error when the hand-over
    // itself fails.
    static void open(const QString &path);
    // Hands `path` to the desktop and watches the opener: when it cannot be
    // started or says it found no program for the file (no PDF viewer
    // installed, say), `failed` gets its reason on the event loop. The
    // watch belongs to `owner` and ends with it.
    using Failed = std::function<void(const QString &reason)>;
    static void open(const QString &path, QObject *owner, Failed failed);
};
