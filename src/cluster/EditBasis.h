// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Rows.h"
#include "SentencePlace.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// What a run's clusters were made of, beyond its result: enough to merge,
// split and describe them again without reading or clustering the texts
// again. One per run, shared and never changed; the edits' results change.
struct EditBasis
{
    // Every sentence's term counts (the keywords come from them), the
    // terms' names and how often each was met as a chosen part of speech.
    numeric::SparseRows counts;
    QStringList words;
    std::vector<double> tagged;
    // Every sentence's row in the space that was clustered.
    numeric::HeldRows rows;
    QStringList texts;
    // The sentences that took part in the k-means, rising; empty: every one.
    // With places, a sentence that took no part and was not set aside joins
    // a neighbour's cluster.
    std::vector<int> clustered;
    SentencePlaces places;
    // How the run searched for k, for a split that searches too.
    bool whole_numbers = false;
    bool proposes_knee = false;
    int search_sample = 0; // above this many rows the search scores a sample
    int search_fit = 0;    // above this many rows its k-means cluster a sample
    // Each cross-table's grouping: every sentence's category, and their order.
    struct Grouping
    {
        QString by;
        QStringList categories;
        QStringList order;
    };
    std::vector<Grouping> groupings;
    // The stability runs: the sentences they clustered (rising) and each
    // run's labels of them; empty when there were none.
    std::vector<int> compared;
    std::vector<std::vector<int>> others;
    // Of a report opened again, which holds neither: its clusters' centres
    // in this space and the sentences their silhouettes were scored on (as
    // ClusterData's).
    numeric::DenseRows centers;
    std::vector<int> silhouette_rows;
};

using SharedEditBasis = std::shared_ptr<const EditBasis>;
Q_DECLARE_METATYPE(SharedEditBasis)
