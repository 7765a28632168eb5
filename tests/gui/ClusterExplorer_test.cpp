// SPDX-License-Identifier: GPL-3.0-or-later
//
// Exploring a shown clustering in the clustering tab: the cluster table and
// its highlighting, finding sentences, the hover text, the sentence box, the
// report export and the remembered settings. Every result here is made by
// hand, so nothing depends on the engine.
#include "ClusterColours.h"
#include "ClusterForm.h"
#include "ClusterPlot.h"
#include "ClusterReport.h"
#include "ClusterResultView.h"
#include "ClusterTable.h"
#include "CrossTableView.h"
#include "GuiTestMain.h"
#include "NoViewerOpener.h"
#include "PromptAnswerer.h"
#include "WidgetClusterViewer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <random>

namespace {

// Three clusters of two sentences each, far apart on the plot.
const QStringList kTexts{"The cat sat on the mat.",         "A cat, a hat and \"quotes\" meet.",
                         "Stocks fell again today.",        "The market of stocks recovered.",
                         "Rain fell over the hills again.", "Clouds gathered above the hills."};

ClusterData handMadeResult()
{
    ClusterData result;
    result.kmeans.labels = {0, 0, 1, 1, 2, 2};
    result.kmeans.centers = numeric::DenseRows::Zero(3, 4);
    result.data2D = numeric::DenseRows(6, 2);
    result.data2D << -10, -10, -9, -9, 0, 10, 1, 9, 10, -10, 9, -9;
    result.centers2D = numeric::DenseRows(3, 2);
    result.centers2D << -9.5, -9.5, 0.5, 9.5, 9.5, -9.5;
    result.final_silhouette.mean = 0.55;
    result.final_silhouette_rows = 6;
    const QList<QStringList> keywords{{"cat", "mat"}, {"stocks", "market"}, {"hills", "rain"}};
    for (int c = 0; c < 3; ++c) {
        ClusterData::Cluster cluster;
        cluster.size = 2;
        cluster.silhouette = 0.5 + c / 10.0;
        cluster.stability = 0.9 - c / 10.0;
        cluster.keywords = keywords[c];
        cluster.representatives = {2 * c, 2 * c + 1};
        result.clusters.push_back(cluster);
    }
    return result;
}

ReportSentences handMadeRows()
{
    ReportSentences rows;
    for (int i = 0; i < kTexts.size(); ++i) {
        ClusterReport::Sentence row;
        row.file = QStringLiteral("%1_0.txt").arg(i);
        row.source = QStringLiteral("sub/doc%1.txt").arg(i / 2);
        row.place = SentencePlace{i / 2, i % 2, 25 * (i % 2), kTexts[i].size()};
        row.text = kTexts[i];
        rows.push_back(row);
    }
    rows[2].article = QStringLiteral("10.1371/journal.pone.0000002");
    return rows;
}

// The clusters drawn above the veil, or all of them when there is no veil.
QSet<int> brightClusters(const ClusterPlot *plot)
{
    QSet<int> bright;
    for (int c = 0; c < plot->clusterGraphs.size(); ++c) {
        if (!plot->veil->visible() || plot->highlightGraphs[c]->visible()) {
            bright.insert(c);
        }
    }
    return bright;
}

} // namespace

class ClusterExplorerTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void table_lists_highlights_and_zooms();
    void find_rings_and_steps_through_sentences();
    void hover_names_the_sentence();
    void click_shows_the_sentence_and_its_origin();
    void export_writes_the_shown_report();
    void an_exported_report_opens_again();
    void settings_are_restored();
    void many_clusters_number_only_what_can_be_read();
    void density_view_picks_what_the_points_pick();
    void cross_table_rings_the_sentences_of_a_cell();
    void fit_line_tells_the_search_score_apart();
    void close_centers_and_many_clusters_stay_readable();

private:
    void showResult();

    std::unique_ptr<QTemporaryDir> source;
    std::unique_ptr<WidgetClusterViewer> viewer;
    QStringList sentenceFiles;
};

void ClusterExplorerTest::init()
{
    source = std::make_unique<QTemporaryDir>();
    viewer = std::make_unique<WidgetClusterViewer>();
    viewer->resize(1100, 700);
    viewer->show();
    QVERIFY(QTest::qWaitForWindowExposed(viewer.get()));
}

void ClusterExplorerTest::cleanup()
{
    viewer.reset();
    source.reset();
    sentenceFiles.clear();
}

void ClusterExplorerTest::showResult()
{
    for (int i = 0; i < kTexts.size(); ++i) {
        sentenceFiles << source->filePath(QStringLiteral("%1_0.txt").arg(i));
        QFile file(sentenceFiles.back());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kTexts[i].toUtf8() + '\n');
    }
    RunRecord run;
    run.settings.source_folder_path = source->path();
    viewer->results->show_result(
        ClusterResult{handMadeResult(), handMadeRows(), run, sentenceFiles, {}, {}, {}});
}

