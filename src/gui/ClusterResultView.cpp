// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterResultView.h"

#include "ClusterEditBar.h"
#include "ClusterFiles.h"
#include "ClusterPlot.h"
#include "ClusterTable.h"
#include "ClusterTreeView.h"
#include "CrossTableView.h"
#include "ExceptionHandler.h"
#include "Fail.h"
#include "NavigationToolbar2.h"
#include "NumberText.h"
#include "ReportBasis.h"
#include "ReportWriting.h"
#include "ResultEditor.h"
#include "RunComparison.h"
#include "RunLines.h"
#include "SearchCurvePlot.h"
#include "SentenceCard.h"
#include "SentenceCategories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QToolTip>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

constexpr int kSidePaneWidth = 440;
constexpr int kLeastPaneHeight = 110; // of the tables and of the k curve

} // namespace

// The order matters: connectParts() wires the widgets that layOut() creates and hands the edit bar
// to the ResultEditor it makes. The editor exists only after that second step, so nothing that
// calls clear() or show_result() may run before both are done.
ClusterResultView::ClusterResultView(QWidget *parent) : QWidget(parent)
{
    layOut();
    connectParts();
}

void ClusterResultView::layOut()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // The plot's tools and the find field, then the plot beside the
    // cluster table and the k search's curve.
    canvas = new ClusterPlot(this);
    toolbar = new NavigationToolbar2(canvas, this);
    auto *tools = new QHBoxLayout;
    tools->setContentsMargins(0, 0, 0, 0);
    tools->addWidget(toolbar);
    tools->addStretch();
    lineEditFind = new QLineEdit(this);
    lineEditFind->setPlaceholderText(QStringLiteral("Find sentences (Ctrl+F)"));
    lineEditFind->setClearButtonEnabled(true);
    lineEditFind->setToolTip(
        QStringLiteral("Rings the sentences holding these words; Enter centres them in turn."));
    lineEditFind->setMinimumWidth(180);
    labelFindCount = new QLabel(this);
    tools->addWidget(lineEditFind);
    tools->addWidget(labelFindCount);
    layout->addLayout(tools);

    plots = new QSplitter(Qt::Horizontal, this);
    plots->setChildrenCollapsible(false);
    auto *side = new QWidget(plots);
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    labelFit = new QLabel(side);
    labelFit->setWordWrap(true);
    labelFit->setToolTip(QStringLiteral(
        "The mean silhouette of the sentences in the clusters shown: near 1 when "
        "each lies well inside its cluster, near 0 when clusters touch. On many "
        "sentences it is scored on a sample, with a margin of two standard errors. The k "
        "search scores each k with a k-means of its own, and every k-means run finds "
        "somewhat other clusters: its score of the same k may differ."));
    labelFit->hide();
    sideLayout->addWidget(labelFit);
    labelStability = new QLabel(side);
    labelStability->setWordWrap(true);
    labelStability->setToolTip(
        QStringLiteral("The mean adjusted Rand index between the final k-means and its runs from "
                       "other seeds: 1 when they all agree, about 0 when they agree no more than "
                       "chance would."));
    labelStability->hide();
    sideLayout->addWidget(labelStability);
    editBar = new ClusterEditBar(side);
    sideLayout->addWidget(editBar);
    sidePages = new QTabWidget(side);
    clusterTable = new ClusterTable(sidePages);
    crossTable = new CrossTableView(sidePages);
    sidePages->addTab(clusterTable, QStringLiteral("Clusters"));
    sidePages->addTab(crossTable, QStringLiteral("Cross-table"));
    treeView = new ClusterTreeView(sidePages);
    sidePages->addTab(treeView, QStringLiteral("Tree"));
    // The tables above the k search's curve, each with room of its own that
    // the user may change: on a low screen neither is squeezed to nothing.
    sideSplit = new QSplitter(Qt::Vertical, side);
    sideSplit->setChildrenCollapsible(false);
    sidePages->setParent(sideSplit);
    sidePages->setMinimumHeight(kLeastPaneHeight);
    searchCurve = new SearchCurvePlot(sideSplit);
    searchCurve->setMinimumHeight(kLeastPaneHeight);
    searchCurve->hide();
    sideSplit->addWidget(sidePages);
    sideSplit->addWidget(searchCurve);
    sideSplit->setStretchFactor(0, 3);
    sideSplit->setStretchFactor(1, 2);
    sideLayout->addWidget(sideSplit, 1);
    // The side pane is in the splitter already, having been built with it as its parent. Adding
    // the canvas and then the side pane again puts the plot on the left, as index 0, which the
    // stretch factors below need: the plot takes the room a wider window gives, the side pane does
    // not.
    plots->addWidget(canvas);
    plots->addWidget(side);
    plots->setStretchFactor(0, 1);
    plots->setStretchFactor(1, 0);
    plots->setSizes({800, kSidePaneWidth});
    layout->addWidget(plots, 1);
}

