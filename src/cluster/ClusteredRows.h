// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Fragments.h"
#include "Matrix.h"
#include "Rows.h"
#include "SentencePlace.h"

#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <vector>

// Which sentences a run's k-means takes part in, and how the labels of those
// reach every sentence.
class ClusteredRows
{
public:
    // Labels made elsewhere as 0 .. k-1, by rising value.
    static std::vector<int> numbered(const std::vector<qint64> &given);
    // The sentences that can be placed in the topic space: those of at least
    // `least_terms` different terms and a place that is not the origin.
    static std::vector<int> placed(const numeric::SparseRows &terms, const numeric::Rows &vectors,
                                   int least_terms);
    // Every sentence's label from those of the `clustered` ones (rising
    // places): a sentence that took no part joins the cluster of the next
    // clustered sentence of its document (as a heading joins its paragraph),
    // or of the one before it at the document's end; in a document without
    // any, the largest cluster. Without places, the sentence list counts as
    // one document.
    static std::vector<int> attached(const std::vector<int> &partLabels,
                                     const std::vector<int> &clustered, size_t count,
                                     const SentencePlaces &places, int k);
    // The sentences that take part in the k-means: with `least_terms` > 0
    // (a topic space) only those placed() there; unless `fragments_too`,
    // none that is a fragment (Fragments), each of the others with its
    // reason in `setAside` (FewTerms for one not placed). `setAside` is left
    // empty when every sentence takes part or when fragments take part, and
    // then a sentence not placed joins a neighbour (attached()).
    static std::vector<int> taking_part(const numeric::SparseRows &terms,
                                        const numeric::Rows &vectors, const QStringList &texts,
                                        int least_terms, bool fragments_too,
                                        std::vector<Fragment> &setAside);
    // Every sentence's label from those of the `clustered` ones; the others
    // are set aside (-1).
    static std::vector<int> set_aside(const std::vector<int> &partLabels,
                                      const std::vector<int> &clustered, size_t count);
    // The rows (of unit length) whose cosine to the nearest of `centers` is
    // below `least`, rising.
    static std::vector<int> far_from_centers(const numeric::Rows &rows,
                                             const numeric::DenseRows &centers, double least);
    // After the k-means of the rows `clustered` lists (rising; all when as
    // many as `labels`), those far from every centre (far_from_centers)
    // leave their clusters: label -1, reason NoTopic in `setAside` (made
    // one per sentence if empty). The sentences that keep a cluster, rising;
    // nothing when none left (no bound, one cluster, or none or all far).
    static std::optional<std::vector<int>> set_aside_far(const numeric::Rows &taking,
                                                         const numeric::DenseRows &centers,
                                                         const std::vector<int> &clustered,
                                                         double least, std::vector<int> &labels,
                                                         std::vector<Fragment> &setAside);
    // The rows without the columns none of them uses: the same distances, but
    // a sample of TF-IDF rows uses a fraction of the vocabulary's columns, and
    // the k-means's dense centres (and their distances to each other) pay for
    // every column. None when every column is in use.
    static std::optional<numeric::SparseRows> used_columns(const numeric::SparseRows &rows);
};