void ClusterExplorerTest::table_lists_highlights_and_zooms()
{
    showResult();
    ClusterTable *table = viewer->results->clusterTable;
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->item(1, ClusterTable::Number)->text(), QStringLiteral("2"));
    QCOMPARE(table->item(1, ClusterTable::Size)->text(), QStringLiteral("2"));
    QCOMPARE(table->item(1, ClusterTable::Silhouette)->text(), QStringLiteral("0.600"));
    QCOMPARE(table->item(1, ClusterTable::Stability)->text(), QStringLiteral("0.80"));
    QCOMPARE(table->item(1, ClusterTable::Keywords)->text(), QStringLiteral("stocks market"));
    // The whole keywords and the typical sentences, where the pointer rests.
    const QString about = table->item(0, ClusterTable::Keywords)->toolTip();
    QVERIFY2(about.contains(QStringLiteral("cat mat")) &&
                 about.contains(kTexts[0].toHtmlEscaped()) &&
                 about.contains(kTexts[1].toHtmlEscaped()),
             qPrintable(about));
    QCOMPARE(table->item(0, ClusterTable::Number)->toolTip(), about);
    QVERIFY(!viewer->results->labelFit->isHidden());
    QCOMPARE(viewer->results->labelFit->text(),
             QStringLiteral("Silhouette of these clusters: 0.550"));
    // The swatch has the plot's colour of the cluster.
    const QImage swatch = table->item(2, ClusterTable::Number)->icon().pixmap(12, 12).toImage();
    QCOMPARE(QColor(swatch.pixel(6, 6)), ClusterColours::of(2, 3));

    ClusterPlot *plot = viewer->results->canvas;
    QCOMPARE(brightClusters(plot), (QSet<int>{0, 1, 2}));
    table->selectRow(table->row_of(1));
    QCOMPARE(brightClusters(plot), QSet<int>{1});
    // The copy above the veil shares the cluster's points.
    QCOMPARE(plot->highlightGraphs[1]->data(), plot->clusterGraphs[1]->data());
    table->setRangeSelected(QTableWidgetSelectionRange(table->row_of(2), 0, table->row_of(2),
                                                       ClusterTable::ColumnCount - 1),
                            true);
    QCOMPARE(brightClusters(plot), (QSet<int>{1, 2}));
    table->clearSelection();
    QCOMPARE(brightClusters(plot), (QSet<int>{0, 1, 2}));

    // A double click fits the view to that cluster's two points.
    const QRect cell = table->visualItemRect(table->item(table->row_of(2), ClusterTable::Size));
    // A view takes a double click on the cell it was pressed on.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QVERIFY(plot->xAxis->range().contains(9) && plot->xAxis->range().contains(10));
    QVERIFY(!plot->xAxis->range().contains(1));
    QVERIFY(plot->yAxis->range().contains(-10) && !plot->yAxis->range().contains(0));

    // Sorting by size keeps each row's cluster.
    table->sortByColumn(ClusterTable::Silhouette, Qt::DescendingOrder);
    QCOMPARE(table->item(0, ClusterTable::Keywords)->text(), QStringLiteral("hills rain"));
    table->selectRow(0);
    QCOMPARE(table->selected_clusters(), QSet<int>{2});
}