void ClusterResultView::connectParts()
{
    // Slots wired this way pass through ExceptionHandler::guarded, because Qt does not support an
    // exception leaving a slot. A handler that can fail, such as canvas_onclick(), belongs here
    // and not in a plain connect.
    const auto wire = [this](auto *sender, auto signal, auto slot) {
        connect(sender, signal, this, ExceptionHandler::guarded(slot));
    };
    // Ctrl+F anywhere in the tab that holds the view.
    auto *find = new QShortcut(QKeySequence::Find, parentWidget() ? parentWidget() : this);
    // This context makes the key work while the focus is in the shortcut's parent or a child of
    // it. The parent is looked up once, during construction, so the view has to be created with
    // the right parent for Ctrl+F and Undo to reach beyond itself.
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        lineEditFind->setFocus(Qt::ShortcutFocusReason);
        lineEditFind->selectAll();
    });
    connect(searchCurve, &SearchCurvePlot::signal_k_chosen, this,
            &ClusterResultView::signal_k_chosen);
    wire(canvas, &ClusterPlot::signal_picked,
         [this](const QList<int> &sentences) { canvas_onclick(sentences); });
    wire(canvas, &ClusterPlot::signal_hovered,
         [this](int sentence, const QPoint &global) { show_hover(sentence, global); });
    // A change of the selection redraws the highlight and tells the editor how many clusters are
    // selected. The editor is made just below; the lambda reads the member when the signal fires,
    // not now.
    wire(clusterTable, &ClusterTable::signal_selected, [this](const QSet<int> &labels) {
        refresh_highlight();
        editor->select(static_cast<int>(labels.size()));
    });
    // The editor holds no view of its own: a finished edit comes back through the first callback
    // into show_edited(), a refused one through the second as the reason to show.
    editor = new ResultEditor(
        editBar, [this](ClusterData edited, RunRecord run) { show_edited(std::move(edited), run); },
        [this](const QString &why) {
            prompter.warn(this, QStringLiteral("The clusters cannot be changed so: %1").arg(why));
        },
        this);
    wire(clusterTable, &ClusterTable::signal_renamed, [this](int label, const QString &name) {
        if (result) {
            editor->rename(result->data, result->run, label, name);
        }
    });
    wire(editBar, &ClusterEditBar::signal_merge, [this] { merge_selected(); });
    wire(treeView, &ClusterTreeView::signal_branch,
         [this](const QSet<int> &labels) { select_clusters(labels); });
    wire(treeView, &ClusterTreeView::signal_merge_groups,
         [this](const std::vector<std::vector<int>> &groups) { merge_groups(groups); });
    wire(editBar, &ClusterEditBar::signal_split, [this](int parts) { split_selected(parts); });
    wire(editBar, &ClusterEditBar::signal_undo, [this] { editor->undo(); });
    auto *undo = new QShortcut(QKeySequence::Undo, parentWidget() ? parentWidget() : this);
    undo->setContext(Qt::WidgetWithChildrenShortcut);
    connect(undo, &QShortcut::activated, this, [this] { editor->undo(); });
    wire(clusterTable, &ClusterTable::signal_zoom,
         [this](int label) { canvas->zoom_to_cluster(label); });
    wire(lineEditFind, &QLineEdit::textChanged,
         [this](const QString &phrase) { find_sentences(phrase); });
    wire(lineEditFind, &QLineEdit::returnPressed, [this] { find_next(); });
    wire(crossTable, &CrossTableView::signal_grouping,
         [this](const QString &by) { cross_with(by); });
    wire(crossTable, &CrossTableView::signal_cell,
         [this](int cluster, int category) { show_cell(cluster, category); });
}

