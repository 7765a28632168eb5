// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunStatus.h"

#include "Fragments.h"
#include "RunLines.h"

#include <algorithm>

// Follows one run from start to end and turns each step into the status line to show. begin clears
// what the last run left and so comes first; the calls during the run then note how far it got,
// and ended and created read those notes to decide the closing line and message.
void RunStatus::begin(const QString &folder)
{
    writingTo = folder;
    readingLine.reset();
    searchProgress.reset();
    stopPressed = false;
    runFailed = false;
    resultShown = false;
    resultLine.clear();
    clusters = 0;
    sentences = 0;
    setAside.clear();
    written.reset();
}

std::optional<QString> RunStatus::phase(const QString &phase) const
{
    if (stopPressed) {
        return std::nullopt;
    }
    return phase + QStringLiteral("\u2026");
}

std::optional<QString> RunStatus::reading(ReadingLine::Source source, int done, int total)
{
    if (stopPressed) {
        return std::nullopt;
    }
    return readingLine.progress(source, done, total);
}

// Unlike the reading, this still reports after a Stop, and it records the best k so far, which
// ended needs.
QString RunStatus::searching(int k, int largest_k, int best_k, double best_score,
                             Clock::time_point now)
{
    searchProgress.reached(k, largest_k, best_k, best_score, now);
    return searchProgress.text(now);
}

QString RunStatus::result(const ClusterData &data, int terms, bool dimensions)
{
    resultShown = true;
    // The sentences in clusters: fragments set aside are in no folder.
    sentences = static_cast<int>(std::count_if(data.kmeans.labels.begin(), data.kmeans.labels.end(),
                                               [](int label) { return label >= 0; }));
    setAside = Fragments::summary(data.set_aside);
    // Clusters without sentences are not counted: sizes 40, 0 and 12 give 2.
    clusters = static_cast<int>(
        std::count_if(data.clusters.begin(), data.clusters.end(),
                      [](const ClusterData::Cluster &cluster) { return cluster.size > 0; }));
    resultLine = RunLines::result(data, terms, dimensions);
    return resultLine;
}

QString RunStatus::writing(int done, int total)
{
    // Kept for ended, which compares the two numbers to see whether a Stop cut the writing short.
    written = {done, total};
    // The line names the result again once the folders are written.
    return done < total ? RunLines::writing(done, total) : resultLine;
}

RunStatus::End RunStatus::ended() const
{
    End end;
    // The cases go from the earliest stage to the latest, and a run matching none keeps its line.
    // Stopped after 3 of 13 files, with a result shown, it reaches the last case.
    if (readingLine.started() && !resultShown && !searchProgress.started() && !written) {
        // The reading line ends with a run that shows nothing after it: it
        // says where a Stop left the run, or goes.
        end.line = stopPressed ? readingLine.stopped() : QString();
        end.empty_bar = stopPressed;
    } else if (stopPressed && !resultShown && searchProgress.started()) {
        end.line = RunLines::stopped_search(searchProgress.k(), searchProgress.best_k(),
                                            searchProgress.best_score());
        end.empty_bar = true;
        // A best k of 0 means nothing was scored yet, so there is none to keep.
        if (searchProgress.best_k() > 0) {
            end.keep_k = searchProgress.best_k();
        }
    } else if (stopPressed && written && written->first < written->second) {
        end.line = RunLines::stopped_writing(written->first, written->second, writingTo);
        end.empty_bar = true;
    }
    return end;
}

std::optional<QString> RunStatus::created() const
{
    if (writingTo.isEmpty() || !resultShown || runFailed || stopPressed) {
        return std::nullopt;
    }
    return RunLines::created(clusters, sentences, setAside, writingTo);
}