void ClusterExplorerTest::find_rings_and_steps_through_sentences()
{
    showResult();
    ClusterPlot *plot = viewer->results->canvas;
    viewer->results->clusterTable->selectRow(0);
    QTest::keyClick(viewer.get(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(viewer->results->lineEditFind->hasFocus());
    // Case and runs of blanks do not matter; a phrase is found whole.
    QTest::keyClicks(viewer->results->lineEditFind, QStringLiteral("FELL  "));
    QCOMPARE(viewer->results->labelFindCount->text(), QStringLiteral("2 sentences"));
    QCOMPARE(plot->markGraph->dataCount(), 2);
    // Every cluster is dimmed under the rings, whatever the table selects.
    QCOMPARE(brightClusters(plot), QSet<int>{});
    QCOMPARE(plot->currentGraph->dataCount(), 0);

    // Enter centers each in turn, then starts again.
    const std::vector<std::pair<double, double>> centers{{0, 10}, {10, -10}, {0, 10}};
    const QStringList counts{"1 of 2 sentences", "2 of 2 sentences", "1 of 2 sentences"};
    for (int step = 0; step < 3; ++step) {
        QTest::keyClick(viewer->results->lineEditFind, Qt::Key_Return);
        QCOMPARE(viewer->results->labelFindCount->text(), counts[step]);
        QCOMPARE(plot->currentGraph->dataCount(), 1);
        QCOMPARE(plot->xAxis->range().center(), centers[static_cast<size_t>(step)].first);
        QCOMPARE(plot->yAxis->range().center(), centers[static_cast<size_t>(step)].second);
    }

    viewer->results->lineEditFind->setText(QStringLiteral("hat and \"quotes"));
    QCOMPARE(viewer->results->labelFindCount->text(), QStringLiteral("1 sentence"));
    viewer->results->lineEditFind->setText(QStringLiteral("nowhere"));
    QCOMPARE(viewer->results->labelFindCount->text(), QStringLiteral("0 sentences"));
    QCOMPARE(plot->markGraph->dataCount(), 0);
    viewer->results->lineEditFind->clear();
    QCOMPARE(viewer->results->labelFindCount->text(), QString());
    // Without a find, the table's selection shows again.
    QCOMPARE(brightClusters(plot), QSet<int>{0});
}

void ClusterExplorerTest::hover_names_the_sentence()
{
    showResult();
    ClusterPlot *plot = viewer->results->canvas;
    QSignalSpy hovered(plot, &ClusterPlot::signal_hovered);
    const auto moveTo = [plot](double x, double y) {
        const QPointF at(plot->xAxis->coordToPixel(x), plot->yAxis->coordToPixel(y));
        QMouseEvent move(QEvent::MouseMove, at, plot->mapToGlobal(at.toPoint()), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(plot, &move);
    };
    moveTo(1, 9);
    QCOMPARE(hovered.size(), 1);
    QCOMPARE(hovered.last().first().toInt(), 3);
    moveTo(1, 9); // resting there: nothing new
    QCOMPARE(hovered.size(), 1);
    moveTo(5, 0); // between the clusters: near none
    QCOMPARE(hovered.last().first().toInt(), -1);

    QCOMPARE(viewer->results->hover_text(3),
             QStringLiteral("The market of stocks recovered.\nCluster 2 \u00b7 sub/doc1.txt"));
    // Long sentences are cut at 150 characters.
    ReportSentences rows = handMadeRows();
    rows[0].text = QString(200, QLatin1Char('x'));
    viewer->results->show_result(
        ClusterResult{handMadeResult(), rows, {}, sentenceFiles, {}, {}, {}});
    QCOMPARE(viewer->results->hover_text(0).section(QLatin1Char('\n'), 0, 0),
             QString(150, QLatin1Char('x')) + QChar(0x2026));
    QCOMPARE(viewer->results->hover_text(6), QString());
}

void ClusterExplorerTest::click_shows_the_sentence_and_its_origin()
{
    viewer->setJournalUrl(QStringLiteral("http://127.0.0.1:9"));
    showResult();
    QList<SentenceBox::Content> shown;
    viewer->setSentenceShower(
        [&shown](QWidget *, const SentenceBox::Content &content) { shown << content; });
    ClusterPlot *plot = viewer->results->canvas;
    const auto click = [plot](double x, double y) {
        QTest::mouseClick(
            plot, Qt::LeftButton, {},
            QPoint(qRound(plot->xAxis->coordToPixel(x)), qRound(plot->yAxis->coordToPixel(y))));
    };
    click(0, 10);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, QStringLiteral("File: 2_0.txt"));
    QCOMPARE(shown[0].text, kTexts[2] + '\n');
    QCOMPARE(shown[0].origin,
             QStringLiteral("Cluster 2 \u00b7 sub/doc1.txt, characters 1 to 24 \u00b7 "
                            "article 10.1371/journal.pone.0000002"));
    QCOMPARE(shown[0].sourcePath, QDir(source->path()).filePath("sub/doc1.txt"));
    // The document's next sentence around it; the one before in the list is
    // another document's.
    QCOMPARE(shown[0].before, QString());
    QCOMPARE(shown[0].after, kTexts[3]);
    QCOMPARE(shown[0].articleUrl.toString(),
             QStringLiteral("http://127.0.0.1:9/plosone/article?id=10.1371/journal.pone.0000002"));

    // A sentence of a folder outside any collected corpus: no link.
    click(-9, -9);
    QCOMPARE(shown.size(), 2);
    QVERIFY(shown[1].articleUrl.isEmpty());
    // One numbering: the title's file name counts from 0, so the origin
    // gives the place in characters, not a sentence number from 1 beside it.
    QCOMPARE(shown[1].title, QStringLiteral("File: 1_0.txt"));
    QCOMPARE(shown[1].origin, QStringLiteral("Cluster 1 \u00b7 sub/doc0.txt, characters 26 to 56"));
    QCOMPARE(shown[1].before, kTexts[0]);
    QCOMPARE(shown[1].after, QString());

    // The context is the document's, not the cluster's: with sentences 1
    // and 2 swapped between clusters, sentence 1 still reads after 0.
    ClusterData swapped = handMadeResult();
    swapped.kmeans.labels = {0, 1, 0, 1, 2, 2};
    RunRecord run;
    run.settings.source_folder_path = source->path();
    viewer->results->show_result(
        ClusterResult{swapped, handMadeRows(), run, sentenceFiles, {}, {}, {}});
    click(-9, -9);
    QCOMPARE(shown.size(), 3);
    QVERIFY2(shown[2].origin.startsWith(QStringLiteral("Cluster 2 ")), qPrintable(shown[2].origin));
    QCOMPARE(shown[2].before, kTexts[0]);
    QCOMPARE(shown[2].after, QString());
    viewer->results->show_result(
        ClusterResult{handMadeResult(), handMadeRows(), run, sentenceFiles, {}, {}, {}});

    // The box itself shows the text as the file holds it, the origin, OK and
    // the source file's button.
    SentenceBox box(shown[0]);
    QStringList buttons;
    for (const QPushButton *button : box.findChildren<QPushButton *>()) {
        buttons << button->text();
    }
    buttons.sort();
    QCOMPARE(buttons, (QStringList{"&Open Source File", "OK"}));
    bool originShown = false;
    bool textShown = false;
    bool contextGrey = false;
    for (const QLabel *label : box.findChildren<QLabel *>()) {
        originShown = originShown || label->text() == shown[0].origin;
        textShown = textShown || label->text() == kTexts[2] + '\n';
        contextGrey = contextGrey || (label->text() == kTexts[3] &&
                                      label->foregroundRole() == QPalette::PlaceholderText);
    }
    QVERIFY(contextGrey);
    QVERIFY(originShown);
    QVERIFY(textShown);

    // Without a viewer for the file, Open Source File says so (it did nothing).
    const NoViewerOpener noViewer;
    QString warned;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &watch, [&warned] {
        if (auto *message = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            warned = message->text();
            message->close();
        }
    });
    watch.start(20);
    for (QPushButton *button : box.findChildren<QPushButton *>()) {
        if (button->text() == QLatin1String("&Open Source File")) {
            button->click();
        }
    }
    QTRY_VERIFY_WITH_TIMEOUT(!warned.isEmpty(), 30000);
    QCOMPARE(warned, QStringLiteral("No program could show %1. Install a viewer for text files, "
                                    "or open the file with one of your choice. ")
                         .arg(shown[0].sourcePath));
}

void ClusterExplorerTest::export_writes_the_shown_report()
{
    const QTemporaryDir folder;
    viewer->setFolderChooser(
        [&folder](QWidget *, const QString &, const QString &) { return folder.path(); });
    {
        // Nothing shown yet: a warning, no file.
        const PromptAnswerer answerer(*viewer);
        viewer->export_report();
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen()[0].icon, QMessageBox::Warning);
        QVERIFY(QDir(folder.path()).isEmpty());
    }
    showResult();
    {
        const PromptAnswerer answerer(*viewer);
        viewer->export_report();
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen()[0].text,
                 QStringLiteral("Wrote the report of 6 sentences in 3 clusters to %1.")
                     .arg(folder.path()));
    }
    QFile sentences(QDir(folder.path()).filePath(ClusterReport::kSentences));
    QVERIFY(sentences.open(QIODevice::ReadOnly));
    const QByteArray csv = sentences.readAll();
    QVERIFY(csv.contains("\"A cat, a hat and \"\"quotes\"\" meet.\""));
    QVERIFY(csv.contains("10.1371/journal.pone.0000002"));
    QVERIFY(QFileInfo::exists(QDir(folder.path()).filePath(ClusterReport::kClusters)));
    QVERIFY(QFileInfo::exists(QDir(folder.path()).filePath(ClusterReport::kRun)));
    {
        // Into the same folder again: asked first; No leaves it alone.
        const QDateTime written =
            QFileInfo(QDir(folder.path()).filePath(ClusterReport::kRun)).lastModified();
        const PromptAnswerer answerer(*viewer, {QMessageBox::No});
        viewer->export_report();
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(QFileInfo(QDir(folder.path()).filePath(ClusterReport::kRun)).lastModified(),
                 written);
    }
}