// Empties all that belongs to the result shown. The search curve and the phrase in the find field
// stay: the curve goes with hide_search_curve(), and show_result() applies the phrase to the next
// result.
void ClusterResultView::clear()
{
    // A million sentences' rows and files are freed off the window's thread.
    editor->reset(nullptr);
    compared.reset();
    // The exchange leaves the member empty at once, while the old value goes to the releaser. From
    // here on a slot that tests `result` returns early, also when clearing the widgets below sets
    // one off.
    releaser.release(std::exchange(result, std::nullopt));
    releaser.release(std::exchange(findableTexts, {}));
    found.clear();
    foundAt = -1;
    labelFindCount->clear();
    labelFit->hide();
    labelStability->hide();
    clusterTable->clear_clusters();
    crossTable->clear();
    treeView->clear();
    crossCategories.clear();
    crossBy.clear();
    canvas->clear_plot();
    canvas->replot();
}

// Widget and points go together, since fitLine() reads the points: left behind, they would add the
// score of a search no longer shown to the next result's fit line.
void ClusterResultView::hide_search_curve()
{
    searchCurve->hide();
    curve.clear();
}

QString ClusterResultView::fitLine(const ClusterData &clusters) const
{
    const numeric::SilhouetteEstimate &fit = clusters.final_silhouette;
    QString line = RunLines::fit(clusters);
    // The curve scored this k with a k-means of its own (one start, on its
    // sample): another grouping, so another score, which is said, not hidden.
    const int k = static_cast<int>(clusters.centers2D.rows());
    for (const ClusterData::SearchPoint &point : curve) {
        // The scores are compared as they are printed, at three decimals, so that the line never
        // names two equal-looking numbers. A search score of 0.4121 beside a fit of 0.4124 adds
        // nothing, as both read 0.412; with 0.4131 the note appears.
        if (point.k == k &&
            QString::number(point.silhouette, 'f', 3) != QString::number(fit.mean, 'f', 3)) {
            line += QStringLiteral(" (the search's own k-means of k = %1: %2)")
                        .arg(k)
                        .arg(point.silhouette, 0, 'f', 3);
        }
    }
    return line;
}

// Draws the current `result` into the plot, table, tree and labels. It needs a result to be set,
// and `curve` to be up to date, because the fit line is made from it. The cross-table gets just
// the clusters' names here; its counts come from cross_with().
void ClusterResultView::show_clusters(bool edited)
{
    const ClusterData &clusters = result->data;
    std::vector<char> grey(clusters.set_aside.size(), 0);
    for (size_t i = 0; i < grey.size(); ++i) {
        // Sentences set aside for another reason than having no topic get 0 here, so they are not
        // passed on as grey points.
        grey[i] = clusters.set_aside[i] == Fragment::NoTopic ? 1 : 0;
    }
    canvas->show_clusters(clusters.kmeans.labels, clusters.data2D, clusters.centers2D, grey);
    std::vector<QStringList> typical;
    QStringList names;
    for (const ClusterData::Cluster &cluster : clusters.clusters) {
        QStringList texts;
        for (const int row : cluster.representatives) {
            // A representative without a report row is passed over. The cluster still gets its
            // list, if an empty one, so that `typical` keeps one entry per cluster in the order of
            // clusters.clusters.
            if (row >= 0 && static_cast<size_t>(row) < result->rows.size()) {
                texts << result->rows[static_cast<size_t>(row)].text;
            }
        }
        typical.push_back(texts);
        names << cluster.name;
    }
    canvas->set_cluster_names(names);
    clusterTable->show_clusters(clusters.clusters, typical, edited);
    treeView->show_tree(clusters);
    crossTable->set_cluster_names(names);
    // A silhouette compares a sentence's own cluster with the nearest other one, so with a single
    // cluster there is nothing to tell.
    labelFit->setVisible(clusters.final_silhouette_rows > 0 && clusters.centers2D.rows() > 1);
    labelFit->setText(fitLine(clusters));
    labelStability->setVisible(clusters.stability_rand.has_value());
    labelStability->setText(RunLines::stability(clusters));
}

