// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClusterData.h"
#include "SearchForecast.h"

#include <QString>
#include <QStringList>

#include <utility>

// The words the window and the command line say of a clustering run, in one
// place: the window's status line and messages, the command line's log
// lines, and the lines both say alike (the command line begins those in
// lower case). ReadingLine and SearchProgress say the reading and the search.
class RunLines
{
public:
    // Both say these.
    // "Silhouette of these clusters: 0.090 ± 0.002 (a sample of 20,000
    // sentences)", without the margin when every sentence was scored.
    static QString fit(const ClusterData &data);
    // "Stability: adjusted Rand index 0.62 between the final k-means and 5
    // runs from other seeds", with the sample when the runs clustered one;
    // empty when there were no such runs.
    static QString stability(const ClusterData &data);
    // "with k = 1 every sentence is in it".
    static QString one_cluster();
    // "Cluster 3", or with its name "Cluster 3 (Methods)"; label from 0.
    static QString cluster_title(int label, const QString &name);
    // What the window and the command line say of the engine's
    // signal_error and its `reason`.
    static QString no_clusters(const QString &reason);
    // `line` beginning in lower case, as the command line's lines do.
    static QString lowered(const QString &line);

    // The window's status line.
    // The result: "k = 13 (silhouette 0.084: the knee ...), 3,070 sentences,
    // 3,310 words; 472 fragments set aside", "One cluster: ...", or the
    // counts alone. `terms` is the clustered vocabulary's size; with a
    // weighting of `dimensions` the columns are a space's directions.
    static QString result(const ClusterData &data, int terms, bool dimensions);
    static QString writing(int done, int total);
    static QString stopped_writing(int done, int total, const QString &folder);
    // A search stopped before its end; best_k 0: before any k scored.
    static QString stopped_search(int k, int best_k, double best_score);
    static QString failure(const QString &message);
    // A report opened again: "The report in /data/run: k = 13, 3,070
    // sentences; 472 fragments set aside".
    static QString opened(const ClusterData &data, const QString &folder);
    // After names, merges or splits: "The clusters as edited (3 changes): k =
    // 14, 2,660 sentences; ..."; `changes` 0: as they were made.
    static QString edited(const ClusterData &data, int changes);
    // "Opening the report in /data/run…", and where a Stop leaves it.
    static QString opening(const QString &folder);
    static QString opening_stopped();
    // The source files left out, and the first twenty of them ("path:
    // reason"), one a line.
    static std::pair<QString, QString> skipped(const QStringList &files);
    // A search the forecast puts over the budget: the question whether to
    // search up to `within` instead.
    static QString search_too_long(int sentences, int largest_k, int within,
                                   const SearchForecast &forecast);
    // After Create Clusters: the folders, their sentences and what was set
    // aside (Fragments::summary).
    static QString created(int clusters, int sentences, const QString &setAside,
                           const QString &folder);

    // The command line's log lines.
    // "clustered 3,070 sentences into 13 clusters; 472 fragments set aside".
    static QString clustered(const ClusterData &data);
    // "clusters: 13", when the search has chosen.
    static QString clusters(int k);
    // "proposed k = 15: the knee of the curve; ...", when the search did not
    // take its highest score; empty otherwise.
    static QString proposed(const ClusterData &data);
    static QString wrote_report(const QString &folder, bool withFolders);
    static QString read_documents(int done, int total);
    static QString read_sentence_files(int done, int total);
    static QString wrote_sentence_files(int done, int total);
};
