// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RowSpace.h"

// Each sentence's place in a topic space (latent semantic analysis): the
// stemmed terms less stop words, sublinear TF-IDF, a truncated SVD to a few
// directions, rows of unit length. Dense rows, in which sentences that share
// no word can still be near.
class TopicRows : public RowSpace
{
public:
    // With Topics, a sentence of fewer different terms (a one-word heading,
    // a caption such as "(TIFF)") has no place of its own: it is set aside,
    // or, when fragments are included, joins the cluster of the next
    // sentence of its document that is clustered, or of the one before.
    static constexpr int kPlacedTerms = 2;
    // The search's largest k when none is set. Its choice is the knee of the
    // silhouette curve, not its highest point: in a topic space the
    // silhouette keeps rising with k.
    static constexpr int kLargestK = 40;

    explicit TopicRows(int dimensions) : dims(dimensions) {}

    Vocabulary vocabulary(const WordCounter &counted, int most, int least) const override;
    numeric::HeldRows rows(const Sentences &sentences,
                           const numeric::StopCheck &stop) const override;
    std::optional<Step> own_step() const override;
    std::optional<int> largest_k() const override { return kLargestK; }
    bool proposes_knee() const override { return true; }
    double least_topic_cosine() const override;
    static constexpr double kLeastTopicCosine = 0.3;
    int placed_terms() const override { return kPlacedTerms; }
    QStringList column_names(const QStringList &words, int columns) const override;

private:
    int dims;
};