// Takes over the outcome of a merge, split, renaming or undo. Files, rows and basis stay as they
// are, since the sentences are the same; data and run are replaced before anything is redrawn,
// because the calls below read them from `result`.
void ClusterResultView::show_edited(ClusterData edited, RunRecord run)
{
    if (!result) {
        return;
    }
    releaser.release(std::exchange(result->data, std::move(edited)));
    result->run = std::move(run);
    show_clusters(true);
    // A compared report stays, with how alike it is to the clusters now.
    if (compared) {
        // The entry is looked up by its old name before a new one is made. The name holds the
        // adjusted Rand index, so an edit that moves it from 0.81 to 0.78 renames the entry. If it
        // is the current one, cross_with() then sees a name other than crossBy and copies the
        // compared categories anew.
        const int at = crossTable->comboGrouping->findText(compared->by);
        compared->by = comparedName();
        crossTable->comboGrouping->setItemText(at, compared->by);
    }
    cross_with(crossTable->comboGrouping->currentText());
    searchCurve->mark_shown(static_cast<int>(result->data.centers2D.rows()));
    refresh_highlight();
    emit signal_edited(result->data);
}

// Tells whether an edit may go on now. The editor gets the means to make the basis, to store it in
// the result and to carry on with `then`. Callers pass a call to themselves as `then` and do
// nothing more on false, so a repeated call reads the selection and the result afresh.
bool ClusterResultView::edit_ready(const std::function<void()> &then)
{
    return result && editor->ready([this] { return prepareBasis(*result); },
                                   [this](const SharedEditBasis &made) {
                                       result->basis = made;
                                       ReportBasis::adopt(result->data, *made);
                                   },
                                   then);
}

void ClusterResultView::merge_selected()
{
    const QSet<int> selected = clusterTable->selected_clusters();
    // The count is tested first, so that a selection that cannot be merged does not set off the
    // making of a basis.
    if (selected.size() >= 2 && edit_ready([this] { merge_selected(); })) {
        editor->merge(result->data, result->run,
                      std::vector<int>(selected.begin(), selected.end()));
    }
}

void ClusterResultView::merge_groups(const std::vector<std::vector<int>> &groups)
{
    // The groups are captured by value, as the function handed on may be called after the caller's
    // reference is gone.
    if (!groups.empty() && edit_ready([this, groups] { merge_groups(groups); })) {
        editor->merge_groups(result->data, result->run, groups);
    }
}

// Selects through the table instead of highlighting the plot directly, so that table, plot and
// edit buttons follow from the same selection.
void ClusterResultView::select_clusters(const QSet<int> &labels)
{
    clusterTable->clearSelection();
    for (const int label : labels) {
        // A label is no row number, so the table is asked where it stands, and a label without a
        // row is skipped. Select without Clear adds each row to those before it.
        if (const int row = clusterTable->row_of(label); row >= 0) {
            clusterTable->selectionModel()->select(clusterTable->model()->index(row, 0),
                                                   QItemSelectionModel::Select |
                                                       QItemSelectionModel::Rows);
        }
    }
}

void ClusterResultView::split_selected(int parts)
{
    const QSet<int> selected = clusterTable->selected_clusters();
    if (selected.size() == 1 && edit_ready([this, parts] { split_selected(parts); })) {
        editor->split(result->data, result->run, *selected.begin(), parts);
    }
}

// Replaces the whole result. What was derived from the old one goes first, then the curve is
// settled, then the widgets are filled, and last the find field's phrase is searched in the new
// texts.
void ClusterResultView::show_result(ClusterResult shown)
{
    releaser.release(std::exchange(result, std::move(shown)));
    // The compared report is matched to the old result row by row, so it cannot outlive it.
    compared.reset();
    crossCategories.clear();
    crossBy.clear();
    // A report opened again is made ready for merges and splits from its own
    // sentences, at the first one.
    editor->reset(result->basis, prepareBasis != nullptr && !result->rows.empty());
    const ClusterData &clusters = result->data;
    // The fit line tells the curve's score of the k shown.
    if (!clusters.search.empty()) {
        // Three cases: a result with a search of its own brings its curve; one without keeps the
        // curve that is on view; with none on view the points are dropped. This has to precede
        // show_clusters(), which writes the fit line from them.
        curve = clusters.search;
    } else if (!searchCurve->isVisible()) {
        curve.clear();
    }
    show_clusters();
    crossTable->set_groupings(groupings());
    cross_with(crossTable->comboGrouping->currentText());
    if (!clusters.search.empty()) {
        searchCurve->show_curve(clusters.search, static_cast<int>(clusters.centers2D.rows()),
                                clusters.search_sample, clusters.search_sample_seed);
        searchCurve->show();
    } else if (searchCurve->isVisible()) {
        // The curve of these sentences stays for the next pick; it rings the
        // k now shown, which is not its best.
        searchCurve->mark_shown(static_cast<int>(clusters.centers2D.rows()));
    }
    // Made once per result, not at every key typed into the find field.
    findableTexts.clear();
    // One entry per row, in row order, because find_sentences() uses the position in this list as
    // the sentence's number. simplified() turns each run of white space into one space, so "new
    // house" is also found where a line break parts the words.
    findableTexts.reserve(static_cast<int>(result->rows.size()));
    for (const ClusterReport::Sentence &row : result->rows) {
        findableTexts << row.text.simplified();
    }
    // Runs even with an empty phrase: it drops `found`, which may still hold sentence numbers of
    // the former result, and redraws the highlight.
    find_sentences(lineEditFind->text());
}

