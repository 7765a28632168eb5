// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterChoices.h"

#include "Weightings.h"

// Joins the choices in a fixed order, with a null character between them. A choice not made leaves
// an empty field, so later fields keep their places. The sample sizes count only when k is
// searched for, the number of clusters only when it is given.
QString ClusterChoices::clustering_key() const
{
    QStringList parts{
        source_folder_path,
        Weightings::name(weighting),
        QString::number(dims),
        QString::number(no_of_features),
        QString::number(min_freq),
        auto_custer_size
            ? QStringLiteral("auto %1 %2").arg(silhouette_sample).arg(search_fit_sample)
            : QString::number(no_of_clusters),
        include_fragments ? QStringLiteral("fragments") : QString(),
        no_topic_below ? QString::number(*no_topic_below) : QString(),
        max_k ? QString::number(*max_k) : QString(),
        QString::number(stability_runs)};
    for (const CoarseTag tag : PartsOfSpeech::kAll) {
        parts << (parts_of_speech.has(tag) ? PartsOfSpeech::nameOf(tag) : QString());
    }
    return parts.join(QChar(0));
}
