// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WordCounter.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace cli {

// The files `cluster` reads besides the source folder: the sentence list of
// an earlier run (--sentences), its vocabulary (--vocabulary) and labels made
// elsewhere (--labels). Each throws, naming the file and the line, on what it
// cannot read.
class ClusterInputs
{
public:
    // The file's lines without their line ends; empty lines left out.
    static QStringList lines(const QString &path);
    // One whole number a line.
    static std::vector<qint64> labels(const QString &path);
    // One word<TAB>count a line.
    static WordCounter vocabulary(const QString &path);
};

} // namespace cli