// Shows the first of the sentences at the clicked point and passes on how many lie there together.
// The sentence's file, where there is one, takes precedence over the row's text.
void ClusterResultView::canvas_onclick(const QList<int> &sentences)
{
    if (!result || sentences.isEmpty()) {
        return;
    }
    const int first = sentences.first();
    const bool hasRow = static_cast<size_t>(first) < result->rows.size();
    // A sentence needs a file or a row; with neither there is nothing to show.
    if (first >= result->files.size() && !hasRow) {
        return;
    }
    // A reopened report has no sentence files: its rows hold the texts.
    QString path = hasRow ? result->rows[static_cast<size_t>(first)].file : QString();
    QString text = hasRow ? result->rows[static_cast<size_t>(first)].text : QString();
    if (first < result->files.size()) {
        path = result->files.at(sentences.first());
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            fail(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
        }
        text = QString::fromUtf8(file.readAll());
    }
    // A box of its own, not one of the tab's.
    showSentence(nullptr, sentence_content(sentences.first(), path, text,
                                           static_cast<int>(sentences.size())));
}

// Reads `result` without testing it, so a caller must have made sure that there is one.
SentenceBox::Content ClusterResultView::sentence_content(int sentence, const QString &path,
                                                         const QString &text, int together) const
{
    return SentenceCard::box(*result, sentence, canvas->cluster_of(sentence), path, text, together,
                             journalUrl);
}

QString ClusterResultView::clusterName(int label) const
{
    return result ? SentenceCard::cluster_name(*result, label) : QString();
}

QString ClusterResultView::hover_text(int sentence) const
{
    return result ? SentenceCard::hover(*result, sentence, canvas->cluster_of(sentence))
                  : QString();
}

void ClusterResultView::show_hover(int sentence, const QPoint &global)
{
    // An empty text, as when no result is shown, takes the tooltip away. Otherwise the text is
    // escaped before its line breaks become <br>; the other way round the tags would be escaped
    // too and appear as text.
    const QString text = hover_text(sentence);
    if (text.isEmpty()) {
        QToolTip::hideText();
    } else {
        // As rich text, so that the tooltip wraps the sentence.
        QToolTip::showText(
            global,
            QStringLiteral("<p>%1</p>")
                .arg(text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))),
            canvas);
    }
}

void ClusterResultView::find_sentences(const QString &phrase)
{
    // From now on `found` belongs to the find field, so cross_with() must no longer drop it as the
    // sentences of a cell.
    cellFound = false;
    found.clear();
    foundAt = -1;
    const QString wanted = phrase.simplified();
    if (!wanted.isEmpty()) {
        for (int i = 0; i < findableTexts.size(); ++i) {
            if (findableTexts[i].contains(wanted, Qt::CaseInsensitive)) {
                found.push_back(i);
            }
        }
    }
    // A phrase without a hit still shows "0 sentences"; the count is blank only when nothing was
    // asked or there are no rows to search.
    if (wanted.isEmpty() || !result || result->rows.empty()) {
        labelFindCount->clear();
    } else {
        labelFindCount->setText(
            found.size() == 1 ? QStringLiteral("1 sentence")
                              : QStringLiteral("%1 sentences")
                                    .arg(NumberText::grouped(static_cast<qint64>(found.size()))));
    }
    refresh_highlight();
}

void ClusterResultView::find_next()
{
    if (found.empty()) {
        return;
    }
    // foundAt starts at -1, so the first Enter goes to index 0; with three hits the steps are 0,
    // 1, 2 and 0 again, shown as 1 to 3. The hits may also be those of a cross-table cell, which
    // Enter then steps through in the same way.
    foundAt = (foundAt + 1) % static_cast<int>(found.size());
    const int sentence = found[static_cast<size_t>(foundAt)];
    labelFindCount->setText(QStringLiteral("%1 of %2 sentences")
                                .arg(NumberText::grouped(foundAt + 1),
                                     NumberText::grouped(static_cast<qint64>(found.size()))));
    canvas->mark_sentences(found, sentence);
    canvas->center_on(sentence);
}