// An exported report opens as it was shown: the table, the plot, the line
// saying what it is, a click's sentence from its rows; a folder without a
// report says so.
void ClusterExplorerTest::an_exported_report_opens_again()
{
    const QTemporaryDir folder;
    viewer->setFolderChooser(
        [&folder](QWidget *, const QString &, const QString &) { return folder.path(); });
    {
        const PromptAnswerer answerer(*viewer);
        viewer->open_report();
        QTRY_COMPARE(answerer.seen().size(), 1);
        QVERIFY2(answerer.seen()[0].text.contains(QStringLiteral("it has no run.json")),
                 qPrintable(answerer.seen()[0].text));
    }
    RunRecord run;
    run.settings.source_folder_path = source->path();
    run.sentences = 6;
    run.k = 3;
    viewer->results->show_result(
        ClusterResult{handMadeResult(), handMadeRows(), run, {}, {}, {}, {}});
    {
        const PromptAnswerer answerer(*viewer);
        viewer->export_report();
    }
    viewer->results->show_result(ClusterResult{});
    {
        const PromptAnswerer answerer(*viewer);
        viewer->open_report();
        // Read on a thread of its own: the tab waits, and offers Stop.
        QVERIFY(!viewer->pushButtonPreview->isEnabled());
        QVERIFY(viewer->pushButtonStop->isEnabled());
        QTRY_VERIFY(viewer->pushButtonPreview->isEnabled());
        QCOMPARE(answerer.seen().size(), 0);
    }
    QCOMPARE(viewer->results->clusterTable->rowCount(), 3);
    QCOMPARE(viewer->results->clusterTable->item(1, ClusterTable::Keywords)->text(),
             QStringLiteral("stocks market"));
    QCOMPARE(viewer->labelSearchProgress->text(),
             QStringLiteral("The report in %1: k = 3, 6 sentences").arg(folder.path()));
    ClusterPlot *plot = viewer->results->canvas;
    QCOMPARE(plot->clusterGraphs.size(), 3);
    QList<SentenceBox::Content> shown;
    viewer->setSentenceShower(
        [&shown](QWidget *, const SentenceBox::Content &box) { shown << box; });
    QTest::mouseClick(
        plot, Qt::LeftButton, {},
        QPoint(qRound(plot->xAxis->coordToPixel(1)), qRound(plot->yAxis->coordToPixel(9))));
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.last().text, kTexts[3]);
}

