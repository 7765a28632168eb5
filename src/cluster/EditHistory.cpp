// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditHistory.h"

#include <QJsonArray>

#include <algorithm>

namespace {

// About what twenty results of a quarter of a million sentences hold.
constexpr std::size_t kSentencesKept = 5000000;
// The limit for small results, which the sentence budget alone would let pile up by the thousand.
constexpr std::size_t kMostKept = 20;

// Gives "2", "2 and 5" or "2, 5 and 7"; an empty array gives an empty string.
QString listed(const QJsonArray &numbers)
{
    QStringList names;
    for (const QJsonValue &number : numbers) {
        names << QString::number(number.toInt());
    }
    if (names.size() < 2) {
        return names.join(QString());
    }
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

} // namespace

std::size_t EditHistory::depth(std::size_t sentences)
{
    // A million sentences keep 5 results. Ten million would give 0, which is raised to 1 so that
    // the last edit can still be undone; an empty result counts as one sentence to avoid dividing
    // by zero.
    return std::clamp<std::size_t>(kSentencesKept / std::max<std::size_t>(sentences, 1), 1,
                                   kMostKept);
}

void EditHistory::push(Before before)
{
    // Read before `before` is moved from.
    const std::size_t most = depth(before.data.kmeans.labels.size());
    kept.push_back(std::move(before));
    // The oldest go first. The limit follows the newest result, so a larger one can push out
    // several at once.
    while (kept.size() > most) {
        kept.pop_front();
    }
}

std::optional<EditHistory::Before> EditHistory::pop()
{
    if (kept.empty()) {
        return std::nullopt;
    }
    Before last = std::move(kept.back());
    kept.pop_back();
    return last;
}

// Groups are tested before the plain merge, since that one reads "clusters" instead: groups 1, 2
// and 4, 5, 6 give "the merges of clusters 1 and 2; 4, 5 and 6". Any other kind is worded as a
// naming.
QString EditHistory::what(const QJsonObject &edit)
{
    const QString kind = edit.value(QStringLiteral("edit")).toString();
    if (kind == QLatin1String("merge") && edit.contains(QStringLiteral("groups"))) {
        QStringList merges;
        for (const QJsonValue &group : edit.value(QStringLiteral("groups")).toArray()) {
            merges << listed(group.toArray());
        }
        return QStringLiteral("the merges of clusters %1").arg(merges.join(QStringLiteral("; ")));
    }
    if (kind == QLatin1String("merge")) {
        return QStringLiteral("the merge of clusters %1")
            .arg(listed(edit.value(QStringLiteral("clusters")).toArray()));
    }
    if (kind == QLatin1String("split")) {
        return QStringLiteral("the split of cluster %1")
            .arg(edit.value(QStringLiteral("cluster")).toInt());
    }
    return QStringLiteral("the name of cluster %1")
        .arg(edit.value(QStringLiteral("cluster")).toInt());
}
