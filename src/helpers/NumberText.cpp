// SPDX-License-Identifier: GPL-3.0-or-later
#include "NumberText.h"

// Formats integers through one shared US English locale, built at the first call.
const QLocale &NumberText::english()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

QString NumberText::grouped(qint64 n)
{
    return english().toString(n);
}