void ClusterExplorerTest::settings_are_restored()
{
    const QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("settings.ini"));
    viewer->form->lineEditClusterSourcePath->setText(QStringLiteral("/data/texts, with comma"));
    viewer->form->lineEditClusterTargetPath->setText(QStringLiteral("/data/clusters"));
    viewer->form->checkBoxNouns->setChecked(false);
    viewer->form->checkBoxAutoClusterSize->setChecked(false);
    viewer->form->spinBoxK->setValue(23);
    viewer->form->spinBoxF->setValue(500);
    viewer->form->spinBoxMinF->setValue(3);
    viewer->form->spinBoxMaxK->setValue(60);
    viewer->form->comboBoxWeighting->setCurrentIndex(2);
    viewer->form->spinBoxDims->setValue(70);
    {
        QSettings settings(file, QSettings::IniFormat);
        viewer->form->save_settings(settings);
    }
    ClusterForm restored;
    restored.restore_settings(QSettings(file, QSettings::IniFormat));
    QCOMPARE(restored.lineEditClusterSourcePath->text(), QStringLiteral("/data/texts, with comma"));
    QCOMPARE(restored.lineEditClusterTargetPath->text(), QStringLiteral("/data/clusters"));
    QVERIFY(!restored.checkBoxNouns->isChecked());
    QVERIFY(restored.checkBoxVerbs->isChecked());
    QVERIFY(!restored.checkBoxAutoClusterSize->isChecked());
    QVERIFY(restored.spinBoxK->isEnabled());
    QCOMPARE(restored.spinBoxK->value(), 23);
    QCOMPARE(restored.spinBoxF->value(), 500);
    QCOMPARE(restored.spinBoxMinF->value(), 3);
    QCOMPARE(restored.spinBoxMaxK->value(), 60);
    QCOMPARE(restored.comboBoxWeighting->currentText(), QStringLiteral("Topics (LSA)"));
    QCOMPARE(restored.spinBoxDims->value(), 70);
    QVERIFY(!restored.spinBoxDims->isHidden());

    // Values past a box's range (a tampered file) are held to it; the range stays.
    const QString tampered = folder.filePath(QStringLiteral("tampered.ini"));
    {
        QSettings settings(tampered, QSettings::IniFormat);
        settings.setValue(QStringLiteral("clustering/max_k"), 2147483647);
        settings.setValue(QStringLiteral("clustering/min_freq"), 2147483647);
        settings.setValue(QStringLiteral("clustering/stability_runs"), 0);
        settings.setValue(QStringLiteral("clustering/silhouette_sample"), -3);
    }
    ClusterForm held;
    held.restore_settings(QSettings(tampered, QSettings::IniFormat));
    QCOMPARE(held.spinBoxMaxK->maximum(), 999999);
    QCOMPARE(held.spinBoxMaxK->value(), 999999);
    QCOMPARE(held.spinBoxMinF->maximum(), 100);
    // The numbers without a box: a whole number is taken, a negative one is not.
    QCOMPARE(held.choices(false).stability_runs, 0);
    QCOMPARE(held.choices(false).silhouette_sample, ClusterChoices::kDefaultSilhouetteSample);
    // Numbers no run can take are held to what one can: endless stability
    // runs, a sample too small to score.
    {
        QSettings settings(tampered, QSettings::IniFormat);
        settings.setValue(QStringLiteral("clustering/stability_runs"), 2147483647);
        settings.setValue(QStringLiteral("clustering/silhouette_sample"), 3);
    }
    ClusterForm bounded;
    bounded.restore_settings(QSettings(tampered, QSettings::IniFormat));
    QCOMPARE(bounded.choices(false).stability_runs, ClusterChoices::kMostStabilityRuns);
    QCOMPARE(bounded.choices(false).silhouette_sample, ClusterChoices::kLeastSilhouetteSample);

    // A file without the tab's keys changes nothing.
    ClusterForm untouched;
    untouched.restore_settings(QSettings(folder.filePath("none.ini"), QSettings::IniFormat));
    QVERIFY(untouched.checkBoxNouns->isChecked());
    QCOMPARE(untouched.spinBoxK->value(), 2);
    QCOMPARE(untouched.comboBoxWeighting->currentIndex(), 0);
    QCOMPARE(untouched.choices(false).stability_runs, ClusterChoices::kDefaultStabilityRuns);
}