// Fills the cross-table for the grouping `by` from one of three sources: the compared report's
// categories, the categories read by way of the source folder, or, without that folder, a table
// stored in the report.
void ClusterResultView::cross_with(const QString &by)
{
    if (!result || by.isEmpty()) {
        return;
    }
    const QString &folder = result->run.settings.source_folder_path;
    // The same sentences of the same grouping (the clusters edited) keep
    // their categories: a million of them take a while to find.
    const bool known =
        by == crossBy && crossCategories.size() == static_cast<int>(result->rows.size());
    const bool another = compared && by == compared->by;
    if (!known) {
        // Categories of another grouping must not linger: show_cell() takes a list as long as the
        // labels for the one behind the table shown.
        crossCategories.clear();
        crossBy.clear();
    }
    // Without its source folder a report shows the cross-tables it holds.
    if (!another && !QFileInfo(folder).isDir()) {
        crossTable->clear();
        // A stored table must have as many clusters as there are now. After a merge from 8 to 7
        // clusters, the stored table of 8 no longer fits and the cross-table stays empty.
        for (const CrossTable &stored : result->data.crosstabs) {
            if (stored.by() == by &&
                stored.clusters() == static_cast<int>(result->data.clusters.size())) {
                crossTable->show_table(stored);
            }
        }
        return;
    }
    if (!known) {
        categorise(by, another);
    }
    // A cell of the grouping shown before is no cell of this one.
    if (cellFound) {
        found.clear();
        foundAt = -1;
        labelFindCount->clear();
        cellFound = false;
        refresh_highlight();
    }
    const int k = static_cast<int>(result->data.kmeans.centers.rows());
    // Label i and category i are paired to count the cells, so both lists need the same length,
    // and there must be at least one cluster.
    if (crossCategories.size() != static_cast<int>(result->data.kmeans.labels.size()) || k < 1) {
        crossTable->clear();
        return;
    }
    crossTable->show_table(
        CrossTable(by, result->data.kmeans.labels, k, crossCategories,
                   another ? compared->order : SentenceCategories::order_of(by)));
}

// Fills crossCategories with one category per row, in row order. It appends, so the list has to be
// empty on entry, which cross_with() sees to.
void ClusterResultView::categorise(const QString &by, bool another)
{
    const QString &folder = result->run.settings.source_folder_path;
    crossBy = by;
    if (another) {
        crossCategories = compared->categories;
        return;
    }
    const SentenceCategories categories(folder, {});
    QHash<QString, QString> ofSource; // many sentences share a document
    for (const ClusterReport::Sentence &row : result->rows) {
        auto known = ofSource.find(row.source);
        if (known == ofSource.end()) {
            known = ofSource.insert(
                row.source, categories.category_of(by, row.source.isEmpty() || folder.isEmpty()
                                                           ? QString()
                                                           : QDir(folder).filePath(row.source)));
        }
        crossCategories << *known;
    }
    // Runs over the finished list, since spellings can only be matched once all of them are there.
    // A compared report's categories returned earlier and are taken as they are.
    SentenceCategories::one_spelling(crossCategories);
}

// Needs both `result` and `compared`. The index does not depend on how clusters are numbered, so
// the two reports may label the same groups differently. A folder ending in "May" with an index of
// 0.8137 gives "Clusters of May (adjusted Rand index 0.81)".
QString ClusterResultView::comparedName() const
{
    const std::optional<double> rand =
        RunComparison::adjusted_rand(result->data.kmeans.labels, compared->labels);
    return QStringLiteral("Clusters of %1 (adjusted Rand index %2)")
        .arg(QDir(compared->folder).dirName(),
             rand ? QString::number(*rand, 'f', 2) : QStringLiteral("none"));
}

