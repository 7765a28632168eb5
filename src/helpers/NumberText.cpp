// SPDX-License-Identifier: GPL-3.0-or-later
#include "NumberText.h"

#include <cmath>

// Formats numbers independently of the desktop's settings: grouping uses one shared US English
// locale, built on first use, and shortest() uses QString::number().
const QLocale &NumberText::english()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

QString NumberText::grouped(qint64 n)
{
    return english().toString(n);
}

QString NumberText::shortest(double value)
{
    return std::isfinite(value) ? QString::number(value, 'g', QLocale::FloatingPointShortest)
                                : QString();
}
