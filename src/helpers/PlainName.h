// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Names read from records and folders that may have been edited, before they
// are used as names in a folder: never a path that leads elsewhere.
class PlainName
{
public:
    // One entry of a folder: not empty, not "." or "..", without a slash, a
    // backslash or a NUL.
    static bool entry(const QString &name);
    // Unicode word characters alone, as the names this program gives files
    // and folders of a corpus are (such a name is an entry too).
    static bool word(const QString &name);
};
