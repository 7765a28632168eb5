// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The family of a paper's section heading, so that the sections of many
// papers can be compared: "Materials and Methods", "2. Methods" and
// "Methods_and_materials" are all Methods. A heading is compared without
// case, digits or punctuation (underscores and dots count as blanks): first
// against the table of whole headings of each family, then by the first
// family whose key word it holds, in the order Methods ("method",
// "methods", "methodology"), Results ("results"), Discussion
// ("discussion"), Conclusions ("conclusion", "conclusions"), Introduction
// ("introduction", "background"); anything else is Other.
class SectionFamilies
{
public:
    static QString family_of(const QString &heading);
    // The families in their order in a paper, Other last.
    static QStringList families();
    // The whole headings of each family's table, for the help.
    static QStringList headings_of(const QString &family);
};
