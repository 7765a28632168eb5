// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform.h"

#include <QOperatingSystemVersion>
#include <QSysInfo>

// Picks the platform at compile time and reads the system's release at run time.
Platform currentPlatform()
{
#if defined(Q_OS_WIN)
    return Platform::Windows;
#elif defined(Q_OS_MACOS)
    return Platform::MacOS;
#elif defined(Q_OS_LINUX)
    return Platform::Linux;
#else
    return Platform::Other;
#endif
}

QString currentOsRelease()
{
#if defined(Q_OS_MACOS)
    // Joined from its three numbers, so the last one is present even when it is 0: "11.0.0".
    const QOperatingSystemVersion v = QOperatingSystemVersion::current();
    return QStringLiteral("%1.%2.%3")
        .arg(v.majorVersion())
        .arg(v.minorVersion())
        .arg(v.microVersion());
#else
    return QSysInfo::productVersion();
#endif
}
