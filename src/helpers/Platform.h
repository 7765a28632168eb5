// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The desktop systems whose conventions (fonts, folders, dialogs, openers)
// differ. Code that depends on them takes a Platform, so every rule can be
// checked on any build machine.
enum class Platform { Windows, MacOS, Linux, Other };

Platform currentPlatform();

// The operating system's release as text, e.g. "10.15.7" on macOS.
QString currentOsRelease();
