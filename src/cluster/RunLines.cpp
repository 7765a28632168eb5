// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunLines.h"

#include "ClusterFiles.h"
#include "NumberText.h"

QString RunLines::fit(const ClusterData &data)
{
    const numeric::SilhouetteEstimate &fit = data.final_silhouette;
    return fit.standard_error > 0
               ? QStringLiteral(
                     "Silhouette of these clusters: %1 \u00b1 %2 (a sample of %3 sentences)")
                     .arg(fit.mean, 0, 'f', 3)
                     .arg(2 * fit.standard_error, 0, 'f', 3)
                     .arg(NumberText::grouped(data.final_silhouette_rows))
               : QStringLiteral("Silhouette of these clusters: %1").arg(fit.mean, 0, 'f', 3);
}

QString RunLines::stability(const ClusterData &data)
{
    if (!data.stability_rand) {
        return {};
    }
    const bool sampled = data.stability_rows >= ClusterFiles::kStabilitySample &&
                         data.stability_rows < static_cast<int>(data.kmeans.labels.size());
    return QStringLiteral("Stability: adjusted Rand index %3 between the final k-means and %1 "
                          "runs from other seeds%2")
        .arg(data.stability_runs)
        .arg(sampled ? QStringLiteral(" (on a sample of %1 sentences)")
                           .arg(NumberText::grouped(data.stability_rows))
                     : QString())
        .arg(*data.stability_rand, 0, 'f', 2);
}

QString RunLines::lowered(const QString &line)
{
    return line.isEmpty() ? line : line.at(0).toLower() + line.mid(1);
}
