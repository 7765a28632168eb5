// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// How a sentence's word counts become the row that is clustered.
enum class Weighting {
    Counts, // the counts themselves
    TfIdf,  // weighted by inverse document frequency, scaled to unit length
};

inline QString weightingName(Weighting weighting)
{
    return weighting == Weighting::TfIdf ? QStringLiteral("tfidf") : QStringLiteral("counts");
}

inline std::optional<Weighting> weightingNamed(const QString &name)
{
    if (name == QLatin1String("counts")) {
        return Weighting::Counts;
    }
    if (name == QLatin1String("tfidf")) {
        return Weighting::TfIdf;
    }
    return std::nullopt;
}