// More clusters than colours can tell apart: their numbers show only where
// the view is close enough to read them, and no legend entry is made per
// cluster (removing thousands of those froze the window for minutes).
void ClusterExplorerTest::many_clusters_number_only_what_can_be_read()
{
    constexpr int k = 60;
    std::vector<int> labels;
    numeric::DenseRows points(2 * k, 2);
    numeric::DenseRows centers(k, 2);
    for (int c = 0; c < k; ++c) {
        const double x = 10.0 * (c % 10);
        const double y = 10.0 * (c / 10);
        centers.row(c) << x, y;
        points.row(2 * c) << x - 1, y - 1;
        points.row(2 * c + 1) << x + 1, y + 1;
        labels.insert(labels.end(), {c, c});
    }
    ClusterPlot *plot = viewer->results->canvas;
    const auto shownNumbers = [plot] {
        QSet<int> shown;
        for (int c = 0; c < plot->centerLabels.size(); ++c) {
            if (plot->centerLabels[c]->visible()) {
                shown.insert(c);
            }
        }
        return shown;
    };
    plot->show_clusters(labels, points, centers);
    QCOMPARE(plot->legend->itemCount(), 0);
    QCOMPARE(plot->centerLabels.size(), k);
    QCOMPARE(plot->itemCount(), k + 3); // the numbers, the veil and two density images
    QVERIFY(shownNumbers().isEmpty());
    plot->zoom_to_cluster(23);
    QCOMPARE(shownNumbers(), QSet<int>{23});
    plot->home();
    QVERIFY(shownNumbers().isEmpty());
    // A highlighted cluster's number shows at any view.
    plot->highlight_clusters({7});
    QCOMPARE(shownNumbers(), QSet<int>{7});
    plot->highlight_clusters({});
    QVERIFY(shownNumbers().isEmpty());

    // A few clusters keep every number at any view.
    plot->show_clusters(handMadeResult().kmeans.labels, handMadeResult().data2D,
                        handMadeResult().centers2D);
    QCOMPARE(shownNumbers(), (QSet<int>{0, 1, 2}));
    plot->zoom_to_cluster(0);
    QCOMPARE(shownNumbers(), (QSet<int>{0, 1, 2}));
    plot->clear_plot();
    QCOMPARE(plot->itemCount(), 0);
    QCOMPARE(plot->graphCount(), 0);
}

