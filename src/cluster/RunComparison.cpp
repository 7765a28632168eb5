// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunComparison.h"

#include "ClusterStability.h"
#include "RunLines.h"

namespace {

// Sets two runs over the same sentences side by side: it checks that both hold the same texts in
// the same order, turns one run's labels into category names, and scores how far two labellings
// agree. categories() takes its names from order(), so a sentence's category is spelled as in the
// ordered list. adjusted_rand() pairs sentences by position, so its score has a meaning only where
// mismatch() finds nothing.
const QString kSetAside = QStringLiteral("Set aside");

} // namespace

std::optional<QString> RunComparison::mismatch(const ReportSentences &shown,
                                               const ReportSentences &other)
{
    if (shown.size() != other.size()) {
        return QStringLiteral("it holds %1 sentences, the clusters shown %2")
            .arg(other.size())
            .arg(shown.size());
    }
    // The sizes are equal here, so one index serves both. Only the texts are compared, and the
    // first difference ends the search.
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i].text != other[i].text) {
            return QStringLiteral("its sentence %1 is not the one shown there").arg(i + 1);
        }
    }
    return std::nullopt;
}

QStringList RunComparison::categories(const ClusterData &other)
{
    const QStringList names = order(other);
    QStringList found;
    found.reserve(static_cast<int>(other.kmeans.labels.size()));
    for (const int label : other.kmeans.labels) {
        found << (label >= 0 ? names.value(label) : kSetAside);
    }
    return found;
}

QStringList RunComparison::order(const ClusterData &other)
{
    QStringList names;
    for (size_t c = 0; c < other.clusters.size(); ++c) {
        names << RunLines::cluster_title(static_cast<int>(c), other.clusters[c].name);
    }
    return names << kSetAside;
}

std::optional<double> RunComparison::adjusted_rand(const std::vector<int> &shown,
                                                   const std::vector<int> &other)
{
    std::vector<int> a;
    std::vector<int> b;
    for (size_t i = 0; i < shown.size() && i < other.size(); ++i) {
        // A sentence that either run set aside drops out of both lists, which keeps them paired.
        // Labels {0, -1, 1} and {2, 0, -1} leave only the first sentence, too few for a score.
        if (shown[i] >= 0 && other[i] >= 0) {
            a.push_back(shown[i]);
            b.push_back(other[i]);
        }
    }
    if (a.size() < 2) {
        return std::nullopt;
    }
    return numeric::adjusted_rand_index(a, b);
}