void ClusterResultView::compare_with(const QString &folder, const ClusterData &other,
                                     const ReportSentences &otherRows)
{
    if (!result) {
        fail(QStringLiteral("there are no clusters shown to compare it with"));
    }
    // The two groupings are compared row by row, which has a meaning only when both reports hold
    // the same sentences.
    if (const std::optional<QString> why = RunComparison::mismatch(result->rows, otherRows)) {
        fail(*why);
    }
    // The name is left empty at first because comparedName() reads the folder and labels from
    // `compared` itself; it is filled in right after.
    compared = Compared{folder,
                        {},
                        other.kmeans.labels,
                        RunComparison::categories(other),
                        RunComparison::order(other)};
    compared->by = comparedName();
    crossBy.clear(); // the categories of this report, not of one compared before
    crossTable->set_groupings(groupings() << compared->by);
    crossTable->comboGrouping->setCurrentText(compared->by);
    sidePages->setCurrentWidget(crossTable);
    // Called directly, so that the table is made even if the combo box reported no change. If it
    // did report one, `by` equals crossBy by now and the categories are reused.
    cross_with(compared->by);
}

// With the source folder at hand the groupings come from it; otherwise they are those of the
// stored tables, each name once. Needs a result.
QStringList ClusterResultView::groupings() const
{
    const QString &folder = result->run.settings.source_folder_path;
    if (QFileInfo(folder).isDir()) {
        return SentenceCategories::groupings(folder);
    }
    QStringList held;
    for (const CrossTable &stored : result->data.crosstabs) {
        if (!held.contains(stored.by())) {
            held << stored.by();
        }
    }
    return held;
}

void ClusterResultView::show_cell(int cluster, int category)
{
    if (!result || !crossTable->shown()) {
        return;
    }
    // The lengths differ when the table shown is a stored one, for which cross_with() left the
    // categories empty. The sentences found before stay as they were.
    if (crossCategories.size() != static_cast<int>(result->data.kmeans.labels.size())) {
        labelFindCount->setText(QStringLiteral("The cross-table is the report's own: without its "
                                               "source folder a cell's sentences are not known."));
        return;
    }
    const QString name = crossTable->shown()->categories().value(category);
    found.clear();
    foundAt = -1;
    // The same index serves labels, categories and sentences, so `found` comes out in ascending
    // order. Categories are matched by name, as the list holds names and not column numbers.
    for (int i = 0; i < crossCategories.size(); ++i) {
        if (result->data.kmeans.labels[static_cast<size_t>(i)] == cluster &&
            crossCategories[i] == name) {
            found.push_back(i);
        }
    }
    // In one pass: a category's name may hold a '%'.
    const QString count = found.size() == 1
                              ? QStringLiteral("1 sentence")
                              : QStringLiteral("%1 sentences")
                                    .arg(NumberText::grouped(static_cast<qint64>(found.size())));
    labelFindCount->setText(
        QStringLiteral("%1 of %2 in %3")
            .arg(count, RunLines::lowered(RunLines::cluster_title(cluster, clusterName(cluster))),
                 name));
    // Marks `found` as a cell's, so that cross_with() drops it when the table is made again: after
    // an edit, the same cell number may mean another cluster.
    cellFound = true;
    refresh_highlight();
}

// Decides between the two uses of the highlight: found sentences come before selected clusters,
// and the selection shows again once `found` is empty. Call it after changing either.
void ClusterResultView::refresh_highlight()
{
    if (!found.empty()) {
        canvas->mark_sentences(found, foundAt >= 0 ? found[static_cast<size_t>(foundAt)] : -1);
        return;
    }
    // The rings go first, then the selected clusters are highlighted; with none selected, the
    // empty set puts every cluster back to full strength.
    canvas->mark_sentences({});
    canvas->highlight_clusters(clusterTable->selected_clusters());
}

// The folder is kept in the result, so it goes when the result is replaced or cleared.
void ClusterResultView::set_report_folder(const QString &folder)
{
    if (result) {
        result->reportFolder = folder;
    }
}

void ClusterResultView::save_report()
{
    // Without a result a null pointer is passed on. The signal is sent only when a folder comes
    // back.
    if (const std::optional<QString> folder = ReportWriting::save_report(
            this, prompter, result ? &*result : nullptr, crossTable->shown())) {
        emit signal_report_written(*folder);
    }
}

void ClusterResultView::export_report(const QString &suggested)
{
    // Differs from saving in that it also passes the folder chooser and a suggestion; the signal
    // again depends on a folder coming back.
    if (const std::optional<QString> folder =
            ReportWriting::export_report(this, prompter, chooseFolder, result ? &*result : nullptr,
                                         crossTable->shown(), suggested)) {
        emit signal_report_written(*folder);
    }
}
