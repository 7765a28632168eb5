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
    // The shortest text that reads back as the same double, as the report's
    // tables write it: "0.1", "1e-05"; empty for NaN and the infinities.
    static QString shortest(double value);
};
