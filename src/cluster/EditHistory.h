// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClusterData.h"
#include "RunRecord.h"

#include <QString>

#include <cstddef>
#include <deque>
#include <optional>

// The results as they were before each edit, the last edit's last, for Undo.
// It keeps fewer of them the more sentences a result has (each holds every
// sentence's label and place).
class EditHistory
{
public:
    struct Before
    {
        ClusterData data;
        RunRecord run;
        QString what; // the edit, as Undo names it: "the merge of clusters 2 and 5"
    };

    void push(Before before);
    // The result before the last edit; none when there is none to undo.
    std::optional<Before> pop();
    void clear() { kept.clear(); }
    bool empty() const { return kept.empty(); }
    // The last edit, as Undo names it; empty when there is none.
    QString last() const { return kept.empty() ? QString() : kept.back().what; }
    // How many results of `sentences` sentences are kept.
    static std::size_t depth(std::size_t sentences);

    // The words for an edit's record (ClusterEdits), as Undo names it.
    static QString what(const QJsonObject &edit);

private:
    std::deque<Before> kept;
};
