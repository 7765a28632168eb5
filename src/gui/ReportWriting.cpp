// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportWriting.h"

#include "ClusterReport.h"
#include "NumberText.h"

#include <QDir>

// Writes a clustering result to disk as a report, either over the folder it was opened from or
// into one the user picks. Both ways first refuse a result they cannot write, then work on a copy
// of the clusters to which the shown cross-table may be added, and end with a message counting
// sentences and clusters. An empty return means that nothing was written, because there was
// nothing to write or the user declined.
std::optional<QString> ReportWriting::save_report(QWidget *parent, const Prompter &prompter,
                                                  const ClusterResult *result,
                                                  const std::optional<CrossTable> &shown)
{
    if (!result || result->reportFolder.isEmpty()) {
        prompter.warn(parent,
                      QStringLiteral("There is no report to save over: open one with File > "
                                     "Open Report, or use Export Report. "));
        return std::nullopt;
    }
    // A copy, so that adding the cross-table leaves the shown result as it was. Cross-tables the
    // result already has take precedence: `shown` is added just when there are none.
    ClusterData clusters = result->data;
    if (clusters.crosstabs.empty() && shown) {
        clusters.crosstabs.push_back(*shown);
    }
    const QString &folder = result->reportFolder;
    ClusterReport(clusters, result->rows, result->run).save_over(folder);
    QString line =
        QStringLiteral("Saved the report of %1 sentences in %2 clusters to %3.")
            .arg(NumberText::grouped(static_cast<qint64>(result->rows.size())),
                 NumberText::grouped(static_cast<qint64>(result->data.clusters.size())), folder);
    // Looked up after the save, and affects the message alone: cluster folders from an earlier run
    // may no longer match the clusters just saved, so the user is told how to get new ones.
    if (!ClusterReport::earlier_run_folders(folder).isEmpty()) {
        line += QStringLiteral(" The cluster folders there are those Create Clusters wrote; "
                               "Create Clusters again writes folders of these clusters.");
    }
    prompter.inform(parent, QStringLiteral("Save Report"), line);
    return folder;
}

// Unlike a save, this needs rows rather than a report folder, so a result that was never written
// can be exported. Every question comes before the first write: cancelling the chooser or
// answering No leaves the folder untouched.
std::optional<QString> ReportWriting::export_report(QWidget *parent, const Prompter &prompter,
                                                    const FolderChooser &choose,
                                                    const ClusterResult *result,
                                                    const std::optional<CrossTable> &shown,
                                                    const QString &suggested)
{
    if (!result || result->rows.empty()) {
        prompter.warn(parent,
                      QStringLiteral("There is no result to export yet. Press Preview first. "));
        return std::nullopt;
    }
    const std::optional<QString> folder =
        choose(parent, QStringLiteral("Export Report"),
               suggested.isEmpty() ? QDir::homePath() : suggested);
    if (!folder || folder->isEmpty()) {
        return std::nullopt;
    }
    // Files of the report's names that no run wrote are the user's own: they
    // are named, and replaced only when the user says so.
    const QStringList foreign = ClusterReport::foreign_report_files(*folder);
    // At most one of the two questions is asked. Foreign files get the one that names them; the
    // general one about a folder in use is left for when there are none.
    if (!foreign.isEmpty()) {
        if (!prompter.ask(parent, QStringLiteral("The folder %1 holds %2, which no clustering run "
                                                 "wrote. Replace them with the report? ")
                                      .arg(*folder, foreign.join(QStringLiteral(", "))))) {
            return std::nullopt;
        }
    } else if (!QDir(*folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                      QDir::System) &&
               !prompter.ask(parent,
                             QStringLiteral("The folder %1 is not empty: the report files of "
                                            "an earlier run in it are replaced. Continue? ")
                                 .arg(*folder))) {
        return std::nullopt;
    }
    // The cross-table shown goes with the report.
    ClusterData clusters = result->data;
    if (clusters.crosstabs.empty() && shown) {
        clusters.crosstabs.push_back(*shown);
    }
    const QStringList kept = ClusterReport::export_to(*folder, clusters, result->rows, result->run);
    // What `export_to` hands back is shown as one warning, a blank line between entries. The
    // export still counts as done: the closing message follows and the folder is returned.
    if (!kept.isEmpty()) {
        prompter.warn(parent, kept.join(QStringLiteral("\n\n")));
    }
    prompter.inform(
        parent, QStringLiteral("Export Report"),
        QStringLiteral("Wrote the report of %1 sentences in %2 clusters to %3.")
            .arg(NumberText::grouped(static_cast<qint64>(result->rows.size())),
                 NumberText::grouped(static_cast<qint64>(result->data.kmeans.centers.rows())),
                 *folder));
    return folder;
}
