// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DefaultOrderedDict.h"

#include <QByteArray>
#include <QString>

// Cuts an article manuscript (JATS/NLM XML) into its outermost sections.
class ManuscriptSections
{
public:
    using SectionMap = DefaultOrderedDict<QString, QString>;

    // Cleaned section title -> the section's DOM text content, for every `sec`
    // of the first `body` whose enclosing sections are not recorded already:
    // so exactly the outermost sections, each with the text of its
    // sub-sections. A repeated title keeps its first place and takes the later
    // text. A section without a title element files under the empty title. A
    // document without a body, or one that does not parse, gives no sections.
    static SectionMap parse(const QByteArray &xml);
};