void ClusterExplorerTest::density_view_picks_what_the_points_pick()
{
    // Three clusters of 4,000 points, far apart; the density limit below the
    // whole but above one cluster.
    constexpr int k = 3;
    constexpr int each = 4000;
    numeric::DenseRows centers(k, 2);
    centers << -10, -10, 0, 10, 10, -10;
    numeric::DenseRows points(k * each, 2);
    std::vector<int> labels;
    std::mt19937 random(3);
    std::normal_distribution<double> spread(0, 1.5);
    for (int i = 0; i < k * each; ++i) {
        const int c = i % k;
        points.row(i) << centers(c, 0) + spread(random), centers(c, 1) + spread(random);
        labels.push_back(c);
    }
    ClusterPlot *plot = viewer->results->canvas;
    plot->set_density_limit(2 * each);
    plot->show_clusters(labels, points, centers);
    QVERIFY(plot->density_shown());
    QVERIFY(!plot->clusterGraphs[0]->visible());

    // Each cluster's region is drawn in its own colour (beside its number).
    const QImage drawn = plot->grab().toImage();
    const auto distance = [](QRgb a, const QColor &b) {
        return std::abs(qRed(a) - b.red()) + std::abs(qGreen(a) - b.green()) +
               std::abs(qBlue(a) - b.blue());
    };
    for (int c = 0; c < k; ++c) {
        const QRgb pixel =
            drawn.pixel(static_cast<int>(plot->xAxis->coordToPixel(centers(c, 0))) + 15,
                        static_cast<int>(plot->yAxis->coordToPixel(centers(c, 1))));
        for (int other = 0; other < k; ++other) {
            if (other != c) {
                QVERIFY2(
                    distance(pixel, ClusterColours::of(c, k)) <
                        distance(pixel, ClusterColours::of(other, k)),
                    qPrintable(
                        QStringLiteral("cluster %1 drawn as %2").arg(c).arg(QColor(pixel).name())));
            }
        }
    }

    // Clicks and hover over a grid of the panel find the same sentences in
    // both drawings.
    const QRect panel = plot->axisRect()->rect();
    const auto picks = [plot, panel] {
        QList<QList<int>> found;
        for (int x = panel.left(); x < panel.right(); x += 6) {
            for (int y = panel.top(); y < panel.bottom(); y += 6) {
                found << plot->sentences_at(QPointF(x, y));
                found.back() << plot->sentence_near(QPointF(x, y));
            }
        }
        return found;
    };
    const QList<QList<int>> dense = picks();
    QVERIFY(std::count_if(dense.begin(), dense.end(),
                          [](const QList<int> &p) { return p.size() > 1; }) > 100);
    plot->set_density_limit(ClusterPlot::kDensityLimit);
    plot->replot();
    QVERIFY(!plot->density_shown());
    QVERIFY(plot->clusterGraphs[0]->visible());
    QCOMPARE(picks(), dense);

    // Highlighting draws the highlighted cluster's density over the veil;
    // zoomed in on one cluster the points show again, highlight and all.
    plot->set_density_limit(2 * each);
    plot->replot();
    plot->highlight_clusters({2});
    QVERIFY(plot->densityHighlight->visible());
    QVERIFY(!plot->highlightGraphs[2]->visible());
    plot->zoom_to_cluster(2);
    QVERIFY(!plot->density_shown());
    QVERIFY(!plot->densityHighlight->visible());
    QVERIFY(plot->highlightGraphs[2]->visible());
    QCOMPARE(plot->highlighted_clusters(), QSet<int>{2});
}

// The cross-table of the shown clusters: by section outside a corpus every
// sentence is "(none)"; by article the hand-made result is a diagonal, a
// click on a cell rings its sentences, and the export writes the table.
void ClusterExplorerTest::cross_table_rings_the_sentences_of_a_cell()
{
    showResult();
    CrossTableView *cross = viewer->results->crossTable;
    viewer->results->sidePages->setCurrentWidget(cross);
    QCOMPARE(cross->comboGrouping->count(), 2); // section, article: no corpus, no fields
    QVERIFY(cross->shown());
    QCOMPARE(cross->shown()->categories(), QStringList{"(none)"});
    cross->comboGrouping->setCurrentText(QStringLiteral("article"));
    QCOMPARE(cross->shown()->categories(),
             (QStringList{"sub/doc0.txt", "sub/doc1.txt", "sub/doc2.txt"}));
    QCOMPARE(cross->shown()->at(1, 1).count, 2);
    QVERIFY(cross->shown()->at(1, 1).residual > 0);
    QVERIFY(cross->shown()->at(1, 0).residual < 0);
    QVERIFY2(cross->cell_text(1, 1).startsWith(
                 QStringLiteral("Cluster 2 \u00b7 sub/doc1.txt: 2 sentences, 100.0 % of")),
             qPrintable(cross->cell_text(1, 1)));
    QApplication::processEvents();
    cross->map->replot();
    // Clusters across (numbered from 1), categories down.
    const QPoint cell(qRound(cross->map->xAxis->coordToPixel(2)),
                      qRound(cross->map->yAxis->coordToPixel(1)));
    QCOMPARE(cross->cell_at(cell), std::make_optional(std::make_pair(1, 1)));
    QTest::mouseClick(cross->map, Qt::LeftButton, {}, cell);
    QCOMPARE(viewer->results->canvas->markGraph->dataCount(), 2);
    QCOMPARE(viewer->results->labelFindCount->text(),
             QStringLiteral("2 sentences of cluster 2 in sub/doc1.txt"));

    const QTemporaryDir folder;
    viewer->setFolderChooser(
        [&folder](QWidget *, const QString &, const QString &) { return folder.path(); });
    const PromptAnswerer answerer(*viewer);
    viewer->export_report();
    QFile table(QDir(folder.path()).filePath(ClusterReport::kCrosstab));
    QVERIFY(table.open(QIODevice::ReadOnly));
    QVERIFY(table.readAll().contains("article,2,sub/doc1.txt,2,1,1,"));

    // Another grouping: the cell's sentences are no cell of it.
    cross->comboGrouping->setCurrentText(QStringLiteral("section"));
    QCOMPARE(viewer->results->labelFindCount->text(), QString());
    QCOMPARE(viewer->results->canvas->markGraph->dataCount(), 0);
}

