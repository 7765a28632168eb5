// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <chrono>

// A span of time as a progress line says it: "40 s", "3 min 5 s", "2 min",
// "2 h 35 min".
class DurationText
{
public:
    static QString of(std::chrono::seconds span);
};
