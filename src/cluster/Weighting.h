// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// How a sentence's word counts become the row that is clustered.
enum class Weighting {
    Counts, // the counts themselves
    TfIdf,  // weighted by inverse document frequency, scaled to unit length
    Topics, // stemmed terms less stop words, sublinear TF-IDF, truncated SVD, unit length
};

inline QString weightingName(Weighting weighting)
{
    switch (weighting) {
    case Weighting::TfIdf:
        return QStringLiteral("tfidf");
    case Weighting::Topics:
        return QStringLiteral("topics");
    case Weighting::Counts:
        break;
    }
    return QStringLiteral("counts");
}

inline std::optional<Weighting> weightingNamed(const QString &name)
{
    for (const Weighting weighting : {Weighting::Counts, Weighting::TfIdf, Weighting::Topics}) {
        if (name == weightingName(weighting)) {
            return weighting;
        }
    }
    return std::nullopt;
}
