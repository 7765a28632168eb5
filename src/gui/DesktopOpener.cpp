// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopOpener.h"

#include "Fail.h"

#include <QDesktopServices>
#include <QObject>
#include <QProcess>
#include <QUrl>

#include <stdexcept>

// Hands a document to the desktop, through QDesktopServices on Windows and through a separate
// opener program elsewhere. Both open() overloads rule out Windows before they ask command(),
// which has no case for it and would answer xdg-open. The short overload looks only at whether the
// hand-over worked and throws if not; the long one keeps the process object and reports trouble
// through a callback.
DesktopOpener::Command DesktopOpener::command(Platform platform, const QString &path)
{
    if (platform == Platform::MacOS) {
        return {QStringLiteral("open"), {path}};
    }
    return {QStringLiteral("xdg-open"), {path}};
}

void DesktopOpener::open(const QString &path)
{
    const Platform platform = currentPlatform();
    bool handedOver = false;
    if (platform == Platform::Windows) {
        handedOver = QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    } else {
        const Command opener = command(platform, path);
        handedOver = QProcess::startDetached(opener.program, opener.arguments);
    }
    if (!handedOver) {
        fail(QStringLiteral("Cannot hand %1 to the desktop's document viewer").arg(path));
    }
}

void DesktopOpener::open(const QString &path, QObject *owner, Failed failed)
{
    const Platform platform = currentPlatform();
    if (platform == Platform::Windows) {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
            failed(QStringLiteral("the desktop has no program for it"));
        }
        return;
    }
    const Command opener = command(platform, path);
    auto *process = new QProcess(owner);
    // What the viewer itself prints is none of ours; the opener's complaint is.
    process->setStandardOutputFile(QProcess::nullDevice());
    // A process that fails to start never emits finished, so it is reported and freed here. A
    // crash does emit finished and is left to the handler below, which keeps `failed` from being
    // called twice for it.
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, failed, program = opener.program](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart) {
                             failed(QStringLiteral("%1 could not be started").arg(program));
                             process->deleteLater();
                         }
                     });
    QObject::connect(
        process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), process,
        [process, failed, program = opener.program](int code, QProcess::ExitStatus status) {
            if (status != QProcess::NormalExit || code != 0) {
                const QStringList said = QString::fromLocal8Bit(process->readAllStandardError())
                                             .trimmed()
                                             .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                // The last line on standard error is the reason given. With nothing there, an
                // xdg-open that exits with 3 gives "xdg-open ended with status 3".
                failed(said.isEmpty()
                           ? QStringLiteral("%1 ended with status %2").arg(program).arg(code)
                           : said.last().trimmed());
            }
            process->deleteLater();
        });
    process->start(opener.program, opener.arguments);
}
