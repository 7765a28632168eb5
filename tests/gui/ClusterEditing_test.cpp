// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterEditBar.h"
#include "ClusterForm.h"
#include "ClusterPlot.h"
#include "ClusterReport.h"
#include "ClusterResultView.h"
#include "ClusterTable.h"
#include "ClusterTreeView.h"
#include "CrossTableView.h"
#include "PromptAnswerer.h"
#include "ReportReader.h"
#include "TestFiles.h"
#include "ThreeTopics.h"
#include "WidgetClusterViewer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>
#include <qcustomplot.h>

#include <memory>

// The clusters of a Preview named, merged, split and undone in the window,
// written by Create Clusters and Export Report as edited, and opened again.
class ClusterEditingTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before each test function and cleanup() after it, so every test starts with
    // its own folder and its own window and takes no edits over from the test before.
    void init();
    void cleanup();
    void clusters_are_named_merged_split_and_undone();
    void the_edited_clusters_are_written_and_open_again();
    void another_report_of_the_sentences_is_compared();
    void a_report_without_its_source_shows_its_own_cross_table();

private:
    // Kept out of the private slots, because QtTest would run a slot without arguments as a test
    // of its own. A check failing in here returns from this helper alone: the test is marked
    // failed, but its next lines still run.
    void preview();
    // Selects the table's rows of these clusters (0 ..).
    void select(const QSet<int> &labels);
    // Gives 0 while nothing is shown, so it can be polled before the first result has arrived.
    int shownK() const;

    // Declared before the viewer, so the folder outlives the window when the members are destroyed
    // in reverse order.
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<WidgetClusterViewer> viewer;
};

namespace {

// Bytes that do not parse as JSON give an empty object, so the comparisons on its values fail
// instead of the test crashing.
QJsonObject recordIn(const QString &folder)
{
    return QJsonDocument::fromJson(readBytes(folder + QStringLiteral("/run.json"))).object();
}

} // namespace

void ClusterEditingTest::init()
{
    folder = std::make_unique<QTemporaryDir>();
    writeThreeTopics(folder->filePath(QStringLiteral("src")));
    viewer = std::make_unique<WidgetClusterViewer>();
    viewer->setTaggerFolder(QStringLiteral(APP_TAGGER_MODEL));
    viewer->resize(1100, 700);
    viewer->show();
    // The window must really be on screen, since one test turns plot coordinates into pixels and
    // sends a mouse click there.
    QVERIFY(QTest::qWaitForWindowExposed(viewer.get()));
}

void ClusterEditingTest::cleanup()
{
    // The window goes first: resetting the folder deletes its files from disk, and the window was
    // working with them.
    viewer.reset();
    folder.reset();
}

void ClusterEditingTest::preview()
{
    viewer->form->lineEditClusterSourcePath->setText(folder->filePath(QStringLiteral("src")));
    // click() toggles the box, so it is sent only when the box is ticked. On a second preview()
    // within one test the box is already off and has to stay off.
    if (viewer->form->checkBoxAutoClusterSize->isChecked()) {
        viewer->form->checkBoxAutoClusterSize->click();
    }
    viewer->form->spinBoxK->setValue(3);
    viewer->pushButtonPreview->click();
    // The job is null until a first run has made one, hence the check before its thread is asked.
    // The button is waited for too, because the end of the worker thread alone does not show that
    // the window has taken in the result.
    QTRY_VERIFY_WITH_TIMEOUT(viewer->job && viewer->job->thread()->isFinished() &&
                                 viewer->pushButtonPreview->isEnabled(),
                             120000);
    QCOMPARE(shownK(), 3);
}

