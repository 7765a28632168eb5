// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClusterData.h"
#include "OutputFile.h"
#include "WordCounter.h"

#include <QString>
#include <QStringList>

namespace cli {

// The result of `cluster --json FILE`: labels, plot coordinates, each
// cluster's size, silhouette, keywords and nearest sentences, the k search
// curve, the seed, the sentences' files and the vocabulary.
class ClusterJson
{
public:
    // Written as OutputFile::write writes a file the user named.
    static void write(const QString &path, const ClusterData &data, const QStringList &sentences,
                      const WordCounter &vocabulary);
};

} // namespace cli
