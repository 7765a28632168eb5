// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClusterResult.h"
#include "SentenceBox.h"

#include <QString>

// What the sentence box and the pointer's text say of a sentence of a
// result: its cluster (with its name), its source file and place, its
// neighbours in its document and its article's page.
class SentenceCard
{
public:
    static constexpr int kHoverCharacters = 150;

    // The box of `sentence` (drawn in cluster `label`, -1: none) read from
    // `path` as `text`; `together` sentences lie on its point.
    static SentenceBox::Content box(const ClusterResult &result, int sentence, int label,
                                    const QString &path, const QString &text, int together,
                                    const QString &journalUrl);
    // The start of its text, and its cluster and source file below.
    static QString hover(const ClusterResult &result, int sentence, int label);
    // The name of cluster `label` (empty: none).
    static QString cluster_name(const ClusterResult &result, int label);
};
