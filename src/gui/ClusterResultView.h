// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BackgroundRelease.h"
#include "ClusterData.h"
#include "ClusterReport.h"
#include "ClusterResult.h"
#include "EditBasis.h"
#include "Prompter.h"
#include "RunRecord.h"
#include "SentenceBox.h"
#include "SentenceFolder.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class ClusterEditBar;
class ClusterPlot;
class ClusterTable;
class ResultEditor;
class ClusterTreeView;
class CrossTableView;
class NavigationToolbar2;
class QSplitter;
class QTabWidget;
class QLabel;
class QLineEdit;
class SearchCurvePlot;

// The result half of the clustering tab: the plot and its tools, the find
// field, the cluster table and the k search's curve. It is handed one result
// at a time and lets it be explored: hover, click for the sentence box,
// find, highlight, zoom, export its report.
class ClusterResultView : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClusterResultView)

public:
    using FolderChooser =
        std::function<std::optional<QString>(QWidget *, const QString &, const QString &)>;
    // Shows a clicked sentence; tests look at what would be shown instead.
    using SentenceShower = std::function<void(QWidget *, const SentenceBox::Content &)>;

    explicit ClusterResultView(QWidget *parent = nullptr);

    void setFolderChooser(FolderChooser chooser) { chooseFolder = std::move(chooser); }
    void setPrompter(Prompter newPrompter) { prompter = std::move(newPrompter); }
    void setSentenceShower(SentenceShower shower) { showSentence = std::move(shower); }
    // What makes a shown report's basis for merges and splits (see
    // ResultEditor::Preparation); none: a report opened again cannot be.
    using BasisPreparer =
        std::function<std::function<SharedEditBasis(const std::function<bool()> &)>(
            const ClusterResult &)>;
    void setBasisPreparer(BasisPreparer preparer) { prepareBasis = std::move(preparer); }
    // The journal site whose article pages the sentence box links to.
    void setJournalUrl(const QString &url) { journalUrl = url; }

    // Draws a result in place of the one shown.
    void show_result(ClusterResult result);
    // Shows nothing.
    void clear();
    const std::optional<ClusterResult> &shown() const { return result; }
    // The search curve belongs to the sentences and vocabulary it was made
    // of: hidden when they change.
    void hide_search_curve();

    // Writes the shown result's report into a folder the user chooses,
    // starting from `suggested`.
    void export_report(const QString &suggested);
    // Writes the shown result's report, as edited, over the report it came
    // from, whole or not at all.
    void save_report();
    // The shown result's report is (now) in `folder`.
    void set_report_folder(const QString &folder);
    // What the pointer resting on `sentence` shows.
    QString hover_text(int sentence) const;
    // Marks the shown sentences holding `phrase`, ignoring case.
    void find_sentences(const QString &phrase);
    // Centres the next of the found sentences.
    void find_next();
    void canvas_onclick(const QList<int> &sentences);

    ClusterPlot *canvas = nullptr;
    NavigationToolbar2 *toolbar = nullptr;
    // The silhouette of every k of the last search; hidden until there is one.
    SearchCurvePlot *searchCurve = nullptr;
    QSplitter *sideSplit = nullptr; // the tables above the k curve
    // The clusters of the shown result; selecting rows highlights them.
    ClusterTable *clusterTable = nullptr;
    // Finds the shown sentences holding a word or phrase (Ctrl+F).
    QLineEdit *lineEditFind = nullptr;
    QLabel *labelFindCount = nullptr;
    // Between the side pages and the plot; its widths are kept between
    // launches (saveState/restoreState through the settings file).
    QSplitter *plots = nullptr;
    // Above the cluster table: the silhouette of the clusters shown, and how
    // alike the stability runs came out.
    QLabel *labelFit = nullptr;
    QLabel *labelStability = nullptr;
    // The cluster table and the cross-table, one page each.
    QTabWidget *sidePages = nullptr;
    CrossTableView *crossTable = nullptr;
    // The clusters' family tree, a page beside them.
    ClusterTreeView *treeView = nullptr;

    // The tools that name, merge and split the shown clusters, and undo.
    ClusterEditBar *editBar = nullptr;
    ResultEditor *editor = nullptr;
    // Whether an edit can start now; if not, `then` is asked again once the
    // basis for it is made.
    bool edit_ready(const std::function<void()> &then);
    void merge_selected();
    void merge_groups(const std::vector<std::vector<int>> &groups);
    // Selects the table's rows of `labels` (which highlights them).
    void select_clusters(const QSet<int> &labels);
    void split_selected(int parts);

    // Crosses the shown clusters with a grouping of their sentences.
    void cross_with(const QString &by);
    // Adds the clusters of another report of the same sentences to the
    // cross-table's groupings, named with how alike the two are (the adjusted
    // Rand index), and shows them; throws why they cannot be compared.
    void compare_with(const QString &folder, const ClusterData &other,
                      const ReportSentences &otherRows);
    // Rings the sentences of one cell of the cross-table.
    void show_cell(int cluster, int category);

signals:
    // A k picked on the search curve.
    void signal_k_chosen(int k);
    // The shown clusters were edited (or an edit undone): these are shown now.
    void signal_edited(const ClusterData &data);
    // Their report was saved or exported into `folder`.
    void signal_report_written(const QString &folder);

private:
    void layOut();
    void connectParts();
    // The shown result's clusters in the plot, the tables and the lines;
    // `edited`: the same result changed, the table in the order it had.
    void show_clusters(bool edited = false);
    void show_edited(ClusterData edited, RunRecord run);
    void show_hover(int sentence, const QPoint &global);
    void refresh_highlight();
    SentenceBox::Content sentence_content(int sentence, const QString &path, const QString &text,
                                          int together) const;

    // Frees results off the window's thread.
    BackgroundRelease releaser;
    std::optional<ClusterResult> result;
    // Each sentence's category in the shown cross-table.
    QStringList crossCategories;
    QString crossBy; // the grouping they are of; empty: none found yet
    // Finds each sentence's category of `by` (or of the compared report).
    void categorise(const QString &by, bool another);
    // Another report's clusters, as a grouping of the cross-table.
    struct Compared
    {
        QString folder;
        QString by; // its name among the groupings
        std::vector<int> labels;
        QStringList categories;
        QStringList order;
    };
    std::optional<Compared> compared;
    // The compared report's name among the groupings, with the adjusted
    // Rand index of its clusters and those shown.
    QString comparedName() const;
    // The groupings the cross-table offers: the source folder's, or without
    // it those of the report's own cross-tables.
    QStringList groupings() const;
    // The texts with runs of blanks made one, as the find field matches them.
    QStringList findableTexts;
    // The sentences the find field matched, and the one centred last.
    std::vector<int> found;
    // The k search's curve beside the plot, while it stays: a k picked on it
    // is told against its score there.
    std::vector<ClusterData::SearchPoint> curve;
    // "Silhouette of these clusters: …", with the curve's score of the same
    // k when that differs.
    QString fitLine(const ClusterData &clusters) const;
    // The name of cluster `label` shown (empty: none).
    QString clusterName(int label) const;
    int foundAt = -1;
    bool cellFound = false; // found holds a cross-table cell's sentences
    QString journalUrl;
    SentenceShower showSentence;
    Prompter prompter = Prompter::dialogs();
    FolderChooser chooseFolder;
    BasisPreparer prepareBasis;
};