// The search scores each k with a k-means of its own: where its score of
// the k shown differs from the clusters', the line says both, after the
// search and after a k picked on its curve; once the curve is gone, one.
void ClusterExplorerTest::fit_line_tells_the_search_score_apart()
{
    showResult();
    ClusterData searched = handMadeResult();
    searched.search = {{2, 0.4, 10, 0}, {3, 0.6, 5, 0}, {4, 0.042, 4, 0}};
    RunRecord run;
    run.settings.source_folder_path = source->path();
    viewer->results->show_result(
        ClusterResult{searched, handMadeRows(), run, sentenceFiles, {}, {}, {}});
    QCOMPARE(viewer->results->labelFit->text(),
             QStringLiteral("Silhouette of these clusters: 0.550 (the search's own k-means of "
                            "k = 3: 0.600)"));
    // A pick of the same k on the curve, scored alike: one number.
    ClusterData picked = handMadeResult();
    picked.final_silhouette.mean = 0.6;
    viewer->results->show_result(
        ClusterResult{picked, handMadeRows(), run, sentenceFiles, {}, {}, {}});
    QCOMPARE(viewer->results->labelFit->text(),
             QStringLiteral("Silhouette of these clusters: 0.600"));
    viewer->results->hide_search_curve();
    viewer->results->show_result(
        ClusterResult{handMadeResult(), handMadeRows(), run, sentenceFiles, {}, {}, {}});
    QCOMPARE(viewer->results->labelFit->text(),
             QStringLiteral("Silhouette of these clusters: 0.550"));
}

// Thirteen clusters, three of whose centers lie almost on one spot: their
// numbers do not overlap ("1" and "6" read as "16"), and no two clusters
// share a colour that looks the same.
void ClusterExplorerTest::close_centers_and_many_clusters_stay_readable()
{
    constexpr int k = 13;
    std::vector<int> labels;
    numeric::DenseRows points(k, 2);
    numeric::DenseRows centers(k, 2);
    for (int c = 0; c < k; ++c) {
        const double x = c < 3 ? 50 + 0.01 * c : 8.0 * c;
        centers.row(c) << x, 0;
        points.row(c) << x, 1;
        labels.push_back(c);
    }
    ClusterPlot *plot = viewer->results->canvas;
    plot->show_clusters(labels, points, centers);
    plot->replot();
    std::vector<QRectF> boxes;
    for (QCPItemText *number : plot->centerLabels) {
        QVERIFY(number->visible());
        const QPointF at = number->position->pixelPosition();
        const QSizeF size = QFontMetricsF(number->font()).size(0, number->text());
        boxes.emplace_back(at - QPointF(size.width() / 2, size.height() / 2), size);
    }
    for (size_t a = 0; a < boxes.size(); ++a) {
        for (size_t b = a + 1; b < boxes.size(); ++b) {
            QVERIFY2(!boxes[a].intersects(boxes[b]),
                     qPrintable(QStringLiteral("%1 and %2 overlap").arg(a + 1).arg(b + 1)));
        }
    }
    // Colours: every two at least this far apart in RGB.
    for (int a = 0; a < k; ++a) {
        for (int b = a + 1; b < k; ++b) {
            const QColor x = ClusterColours::of(a, k);
            const QColor y = ClusterColours::of(b, k);
            const double apart =
                std::hypot(x.red() - y.red(), x.green() - y.green(), x.blue() - y.blue());
            QVERIFY2(apart > 40, qPrintable(QStringLiteral("%1 and %2").arg(a).arg(b)));
        }
    }
}

MORVANE_GUI_TEST_MAIN(ClusterExplorerTest)
#include "ClusterExplorer_test.moc"
