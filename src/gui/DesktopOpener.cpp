// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopOpener.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

#include <stdexcept>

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
        throw std::runtime_error(QStringLiteral("Cannot hand %1 to the desktop's document viewer")
                                     .arg(path)
                                     .toStdString());
    }
}
