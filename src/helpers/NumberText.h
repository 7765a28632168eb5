// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QString>

// Numbers as the program's messages write them, in English whatever the
// desktop's language: "5,000", "12.5".
class NumberText
{
public:
    static const QLocale &english();
    // `n` with thousands separators: "1,240".
    static QString grouped(qint64 n);
};
