// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClusterData.h"
#include "ReadingLine.h"
#include "SearchEstimate.h"
#include "SearchProgress.h"

#include <QString>

#include <optional>
#include <utility>

// What the clustering tab's status line says of a run, from the engine's
// signals as they come (reading, its steps, the k search, the result, the
// cluster folders) and how a Stop or a failure ends it; and what the end of
// the run leaves for the window to do. The words are RunLines', ReadingLine's
// and SearchProgress's.
class RunStatus
{
public:
    using Clock = SearchEstimate::Clock;

    // A new run, writing its cluster folders into `folder` (empty: none).
    void begin(const QString &folder);
    void stop_pressed() { stopPressed = true; }
    // The run ended with an error or a failure, which the window says itself.
    void failed() { runFailed = true; }

    // The line to show, or nothing when it stays as it is (after a Stop,
    // the steps and the reading no longer say anything).
    std::optional<QString> phase(const QString &phase) const;
    std::optional<QString> reading(ReadingLine::Source source, int done, int total);
    QString searching(int k, int largest_k, int best_k, double best_score, Clock::time_point now);
    QString result(const ClusterData &data, int terms, bool dimensions);
    QString writing(int done, int total);

    // What the end of the run leaves.
    struct End
    {
        std::optional<QString> line; // nothing: the line stays
        bool empty_bar = false;      // the bar goes back to empty
        // A stopped search's best k, kept for the next Preview.
        std::optional<int> keep_k;
    };
    End ended() const;
    // After Create Clusters that wrote its folders, what it wrote; nothing
    // after a Preview, a Stop or a failure.
    std::optional<QString> created() const;

    bool stopped() const { return stopPressed; }
    bool has_failed() const { return runFailed; }
    bool has_result() const { return resultShown; }
    // The sentences in the result's clusters.
    int clustered_sentences() const { return sentences; }
    bool writes_folders() const { return !writingTo.isEmpty(); }
    const SearchProgress &search() const { return searchProgress; }

private:
    QString writingTo;
    ReadingLine readingLine;
    SearchProgress searchProgress;
    bool stopPressed = false;
    bool runFailed = false;
    bool resultShown = false;
    QString resultLine;
    // The result's clusters, their sentences and the fragments set aside.
    int clusters = 0;
    int sentences = 0;
    QString setAside; // what was set aside, as the summary says it
    // Sentence files written of all, once the folders are under way.
    std::optional<std::pair<int, int>> written;
};