void ClusterEditingTest::select(const QSet<int> &labels)
{
    ClusterTable *table = viewer->results->clusterTable;
    // Cleared first, so the given labels end up as the whole selection; the Select flag below only
    // adds rows.
    table->clearSelection();
    for (const int label : labels) {
        // A cluster's label need not be its row, so row_of() translates. The Rows flag widens the
        // one index in column 0 to the full row.
        table->selectionModel()->select(table->model()->index(table->row_of(label), 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

int ClusterEditingTest::shownK() const
{
    // The cast makes the count an int, because QCOMPARE wants both sides of one type and the tests
    // compare with int literals.
    return viewer->results->shown()
               ? static_cast<int>(viewer->results->shown()->data.clusters.size())
               : 0;
}

// A name typed into the table goes onto the plot and into the sentence's
// title; Merge needs two clusters, Split one; each answers with the clusters
// changed, and Undo brings back each state in turn.
void ClusterEditingTest::clusters_are_named_merged_split_and_undone()
{
    preview();
    ClusterResultView *results = viewer->results;
    ClusterEditBar *bar = results->editBar;
    // After a fresh preview no row is selected, so there is nothing to merge, and no edit has been
    // made, so there is nothing to undo.
    QVERIFY(!bar->buttonMerge->isEnabled());
    QVERIFY(!bar->buttonUndo->isEnabled());

    ClusterTable *table = results->clusterTable;
    // Labels count from 0 while the window's texts count from 1, so label 1 appears as "2 Bread"
    // and "Cluster 2". The spaces around the typed name check that it is trimmed before it is
    // stored.
    table->item(table->row_of(1), ClusterTable::Name)->setText(QStringLiteral(" Bread "));
    QTRY_COMPARE(results->shown()->data.clusters[1].name, QStringLiteral("Bread"));
    QCOMPARE(results->canvas->centerLabels[1]->text(), QStringLiteral("2 Bread"));
    int inTwo = 0;
    // Finds the first sentence of cluster 1 for the hover text. The loop has no bound of its own
    // and relies on that cluster holding at least one sentence.
    while (results->shown()->data.kmeans.labels[static_cast<size_t>(inTwo)] != 1) {
        ++inTwo;
    }
    QVERIFY(results->hover_text(inTwo).contains(QStringLiteral("Cluster 2 (Bread)")));
    QVERIFY(bar->buttonUndo->isEnabled());
    QCOMPARE(bar->buttonUndo->toolTip(), QStringLiteral("Undoes the name of cluster 2 (Ctrl+Z)."));

    // A copy, taken after the naming and before the merge: the second undo below must bring back
    // exactly these labels.
    const std::vector<int> before = results->shown()->data.kmeans.labels;
    const int sizes =
        results->shown()->data.clusters[0].size + results->shown()->data.clusters[2].size;
    select({0, 2});
    QVERIFY(bar->buttonMerge->isEnabled());
    QVERIFY(!bar->buttonSplit->isEnabled());
    bar->buttonMerge->click();
    QTRY_COMPARE(shownK(), 2);
    QTRY_VERIFY(bar->buttonUndo->isEnabled());
    // The merged cluster is found under label 0 and holds the sentences of both former clusters,
    // while "Bread" was not part of the merge.
    QCOMPARE(results->shown()->data.clusters[0].size, sizes);
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(results->shown()->run.k, 2);
    // Two edits so far, the name and the merge, which is also the "2 changes" of the progress
    // text.
    QCOMPARE(results->shown()->run.edits.size(), 2);
    QVERIFY2(viewer->labelSearchProgress->text().startsWith(
                 QStringLiteral("The clusters as edited (2 changes): k = 2, 18 sentences")),
             qPrintable(viewer->labelSearchProgress->text()));

    select({0});
    QVERIFY(bar->buttonSplit->isEnabled());
    // The signal is emitted directly, with 2 as the number of parts, so the test need not work the
    // Split button's own controls. One of two clusters cut in two gives three.
    emit bar->signal_split(2);
    QTRY_COMPARE(shownK(), 3);
    QTRY_VERIFY(bar->buttonUndo->isEnabled());

    // Three edits are undone in reverse: the split (3 to 2 clusters), the merge (2 to 3, with the
    // old labels and "Bread" back), then the name. The plain comparisons expect each undo to be
    // finished when click() returns.
    bar->buttonUndo->click();
    QCOMPARE(shownK(), 2);
    bar->buttonUndo->click();
    QCOMPARE(shownK(), 3);
    QCOMPARE(results->shown()->data.kmeans.labels, before);
    QCOMPARE(results->shown()->data.clusters[1].name, QStringLiteral("Bread"));
    bar->buttonUndo->click();
    QVERIFY(results->shown()->data.clusters[1].name.isEmpty());
    QVERIFY(!bar->buttonUndo->isEnabled());
    QCOMPARE(results->shown()->run.edits.size(), 0);

    // The tree: a click on its first branch selects the two clusters under
    // it; cut into two groups, it proposes that merge and makes it.
    ClusterTreeView *tree = results->treeView;
    // The tree's page is brought to the front first, since the click below needs the plot laid out
    // at its real size.
    results->sidePages->setCurrentWidget(tree);
    QVERIFY(tree->shown());
    // Joining three clusters into one takes two merges, one fewer than the clusters.
    QCOMPARE(tree->shown()->merges().size(), size_t(2));
    // Nothing has been joined before the first merge, so both its sides are single clusters, and
    // left and right can be used as cluster labels.
    const ClusterTree::Merge first = tree->shown()->merges()[0];
    const std::vector<int> order = tree->shown()->leaf_order();
    // A leaf's place from the left is its x coordinate on the plot. With the order {2, 0, 1} and a
    // first merge of 2 and 0, the places are 0 and 1, and the click lands at x = 0.5, at the
    // height of the merge.
    const auto placeOf = [&order](int leaf) {
        return static_cast<double>(std::find(order.begin(), order.end(), leaf) - order.begin());
    };
    const QPoint branch(static_cast<int>(tree->plot->xAxis->coordToPixel(
                            (placeOf(first.left) + placeOf(first.right)) / 2)),
                        static_cast<int>(tree->plot->yAxis->coordToPixel(first.height)));
    QTest::mouseClick(tree->plot, Qt::LeftButton, {}, branch);
    QCOMPARE(table->selected_clusters(), (QSet<int>{first.left, first.right}));
    tree->spinGroups->setValue(2);
    // Two groups of three clusters are a pair and a single one. Only the pair is proposed, as a
    // group of one needs no merge.
    QCOMPARE(tree->proposed(), (std::vector<std::vector<int>>{{first.left, first.right}}));
    tree->buttonMerge->click();
    QTRY_COMPARE(shownK(), 2);
    // All earlier edits were undone, so the merge made from the tree is the only one recorded.
    QCOMPARE(results->shown()->run.edits.size(), 1);
}

// Create Clusters after the edits writes the clusters as edited, its record
// listing the edits; Export Report writes them too, and the report opens
// with its names and edits.
void ClusterEditingTest::the_edited_clusters_are_written_and_open_again()
{
    preview();
    ClusterResultView *results = viewer->results;
    ClusterTable *table = results->clusterTable;
    table->item(table->row_of(0), ClusterTable::Name)->setText(QStringLiteral("Sky"));
    QTRY_COMPARE(results->shown()->data.clusters[0].name, QStringLiteral("Sky"));
    select({1, 2});
    results->editBar->buttonMerge->click();
    QTRY_COMPARE(shownK(), 2);
    // Copied to be compared with what the window shows after Create Clusters and with what the
    // exported report holds.
    const std::vector<int> edited = results->shown()->data.kmeans.labels;

    const QString target = folder->filePath(QStringLiteral("out"));
    viewer->form->lineEditClusterTargetPath->setText(target);
    {
        // Answers Yes to the prompt that Create Clusters raises, which would otherwise wait for a
        // user. It lives only for this block.
        const PromptAnswerer answerer(*viewer, {QMessageBox::Yes});
        viewer->pushButtonStart->click();
        QTRY_VERIFY_WITH_TIMEOUT(
            viewer->job->thread()->isFinished() && viewer->pushButtonPreview->isEnabled(), 120000);
    }
    // One folder for each of the two clusters as edited, not for the three of the preview.
    QCOMPARE(QDir(target).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
    const QJsonArray edits = recordIn(target).value(QStringLiteral("edits")).toArray();
    QCOMPARE(edits.size(), 2);
    QCOMPARE(edits[1].toObject().value(QStringLiteral("edit")).toString(), QStringLiteral("merge"));
    QCOMPARE(recordIn(target).value(QStringLiteral("k")).toInt(), 2);
    // What Create Clusters wrote is shown, and can be edited further and
    // saved over its report; its cluster folders stay as written.
    QCOMPARE(results->shown()->data.kmeans.labels, edited);
    table->item(table->row_of(1), ClusterTable::Name)->setText(QStringLiteral("Farms"));
    QTRY_COMPARE(results->shown()->data.clusters[1].name, QStringLiteral("Farms"));
    {
        const PromptAnswerer answerer(*viewer);
        viewer->save_report();
        // Exactly one message is expected, and it must tell the user that the folders on disk no
        // longer follow the clusters.
        QCOMPARE(answerer.seen().size(), 1);
        QVERIFY2(answerer.seen()[0].text.endsWith(
                     QStringLiteral("Create Clusters again writes folders of these clusters.")),
                 qPrintable(answerer.seen()[0].text));
    }
    QCOMPARE(ReportReader::open(target).data.clusters[1].name, QStringLiteral("Farms"));
    // Name, merge and the second name make three edits.
    QCOMPARE(recordIn(target).value(QStringLiteral("edits")).toArray().size(), 3);
    // Hidden entries are counted as well, so a leftover folder with a dot name would show up here.
    QCOMPARE(QDir(target).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden).size(), 2);
    // Takes "Farms" back, so the export below has the name and the merge as its two edits, even
    // though the third was already saved to the other report.
    results->editBar->buttonUndo->click();
    select({0});
    QVERIFY(results->editBar->buttonSplit->isEnabled());

    const QString exported = folder->filePath(QStringLiteral("exported"));
    QVERIFY(QDir().mkpath(exported));
    // Stands in for the folder dialog. The lambda holds the path by reference, so it may be called
    // only while this function runs.
    viewer->setFolderChooser([&exported](QWidget *, const QString &, const QString &) {
        return std::optional<QString>(exported);
    });
    {
        const PromptAnswerer answerer(*viewer);
        viewer->export_report();
    }
    const ReportReader::Opened opened = ReportReader::open(exported);
    QCOMPARE(opened.data.kmeans.labels, edited);
    QCOMPARE(opened.data.clusters[0].name, QStringLiteral("Sky"));
    QCOMPARE(opened.run.edits.size(), 2);

    // Opened again in a new window, it splits: the first split reads the
    // words of its sentences first.
    viewer = std::make_unique<WidgetClusterViewer>();
    viewer->setTaggerFolder(QStringLiteral(APP_TAGGER_MODEL));
    viewer->setFolderChooser([&exported](QWidget *, const QString &, const QString &) {
        return std::optional<QString>(exported);
    });
    viewer->open_report();
    QTRY_COMPARE(shownK(), 2);
    QCOMPARE(viewer->results->shown()->data.clusters[0].name, QStringLiteral("Sky"));
    select({1});
    QVERIFY(viewer->results->editBar->buttonSplit->isEnabled());
    emit viewer->results->editBar->signal_split(2);
    QTRY_COMPARE_WITH_TIMEOUT(shownK(), 3, 60000);
    // The two edits read from the report and the new split: edits made after opening are added to
    // the report's own list.
    QCOMPARE(viewer->results->shown()->run.edits.size(), 3);
    QCOMPARE(viewer->results->shown()->data.clusters[0].name, QStringLiteral("Sky"));
    // Saved over the report it came from, which opens with the split.
    {
        const PromptAnswerer answerer(*viewer);
        viewer->save_report();
        QCOMPARE(answerer.seen().size(), 1);
    }
    const ReportReader::Opened saved = ReportReader::open(exported);
    QCOMPARE(saved.data.kmeans.labels, viewer->results->shown()->data.kmeans.labels);
    QCOMPARE(saved.run.edits.size(), 3);
    // The report's files alone (the cross-table shown goes with them).
    QCOMPARE(QDir(exported).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             (QStringList{"clusters.csv", "crosstab.csv", "run.json", "sentences.csv"}));
}

// The clusters shown crossed with those of another report of the same
// sentences: a grouping of the cross-table named with the adjusted Rand
// index, which follows an edit; a report of other sentences is refused.
void ClusterEditingTest::another_report_of_the_sentences_is_compared()
{
    preview();
    const QString exported = folder->filePath(QStringLiteral("same"));
    QVERIFY(QDir().mkpath(exported));
    // The chooser captures this variable by reference, so assigning another path to it later
    // redirects the dialog without installing a new chooser.
    QString chosen = exported;
    viewer->setFolderChooser([&chosen](QWidget *, const QString &, const QString &) {
        return std::optional<QString>(chosen);
    });
    {
        const PromptAnswerer answerer(*viewer);
        viewer->export_report();
    }
    ClusterResultView *results = viewer->results;
    viewer->compare_report();
    QTRY_VERIFY(viewer->pushButtonPreview->isEnabled());
    QComboBox *groupings = results->crossTable->comboGrouping;
    // The report was exported from the very clusters shown, so the two groupings agree fully and
    // the index is 1.00. The grouping is called after the report's folder.
    QCOMPARE(groupings->currentText(),
             QStringLiteral("Clusters of same (adjusted Rand index 1.00)"));
    QVERIFY(results->crossTable->shown());
    QCOMPARE(results->crossTable->shown()->categories().size(), 3);
    for (const CrossTable::Cell &cell : results->crossTable->shown()->filled_cells()) {
        QCOMPARE(cell.cluster, cell.category); // each cluster is itself there
    }
    select({0, 1});
    results->editBar->buttonMerge->click();
    QTRY_COMPARE(shownK(), 2);
    // The same grouping stays chosen, but two clusters now stand against the report's three, so
    // the agreement is no longer perfect.
    QVERIFY(groupings->currentText().startsWith(QStringLiteral("Clusters of same")));
    QVERIFY(!groupings->currentText().endsWith(QStringLiteral("1.00)")));
    QCOMPARE(results->crossTable->shown()->clusters(), 2);

    // Other sentences are no comparison.
    writeFile(folder->filePath(QStringLiteral("other/a.txt")),
              "Bread rises in the oven. Stars shine at night. Wheat grows in fields.");
    const QString other = folder->filePath(QStringLiteral("otherreport"));
    // Done by hand because preview() would set the three topics' folder again and insist on three
    // clusters; these three sentences are grouped into two.
    viewer->form->lineEditClusterSourcePath->setText(folder->filePath(QStringLiteral("other")));
    viewer->form->spinBoxK->setValue(2);
    viewer->pushButtonPreview->click();
    QTRY_VERIFY_WITH_TIMEOUT(
        viewer->job->thread()->isFinished() && viewer->pushButtonPreview->isEnabled(), 120000);
    chosen = other;
    QVERIFY(QDir().mkpath(other));
    {
        const PromptAnswerer answerer(*viewer);
        viewer->export_report();
    }
    // Back to the 18 sentences of the three topics, while the chooser still points to the report
    // of three sentences.
    preview();
    const PromptAnswerer answerer(*viewer);
    viewer->compare_report();
    QTRY_COMPARE(answerer.seen().size(), 1);
    QVERIFY2(answerer.seen()[0].text.contains(QStringLiteral("it holds 3 sentences, the clusters "
                                                             "shown 18")),
             qPrintable(answerer.seen()[0].text));
}

// Its source folder gone, a report opened again shows the cross-table it
// holds, and says why its cells' sentences cannot be ringed.
void ClusterEditingTest::a_report_without_its_source_shows_its_own_cross_table()
{
    preview();
    ClusterResultView *results = viewer->results;
    QVERIFY(results->crossTable->shown());
    const QString by = results->crossTable->shown()->by();
    const QString exported = folder->filePath(QStringLiteral("kept"));
    QVERIFY(QDir().mkpath(exported));
    viewer->setFolderChooser([&exported](QWidget *, const QString &, const QString &) {
        return std::optional<QString>(exported);
    });
    {
        const PromptAnswerer answerer(*viewer);
        viewer->export_report();
    }
    // Moved only after the export, so the report names a source folder that no longer exists when
    // it is opened.
    QVERIFY(QDir().rename(folder->filePath(QStringLiteral("src")),
                          folder->filePath(QStringLiteral("moved"))));
    viewer->open_report();
    QTRY_VERIFY(viewer->pushButtonPreview->isEnabled() && results->shown());
    QCOMPARE(results->crossTable->comboGrouping->currentText(), by);
    QVERIFY(results->crossTable->shown());
    QCOMPARE(results->crossTable->shown()->clusters(), 3);
    // Asks for the sentences of cluster 0 in the first category. The reason they cannot be marked
    // has to appear in the find label.
    results->show_cell(0, 0);
    QVERIFY(results->labelFindCount->text().contains(QStringLiteral("without its source folder")));
}

QTEST_MAIN(ClusterEditingTest)
#include "ClusterEditing_test.moc"
