// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterColours.h"
#include "ClusterFiles.h"
#include "ClusterForm.h"
#include "ClusterPlot.h"
#include "ClusterResultView.h"
#include "ClusterTable.h"
#include "GuiTestMain.h"
#include "NavigationToolbar2.h"
#include "PromptAnswerer.h"
#include "ReportRecorder.h"
#include "SearchCurvePlot.h"
#include "TestFiles.h"
#include "WidgetClusterViewer.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>

namespace {

// Drives the cluster tab as a user does, by filling in lines and clicking buttons, then checks the
// plot, the progress line, the cached session and the files written. init() gives each test fresh
// folders and a new viewer. A run works in its job's own thread, so a test clicks, waits in
// waitForIdle() and only then reads results. PromptAnswerer answers message boxes and records them
// in order. setEngineSetup() reaches the engine before it runs, and the engine's stop test hook is
// called at named points, where a test can count, stop or hold the run.
const QString kNoClusters =
    QStringLiteral("The current settings could not produce clusters. Try increasing the max "
                   "features or decreasing the min frequency. ");

// Two topics, six sentences.
void writeCorpus(const QString &folder)
{
    // Three sentences per file, with a line break inside the first. The total of six is what later
    // tests expect in counts such as "2 of 6 sentences", so a change to these texts changes them
    // too.
    writeFile(folder + "/cats.txt",
              "The cat chased the mouse. The cat slept on the mat.\nThe cat drank the milk.");
    // Lies in a subfolder, so a run must descend to find it. One test also points the source line
    // at "sub" to get a different source.
    writeFile(folder + "/sub/market.txt",
              "The market fell today. Investors sold the stocks. The market recovered.");
}

// Twelve groups of three identical sentences: the search finds k = 12.
void writeTwelveGroups(const QString &folder)
{
    const QStringList words{"apple",  "bridge", "candle", "desert", "engine", "forest",
                            "guitar", "harbor", "island", "jungle", "kettle", "ladder"};
    QByteArray text;
    for (const QString &word : words) {
        for (int copy = 0; copy < 3; ++copy) {
            // One arg() call replaces each "%1" in the string, so the word lands in all three
            // places: "The apple apple apple stood there." Twelve words with three copies make 36
            // sentences, and the other words are the same in all of them.
            text += QStringLiteral("The %1 %1 %1 stood there. ").arg(word).toUtf8();
        }
    }
    writeFile(folder + "/groups.txt", text);
}

} // namespace

class WidgetClusterViewerTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void starts_with_its_controls();
    void refused_starts_warn_in_order_data();
    void refused_starts_warn_in_order();
    void preview_plots_and_ignores_the_target();
    void create_clusters_writes_cluster_folders();
    void stop_while_writing_says_what_is_left();
    void a_stopped_preview_keeps_the_result_shown();
    void caches_are_reused_and_cleared();
    void create_clusters_writes_the_previewed_clusters();
    void stopped_run_sends_no_sentence_list();
    void automatic_search_sets_the_k_box();
    void stop_during_the_search_keeps_the_best_k();
    void search_over_the_budget_asks_for_a_bound();
    void settings_without_clusters_warn_once();
    void failed_run_names_the_problem();
    void skipped_files_do_not_stop_the_run();
    void stop_right_after_start();
    void reading_line_counts_the_documents();
    void reading_line_counts_the_kept_sentences();
    void click_on_a_point_shows_its_sentence();
    void plot_colours_and_toolbar();

private:
    void makeViewer();
    void waitForIdle();
    void preview();

    std::unique_ptr<QTemporaryDir> source;
    std::unique_ptr<QTemporaryDir> target;
    // Declared after the folders so that it would also be destroyed before them; cleanup() keeps
    // the same order by hand.
    std::unique_ptr<WidgetClusterViewer> viewer;
};

void WidgetClusterViewerTest::init()
{
    source = std::make_unique<QTemporaryDir>();
    target = std::make_unique<QTemporaryDir>();
    // Written before a test can start a run. Tests that need another corpus replace the source
    // folder before they call preview().
    writeCorpus(source->path());
    makeViewer();
}

void WidgetClusterViewerTest::cleanup()
{
    // The viewer goes first, so that the folders outlive the object that reads and writes them.
    viewer.reset();
    source.reset();
    target.reset();
}

void WidgetClusterViewerTest::makeViewer()
{
    viewer = std::make_unique<WidgetClusterViewer>();
    viewer->setTaggerFolder(QStringLiteral(APP_TAGGER_MODEL));
    viewer->resize(1000, 700);
    viewer->show();
    // Several tests click at pixel positions or ask whether a widget is visible, which needs a
    // window that is really on screen. A failure here leaves only this helper, but QtTest still
    // records it.
    QVERIFY(QTest::qWaitForWindowExposed(viewer.get()));
}

// Idle means three things at once: a job exists, its thread has finished, and Preview is enabled
// again. The end of the thread alone is too early, because the viewer reacts to it through events
// of its own thread; the macro runs those events while it waits, for up to two minutes (120000
// ms). When a viewer's first start is refused there is no job, so calling this then fails at the
// timeout.
void WidgetClusterViewerTest::waitForIdle()
{
    QTRY_VERIFY_WITH_TIMEOUT(viewer->job && viewer->job->thread()->isFinished() &&
                                 viewer->pushButtonPreview->isEnabled(),
                             120000);
}

// Runs a whole preview of the current source folder and returns when the tab is idle. Setting the
// same path again leaves the caches in place, which the cache tests rely on when they call this
// several times in a row.
void WidgetClusterViewerTest::preview()
{
    viewer->form->lineEditClusterSourcePath->setText(source->path());
    viewer->pushButtonPreview->click();
    waitForIdle();
}

void WidgetClusterViewerTest::starts_with_its_controls()
{
    QCOMPARE(viewer->form->lineEditClusterSourcePath->text(), QString());
    QCOMPARE(viewer->minimumHeight(), 400);
    QVERIFY(viewer->autoFillBackground());
    QCOMPARE(viewer->form->spinBoxF->value(), -1);
    QCOMPARE(viewer->form->spinBoxMinF->value(), 1);
    QVERIFY(!viewer->pushButtonStop->isEnabled());       // nothing runs yet
    QCOMPARE(viewer->form->spinBoxK->maximum(), 999999); // until the sentences are counted
    QCOMPARE(viewer->form->spinBoxK->value(), 2);
    QVERIFY(viewer->form->checkBoxAutoClusterSize->isChecked());
    QVERIFY(!viewer->form->spinBoxK->isEnabled());
    // Auto Detect starts checked and locks the k box; this click turns it off. Other tests use the
    // same click to cluster with the fixed k of the box, 2 unless they set it.
    viewer->form->checkBoxAutoClusterSize->click();
    QVERIFY(viewer->form->spinBoxK->isEnabled());
    for (const QCheckBox *box :
         {viewer->form->checkBoxAdjectives, viewer->form->checkBoxAdpositions,
          viewer->form->checkBoxConjunctions, viewer->form->checkBoxNouns,
          viewer->form->checkBoxPronouns, viewer->form->checkBoxAderbs,
          viewer->form->checkBoxVerbs}) {
        QVERIFY(box->isChecked());
    }
    QCOMPARE(viewer->form->checkBoxAderbs->text(), QStringLiteral("Adverbs"));
    QCOMPARE(viewer->progressBarClusters->maximum(), 1);
    QCOMPARE(viewer->progressBarClusters->value(), 0);
    QVERIFY(!viewer->progressBarClusters->isTextVisible());
    QCOMPARE(viewer->pushButtonPreview->text(), QStringLiteral("&Preview"));
    QCOMPARE(viewer->pushButtonStart->text(), QStringLiteral("&Create Clusters"));
    QCOMPARE(viewer->pushButtonStop->text(), QStringLiteral("&Stop"));
    // Tab goes left to right and top to bottom.
    QList<QWidget *> chain{viewer->nextInFocusChain()};
    // The focus chain is a ring, so the walk ends when it is back at the viewer. The cap of 1000
    // ends it as well if the ring never returns there.
    while (chain.back() != viewer.get() && chain.size() < 1000) {
        chain << chain.back()->nextInFocusChain();
    }
    QList<int> places;
    // The list type is spelled out because the elements are pointers to different widget classes,
    // from which no common type is deduced.
    for (QWidget *widget : std::initializer_list<QWidget *>{
             viewer->form->lineEditClusterSourcePath, viewer->form->pushButtonChooseClusterSource,
             viewer->form->lineEditClusterTargetPath, viewer->form->pushButtonChooseClusterTarget,
             viewer->form->checkBoxAdjectives, viewer->form->checkBoxVerbs, viewer->form->spinBoxF,
             viewer->form->spinBoxMinF, viewer->form->comboBoxWeighting, viewer->form->spinBoxK,
             viewer->form->checkBoxAutoClusterSize, viewer->form->spinBoxMaxK,
             viewer->pushButtonPreview, viewer->pushButtonStart, viewer->pushButtonStop,
             viewer->results->lineEditFind, viewer->results->clusterTable}) {
        places << chain.indexOf(widget);
    }
    // indexOf() gives -1 for a widget that is not in the chain. In a sorted list a -1 can only
    // stand in front, so testing the first place proves that all were found: {3, 7, -1} fails as
    // unsorted, {-1, 3, 7} by its first element.
    QVERIFY(std::is_sorted(places.begin(), places.end()) && places.first() >= 0);
    viewer->pushButtonStop->click(); // before the first run: nothing happens
    QVERIFY(viewer->results->canvas->title->text().isEmpty());
    QVERIFY(viewer->results->canvas->xAxis->label().isEmpty());
    QCOMPARE(viewer->results->canvas->graphCount(), 0);
    // A second viewer made for this check alone; the constructor's second argument must land in
    // the target line.
    QCOMPARE(WidgetClusterViewer(QStringLiteral("/a"), QStringLiteral("/b"))
                 .form->lineEditClusterTargetPath->text(),
             QStringLiteral("/b"));
}

// Each row is one run of the test below, with the expected boxes in order. The rows differ in how
// far the checks get: with both lines empty only the source message is expected, so the source is
// tested first and a refusal ends the checks.
void WidgetClusterViewerTest::refused_starts_warn_in_order_data()
{
    QTest::addColumn<bool>("create");
    QTest::addColumn<QString>("sourceLine");
    QTest::addColumn<QString>("targetLine"); // "@": the test's target folder
    QTest::addColumn<bool>("targetHasFile");
    QTest::addColumn<QStringList>("messages");
    const QString notEmpty =
        QStringLiteral("The target folder is not empty. Do you want to continue? ");
    QTest::newRow("preview, no source")
        << false << ""
        << "@" << false << QStringList{"The source folder is empty. "};
    QTest::newRow("create, no source first")
        << true << ""
        << "" << false << QStringList{"The source folder is empty. "};
    QTest::newRow("create, no target")
        << true << "src"
        << "" << false << QStringList{"The target folder is empty. "};
    // The answer is No, so the question is the only box and no run starts. The Yes path is in
    // create_clusters_writes_cluster_folders().
    QTest::newRow("create, missing target, No")
        << true << "src"
        << "/no/such/folder" << false
        << QStringList{"The target folder /no/such/folder does not exist. Create it? "};
    QTest::newRow("create, target inside the source")
        << true << "src"
        << "inside" << false
        << QStringList{"The target folder must not lie inside the source folder. "};
    // The only content is ".keep". A plain directory listing leaves out hidden files, so this row
    // fails if the emptiness check uses one.
    QTest::newRow("create, target with a hidden file, No") << true << "src"
                                                           << "@" << true << QStringList{notEmpty};
}

void WidgetClusterViewerTest::refused_starts_warn_in_order()
{
    QFETCH(bool, create);
    QFETCH(QString, sourceLine);
    QFETCH(QString, targetLine);
    QFETCH(bool, targetHasFile);
    QFETCH(QStringList, messages);
    if (targetHasFile) {
        writeFile(target->filePath(QStringLiteral(".keep")), "x");
    }
    // QtTest calls the _data slot before init() has made the folders for a row, so the rows carry
    // short marks such as "src" and "@", which become real paths only here.
    viewer->form->lineEditClusterSourcePath->setText(sourceLine == "src" ? source->path()
                                                                         : sourceLine);
    if (targetLine == "inside") {
        QVERIFY(QDir(source->path()).mkdir(targetLine));
        targetLine = source->filePath(targetLine);
    }
    viewer->form->lineEditClusterTargetPath->setText(targetLine == "@" ? target->path()
                                                                       : targetLine);
    // The bar starts at 0 with a maximum of 1. The 1 set here is a mark: if it is still there
    // after the click, the refused start did not touch the bar.
    viewer->progressBarClusters->setValue(1);
    // Must exist before the click, because the boxes open and are answered while the click is
    // being handled. That is also why seen() can be read straight afterwards without a wait.
    const PromptAnswerer answerer(*viewer, {QMessageBox::No});
    (create ? viewer->pushButtonStart : viewer->pushButtonPreview)->click();
    QStringList shown;
    for (const auto &box : answerer.seen()) {
        // Title and text must agree: a text that ends in "? " is a question, any other a warning.
        // The space after the mark is part of the message, so "Create it? " matches and "Create
        // it?" would not.
        QCOMPARE(box.title, box.text.endsWith(QLatin1String("? ")) ? QStringLiteral("Question")
                                                                   : QStringLiteral("Warning"));
        shown << box.text;
    }
    QCOMPARE(shown, messages);
    // A refusal comes before a job is made. This holds only because the viewer is new, as a
    // finished job stays in place after a run.
    QVERIFY(!viewer->job);
    QCOMPARE(viewer->progressBarClusters->value(), 1); // nothing changed
    QVERIFY(viewer->pushButtonPreview->isEnabled());
}

void WidgetClusterViewerTest::preview_plots_and_ignores_the_target()
{
    viewer->form->checkBoxAutoClusterSize->click();
    // With Create Clusters this folder would bring up a question. Preview must not ask about it,
    // and must not create it either.
    viewer->form->lineEditClusterTargetPath->setText(QStringLiteral("/no/such/folder"));
    QVERIFY(!viewer->pushButtonStop->isEnabled()); // idle: nothing to stop
    const PromptAnswerer answerer(*viewer);
    preview();
    QVERIFY(answerer.seen().isEmpty());
    const ClusterPlot *plot = viewer->results->canvas;
    QCOMPARE(plot->clusterGraphs.size(), 2);
    // How the six points split between the two clusters is left open; only the sum is fixed, so
    // that no point is lost or drawn twice.
    QCOMPARE(plot->clusterGraphs[0]->dataCount() + plot->clusterGraphs[1]->dataCount(), 6);
    QCOMPARE(plot->centerLabels.size(), 2);
    QCOMPARE(plot->centerLabels[0]->text(), QStringLiteral("1"));
    QCOMPARE(plot->centerLabels[1]->text(), QStringLiteral("2"));
    QCOMPARE(plot->centerLabels[0]->color(), QColor(Qt::red));
    QCOMPARE(plot->title->text(), QStringLiteral("2D Visualization of Sentence Clusters"));
    QCOMPARE(plot->xAxis->label(), QStringLiteral("1st principal component"));
    QCOMPARE(plot->yAxis->label(), QStringLiteral("2nd principal component"));
    // Each cluster's points take their own colour: the middle of its point image.
    const auto fillOf = [plot](int c) {
        const QImage image = plot->clusterGraphs[c]->scatterStyle().pixmap().toImage();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    };
    // An opacity of 0.4 on a scale of 255 is 102.
    QCOMPARE(fillOf(0).alpha(), qRound(0.4 * 255));
    // rgb() leaves the transparency out, so the two clusters must differ in the colour itself.
    QVERIFY(fillOf(0).rgb() != fillOf(1).rgb());
    QVERIFY(!QFileInfo::exists(QStringLiteral("/no/such/folder")));
    QCOMPARE(viewer->session().sentences()->size(), 6);
    QVERIFY(viewer->session().vocabulary());
    QCOMPARE(viewer->progressBarClusters->value(), viewer->progressBarClusters->maximum());
    QVERIFY(!viewer->pushButtonStop->isEnabled());
    QVERIFY(viewer->form->lineEditClusterSourcePath->isEnabled());
}

void WidgetClusterViewerTest::create_clusters_writes_cluster_folders()
{
    // A target folder still to be made is made when the user says Yes. A
    // figure's identifier is set aside: in no folder, and not counted there.
    writeFile(source->filePath("figure.txt"), "10.1371/journal.pone.0185809.g002\n");
    // Removes the folder that init() made but keeps its path, so that the target line names a
    // folder that does not exist yet.
    QVERIFY(QDir(target->path()).removeRecursively());
    const PromptAnswerer answerer(*viewer, {QMessageBox::Yes});
    viewer->form->checkBoxAutoClusterSize->click();
    viewer->form->lineEditClusterSourcePath->setText(source->path());
    viewer->form->lineEditClusterTargetPath->setText(target->path());
    viewer->pushButtonStart->click();
    // Read before waitForIdle(): by the time the click returns, the controls must already be
    // locked, or a second run could be started over the first.
    QVERIFY(!viewer->pushButtonStart->isEnabled());
    QVERIFY(!viewer->form->lineEditClusterSourcePath->isEnabled()); // options locked during a run
    QVERIFY(!viewer->form->checkBoxNouns->isEnabled());
    waitForIdle();
    const QStringList folders = QDir(target->path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(folders.size(), 2);
    int files = 0;
    for (const QString &folder : folders) {
        // The part of the folder name after the first underscore is the number of sentences in it:
        // a name ending in "_4" must hold four files. The sizes must then add up to 6, which also
        // shows that the figure's identifier went into no folder.
        const int size = folder.section(QLatin1Char('_'), 1).toInt();
        QCOMPARE(QDir(target->filePath(folder)).entryList(QDir::Files).size(), size);
        files += size;
    }
    QCOMPARE(files, 6);
    // One box before the run, the question about the missing folder, and one after it, the
    // confirmation.
    QCOMPARE(answerer.seen().size(), 2);
    QCOMPARE(
        answerer.seen()[0].text,
        QStringLiteral("The target folder %1 does not exist. Create it? ").arg(target->path()));
    QCOMPARE(answerer.seen()[1].text,
             QStringLiteral("Wrote 2 cluster folders with 6 sentences and the report to %1 (1 "
                            "fragment set aside, listed in sentences.csv).")
                 .arg(target->path()));
    QVERIFY(viewer->form->checkBoxNouns->isEnabled());
    QVERIFY(viewer->form->spinBoxK->isEnabled()); // Auto Detect is off
}

void WidgetClusterViewerTest::caches_are_reused_and_cleared()
{
    QList<std::optional<QStringList>> handedSentences;
    QList<std::optional<QStringList>> handedTexts;
    bool scratchFiles = false;
    QList<bool> handedVocabulary;
    // Called once per run, so position i in the lists belongs to run i, counting from 0. The lists
    // are read with value(), which gives a default for a run that never happened, so the
    // comparison fails instead of reading past the end.
    viewer->setEngineSetup([&](ClusterFiles &engine) {
        // What the engine was handed shows in what it holds before it runs.
        handedSentences << engine.settings().sent_paths;
        handedTexts << engine.settings().sent_texts;
        scratchFiles = scratchFiles || engine.settings().scratch_files;
        // True only for a vocabulary that is present and has words in it; an empty one counts as
        // not handed over.
        handedVocabulary << (engine.settings().vocabulary &&
                             !engine.settings().vocabulary->isEmpty());
    });
    viewer->form->checkBoxAutoClusterSize->click();
    preview();
    // A copy, because the list in the session may be replaced by the next run, and the point is to
    // compare the two.
    const QStringList first = *viewer->session().sentences();
    preview();
    QCOMPARE(handedSentences.value(1), std::optional<QStringList>(first));
    QCOMPARE(handedVocabulary.value(1), true);
    QCOMPARE(*viewer->session().sentences(), first); // not made again
    // The sentences stay in memory, texts and all: no scratch folder.
    QVERIFY(!handedTexts.value(0));
    QVERIFY(handedTexts.value(1) && handedTexts.value(1)->size() == first.size());
    QVERIFY(!scratchFiles);

    // Checks that a change drops the vocabulary but keeps the sentences, then runs a preview so
    // that the vocabulary is there again for the next check. The run adds one entry to the handed
    // lists: the call below is run 2.
    const auto vocabularyClearedBy = [this](const std::function<void()> &change) {
        QVERIFY(viewer->session().vocabulary());
        change();
        QVERIFY(!viewer->session().vocabulary());
        QVERIFY(viewer->session().sentences());
        preview();
    };
    // Two clicks end at the choice they began with, and the vocabulary is still expected to be
    // gone: the change itself drops it, not a comparison with the earlier choice.
    vocabularyClearedBy([this] {
        viewer->form->checkBoxVerbs->click();
        viewer->form->checkBoxVerbs->click();
    });
    QCOMPARE(handedVocabulary.value(2), false);
    QCOMPARE(handedSentences.value(2), std::optional<QStringList>(first));
    // Other limits apply to the same counted words: they are kept.
    viewer->form->spinBoxF->setValue(50);
    viewer->form->spinBoxMinF->setValue(2);
    QVERIFY(viewer->session().vocabulary());
    preview();
    QCOMPARE(handedVocabulary.value(3), true);
    // Back to the starting values, so that the runs below differ from the first ones in the
    // weighting alone.
    viewer->form->spinBoxF->setValue(-1);
    viewer->form->spinBoxMinF->setValue(1);
    // The weighting goes to the engine; the vocabulary, which does not
    // depend on it, is handed over with it and not tagged again.
    QList<Weighting> weightings;
    QList<bool> vocabularyHanded;
    // Replaces the first setup: the handed lists stop growing after run 3, and the two lists here
    // start again at 0.
    viewer->setEngineSetup([&](ClusterFiles &engine) {
        weightings << engine.settings().weighting;
        vocabularyHanded << engine.settings().vocabulary.has_value();
    });
    // isVisibleTo() asks whether the box would show whenever the viewer does, so the answer does
    // not depend on the state of the window itself.
    QVERIFY(!viewer->form->spinBoxDims->isVisibleTo(viewer.get()));
    viewer->form->comboBoxWeighting->setCurrentIndex(1);
    QVERIFY(viewer->session().vocabulary());
    preview();
    QCOMPARE(weightings, QList<Weighting>{Weighting::TfIdf});
    QCOMPARE(vocabularyHanded, QList<bool>{true});
    // The topic space's dimensions show with Topics alone; its terms come
    // from the same counted words.
    viewer->form->comboBoxWeighting->setCurrentIndex(2);
    QVERIFY(viewer->form->spinBoxDims->isVisibleTo(viewer.get()));
    viewer->form->spinBoxDims->setValue(3);
    QVERIFY(viewer->session().vocabulary());
    const ClusterChoices choices = viewer->form->choices(false);
    QCOMPARE(choices.weighting, Weighting::Topics);
    QCOMPARE(choices.dims, 3);

    // Other source, other sentences: here both caches must go, since a vocabulary counted from the
    // old sentences would not fit the new ones.
    viewer->form->lineEditClusterSourcePath->setText(source->path() + QStringLiteral("/sub"));
    QVERIFY(!viewer->session().sentences());
    QVERIFY(!viewer->session().vocabulary());
}

void WidgetClusterViewerTest::create_clusters_writes_the_previewed_clusters()
{
    QList<ClusterData> results;
    // Runs that clustered: the count matrix is made only to cluster.
    auto clustering = std::make_shared<std::atomic<int>>(0);
    viewer->setEngineSetup([&, clustering](ClusterFiles &engine) {
        // The test object is the context, so the lambda runs in the test's thread and the list
        // needs no lock. For a signal from the job's thread the call is queued, so results can
        // arrive a little after the run.
        connect(&engine, &ClusterFiles::signal_cluster_data, this,
                [&results](const ClusterData &data) { results << data; });
        engine.set_stop_test_hook([clustering](const char *where) {
            // The hook gets a C string. Wrapping it compares the characters; a bare == would
            // compare two addresses.
            if (QByteArray(where) == "after the count matrix") {
                ++*clustering;
            }
        });
    });
    const PromptAnswerer answerer(*viewer, {QMessageBox::Yes});
    viewer->form->checkBoxAutoClusterSize->click();
    viewer->form->spinBoxK->setValue(3);
    preview();
    viewer->form->lineEditClusterTargetPath->setText(target->path());
    viewer->pushButtonStart->click();
    waitForIdle();
    QTRY_COMPARE(results.size(), 2);
    // Two runs delivered results but only one made a count matrix. The equal seed and labels below
    // show the same thing from the side of the data.
    QCOMPARE(clustering->load(), 1); // Create Clusters wrote what the Preview made
    QCOMPARE(results[1].kmeans.seed, results[0].kmeans.seed);
    QCOMPARE(results[1].kmeans.labels, results[0].kmeans.labels);
    // The number of words is the number of columns of the centers, one for each term the
    // clustering used.
    QCOMPARE(viewer->labelSearchProgress->text(),
             QStringLiteral("6 sentences, %1 words").arg(results[1].kmeans.centers.cols()));
    // The sentences came from the cache, their origins with them.
    QFile table(target->filePath("sentences.csv"));
    QVERIFY(table.open(QIODevice::ReadOnly));
    const QByteArray text = table.readAll();
    QVERIFY2(text.contains(",cats.txt,") && text.contains(",sub/market.txt,"), text.constData());
    // ... and the cluster folders were written from their texts in memory.
    QStringList written;
    for (const QString &folder :
         QDir(target->path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QDirIterator files(target->filePath(folder), {QStringLiteral("*.txt")}, QDir::Files);
        while (files.hasNext()) {
            QFile sentence(files.next());
            QVERIFY(sentence.open(QIODevice::ReadOnly));
            written << QString::fromUtf8(sentence.readAll()).trimmed();
        }
    }
    written.sort();
    QCOMPARE(written.size(), 6);
    QVERIFY2(written.contains(QStringLiteral("The cat drank the milk.")),
             qPrintable(written.join('|')));

    // Other settings draw a seed of their own; the second run into the
    // folder replaces the first without a warning.
    viewer->form->spinBoxK->setValue(2);
    preview();
    viewer->form->spinBoxK->setValue(3);
    viewer->pushButtonStart->click();
    QTRY_COMPARE(results.size(), 4);
    waitForIdle();
    QVERIFY(results[3].kmeans.seed != results[0].kmeans.seed);
    // One for the first preview, one for the preview with k = 2, one for the last Create Clusters.
    // The first Create Clusters added none.
    QCOMPARE(clustering->load(), 3);
    // Two confirmations, and the question about the folder between them.
    QCOMPARE(answerer.seen().size(), 3);
    QVERIFY(answerer.seen()[1].text.startsWith("The target folder is not empty"));
    // Three folders and not a mix of old and new: the second run removed what the first had left.
    QCOMPARE(QDir(target->path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 3);
}

void WidgetClusterViewerTest::stopped_run_sends_no_sentence_list()
{
    viewer->setEngineSetup([](ClusterFiles &engine) {
        ClusterFiles *raw = &engine;
        // Stops the engine from inside its own run, at the first sentence, so the stop comes at
        // the same place each time and does not depend on how fast the machine is.
        engine.set_stop_test_hook([raw](const char *where) {
            if (QLatin1String(where) == QLatin1String("before a sentence")) {
                raw->stop_running();
            }
        });
    });
    preview();
    // A list cut short must not be kept. The next run would take it for the whole corpus and
    // cluster too few sentences without a word.
    QVERIFY(!viewer->session().sentences());
    QVERIFY(!viewer->session().vocabulary());
    QCOMPARE(viewer->results->canvas->graphCount(), 0);
}

void WidgetClusterViewerTest::automatic_search_sets_the_k_box()
{
    // Replaces the folder that init() filled, which is deleted with its six sentences. preview()
    // reads the path when it is called, so this has to come first.
    source = std::make_unique<QTemporaryDir>();
    writeTwelveGroups(source->path());
    preview();
    QCOMPARE(viewer->results->canvas->centerLabels.size(), 12);
    QCOMPARE(viewer->results->canvas->centerLabels.last()->text(), QStringLiteral("12"));
    // The box shows the k found and takes any k up to one less than the 36 sentences.
    QCOMPARE(viewer->form->spinBoxK->value(), 12);
    QCOMPARE(viewer->form->spinBoxK->maximum(), 35);
    QVERIFY(!viewer->form->spinBoxK->isEnabled());
    QVERIFY(viewer->labelSearchProgress->text().startsWith(QStringLiteral("k = 12")));

    // The search's curve, its best k marked; a click on k = 5 previews five clusters.
    SearchCurvePlot *curve = viewer->results->searchCurve;
    QVERIFY(curve->isVisible());
    // The search tried each k from 2 to 35, which makes 34 points: 36 sentences, less k = 1 and k
    // = 36.
    QCOMPARE(curve->curveGraph->data()->size(), 36 - 2);
    QCOMPARE(curve->bestGraph->data()->size(), 1);
    QCOMPARE(curve->bestGraph->data()->begin()->key, 12.0);
    // The horizontal position picks the k; the height is just the middle of the axis area, so that
    // the click lands inside it.
    const QPoint at(static_cast<int>(curve->xAxis->coordToPixel(5)),
                    curve->axisRect()->rect().center().y());
    QCOMPARE(curve->k_at(at), 5);
    // The click does three things: it turns Auto Detect off, puts 5 into the k box and starts a
    // preview. The test therefore only waits here and presses nothing.
    QTest::mouseClick(curve, Qt::LeftButton, {}, at);
    QVERIFY(!viewer->form->checkBoxAutoClusterSize->isChecked());
    QCOMPARE(viewer->form->spinBoxK->value(), 5);
    waitForIdle();
    QCOMPARE(viewer->results->canvas->centerLabels.size(), 5);
    QVERIFY(curve->isVisible()); // kept for the next pick, the k shown ringed
    QCOMPARE(curve->shownGraph->data()->size(), 1);
    QCOMPARE(curve->shownGraph->data()->begin()->key, 5.0);
    viewer->form->checkBoxAutoClusterSize->click();
    QVERIFY(!viewer->form->spinBoxK->isEnabled());
    // The curve belongs to the words it was computed from. Once the frequency limit changes, its
    // values no longer describe the next run, so it must be hidden at once, before any new
    // preview.
    viewer->form->spinBoxMinF->setValue(2); // another vocabulary, another curve
    QVERIFY(!curve->isVisible());
}

void WidgetClusterViewerTest::search_over_the_budget_asks_for_a_bound()
{
    source = std::make_unique<QTemporaryDir>();
    writeTwelveGroups(source->path());
    // A budget of zero makes the question certain on any machine, however fast it is.
    viewer->setSearchBudget(std::chrono::seconds(0)); // every search is too long
    {
        // The search stops before its first k; the bound offered is taken.
        const PromptAnswerer answerer(*viewer, {}, {QStringLiteral("Search up to k = 2")});
        preview();
        QCOMPARE(answerer.seen().size(), 1);
        QVERIFY2(answerer.seen().first().text.startsWith(
                     "Trying every k up to 35 on 36 sentences would take about "),
                 qPrintable(answerer.seen().first().text));
        QCOMPARE(viewer->form->spinBoxMaxK->value(), 2);
        // The job looked at is the latest one, so this shows that the run after the question was
        // given the bound, not just that the box displays it.
        QCOMPARE(viewer->job->engine().settings().max_k, std::optional<int>(2));
        QCOMPARE(viewer->results->canvas->centerLabels.size(), 2);
        // With a Max k nothing is asked.
        preview();
        QCOMPARE(answerer.seen().size(), 1);
    }
    {
        // Cancel leaves the tab idle after the stopped run, no bound set.
        viewer->form->spinBoxMaxK->setValue(viewer->form->spinBoxMaxK->minimum());
        const PromptAnswerer answerer(*viewer, {}, {QStringLiteral("Cancel")});
        preview();
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(viewer->job->engine().settings().max_k, std::nullopt);
        QCOMPARE(viewer->form->spinBoxMaxK->value(), viewer->form->spinBoxMaxK->minimum());
        QVERIFY(viewer->pushButtonPreview->isEnabled());
    }
    // Every k, once chosen, is searched and not asked about again.
    const PromptAnswerer answerer(*viewer, {}, {QStringLiteral("Search Every k")});
    preview();
    QCOMPARE(viewer->results->canvas->centerLabels.size(), 12);
    preview();
    QCOMPARE(answerer.seen().size(), 1);
}

// A new Preview stopped before its end leaves the result shown before it:
// the plot and the table are not emptied for nothing.
void WidgetClusterViewerTest::a_stopped_preview_keeps_the_result_shown()
{
    const PromptAnswerer answerer(*viewer);
    viewer->form->checkBoxAutoClusterSize->click();
    preview();
    ClusterPlot *plot = viewer->results->canvas;
    QCOMPARE(plot->clusterGraphs.size(), 2);
    viewer->setEngineSetup([](ClusterFiles &engine) {
        // Stops at whichever point the hook is called first, so this run never gets as far as a
        // result.
        engine.set_stop_test_hook([&engine](const char *) { engine.stop_running(); });
    });
    // A different k from the one shown. If the stopped run had reached the plot there would be
    // three graphs, and if it had cleared the plot, none; two can only be the old result.
    viewer->form->spinBoxK->setValue(3);
    viewer->pushButtonPreview->click();
    waitForIdle();
    QCOMPARE(plot->clusterGraphs.size(), 2);
    QCOMPARE(viewer->results->clusterTable->rowCount(), 2);
}

void WidgetClusterViewerTest::stop_while_writing_says_what_is_left()
{
    // The writing waits before its third sentence file until Stop is pressed.
    viewer->setEngineSetup([](ClusterFiles &engine) {
        // The lambda is not mutable, yet it can count through the pointer. Copies of the hook
        // share the same number.
        auto files = std::make_shared<int>(0);
        engine.set_stop_test_hook([&engine, files](const char *where) {
            // On the third call two sentences are already written, hence "2 of 6" below. The wait
            // ends as soon as Stop makes running() false; the short sleep keeps the loop from
            // using a whole core.
            if (QByteArray(where) == "in the cluster folders" && ++*files == 3) {
                while (engine.running()) {
                    QThread::msleep(1);
                }
            }
        });
    });
    const PromptAnswerer answerer(*viewer, {QMessageBox::Yes});
    viewer->form->checkBoxAutoClusterSize->click();
    viewer->form->lineEditClusterSourcePath->setText(source->path());
    viewer->form->lineEditClusterTargetPath->setText(target->path());
    viewer->pushButtonStart->click();
    // Compares again and again while events run, since the text arrives from the job's thread.
    // Stop is pressed only when this text is there, which proves that the run is being held at the
    // known place.
    QTRY_COMPARE_WITH_TIMEOUT(viewer->labelSearchProgress->text(),
                              QStringLiteral("Writing the cluster folders: 2 of 6 sentences"),
                              60000);
    QCOMPARE(viewer->progressBarClusters->maximum(), 6);
    viewer->pushButtonStop->click();
    waitForIdle();
    QCOMPARE(viewer->labelSearchProgress->text(),
             QStringLiteral("Stopped while writing the cluster folders: 2 of 6 sentences are in "
                            "%1, without the report. Create Clusters writes them again.")
                 .arg(target->path()));
    // Nothing claims the folders were written.
    for (const auto &seen : answerer.seen()) {
        QVERIFY2(!seen.text.startsWith(QStringLiteral("Wrote ")), qPrintable(seen.text));
    }
    // The list of sentences is written after the folders, so a run stopped in the folders must not
    // leave one behind.
    QVERIFY(!QFileInfo::exists(target->filePath(QStringLiteral("sentences.csv"))));
}

void WidgetClusterViewerTest::stop_during_the_search_keeps_the_best_k()
{
    // The search waits at its first stop test until Stop is pressed; the
    // progress it has reached by then is made by hand.
    viewer->setEngineSetup([](ClusterFiles &engine) {
        engine.set_stop_test_hook([&engine](const char *where) {
            // The name is tested first, so calls from other points pass straight through. At the
            // search the loop holds until Stop is pressed.
            while (QByteArray(where) == "in the k search" && engine.running()) {
                QThread::msleep(1);
            }
        });
    });
    // A bound is set, so no question about the search time can come up. It is handed on as it
    // stands, although six sentences allow far fewer clusters.
    viewer->form->spinBoxMaxK->setValue(5000);
    viewer->form->lineEditClusterSourcePath->setText(source->path());
    viewer->pushButtonPreview->click();
    QTRY_VERIFY_WITH_TIMEOUT(viewer->labelSearchProgress->text().startsWith("k = 2 of "), 60000);
    QCOMPARE(viewer->job->engine().settings().max_k, std::optional<int>(5000));
    // Called by hand with k = 815 of 3592, best k = 12 and a score of 0.135. The small corpus
    // could not reach such numbers, and the message after Stop must repeat exactly these.
    viewer->show_search_progress(815, 3592, 12, 0.135);
    viewer->pushButtonStop->click();
    waitForIdle();
    QCOMPARE(viewer->labelSearchProgress->text(),
             QStringLiteral("Search stopped at k = 815: best k = 12 (0.135). Press Preview to "
                            "cluster with it."));
    // The best k so far is put in the box and Auto Detect goes off, so the next Preview clusters
    // with 12 instead of starting the search again.
    QVERIFY(!viewer->form->checkBoxAutoClusterSize->isChecked());
    QCOMPARE(viewer->form->spinBoxK->value(), 12);
    QCOMPARE(viewer->progressBarClusters->maximum(), 1);
}

void WidgetClusterViewerTest::settings_without_clusters_warn_once()
{
    // No word occurs a hundred times in six short sentences, so no features are left to cluster
    // by.
    viewer->form->spinBoxMinF->setValue(100);
    const PromptAnswerer answerer(*viewer);
    preview();
    QTRY_COMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().title, QStringLiteral("Warning"));
    QCOMPARE(answerer.seen().first().text, kNoClusters);
    QVERIFY(viewer->pushButtonPreview->isEnabled());
    QVERIFY(viewer->pushButtonStart->isEnabled());
    QVERIFY(!viewer->pushButtonStop->isEnabled());
    QCOMPARE(viewer->progressBarClusters->maximum(), 1);
    QCOMPARE(viewer->progressBarClusters->value(), 0);
    QCOMPARE(answerer.seen().size(), 1);
}

void WidgetClusterViewerTest::failed_run_names_the_problem()
{
    // Only files that are no UTF-8 text: nothing to cluster.
    const QTemporaryDir latin1;
    // The byte e9 is an accented e in Latin-1. In UTF-8 it opens a sequence of three bytes and
    // must be followed by two continuation bytes; here a space follows, so the text is not valid.
    writeFile(latin1.filePath(QStringLiteral("broken.txt")), QByteArray("caf\xe9 au lait."));
    viewer->form->lineEditClusterSourcePath->setText(latin1.path());
    const ReportRecorder recorder;
    const PromptAnswerer answerer(*viewer);
    // While the warning is open its loop runs the window's events, the end of
    // the thread among them: the tab stays busy, and the list of skipped
    // files waits, until the warning is read.
    bool busyWhileShown = false;
    // The callback runs while a box is open. It acts on the first one only and returns at once for
    // the list of skipped files, which is the second.
    answerer.while_warning([&] {
        if (answerer.seen().size() != 1) {
            return;
        }
        // Waits inside the open warning until the thread has ended, then runs the pending events.
        // If the viewer went idle on the end of the thread alone, it would do so right here.
        QTRY_VERIFY_WITH_TIMEOUT(viewer->job->thread()->isFinished(), 60000);
        QCoreApplication::processEvents();
        // Both must hold while the first box is still open: Preview stays disabled, and the second
        // box has not appeared. The result is kept in a variable and checked after the run.
        busyWhileShown = !viewer->pushButtonPreview->isEnabled() && answerer.seen().size() == 1;
    });
    viewer->pushButtonPreview->click();
    waitForIdle();
    QVERIFY(busyWhileShown);
    QTRY_COMPARE(answerer.seen().size(), 2);
    QVERIFY(answerer.seen().first().text.startsWith(
        QStringLiteral("The clustering ended with an error: None of the .txt files")));
    // The same error also goes to the report handler, once, besides the box that the user sees.
    QCOMPARE(recorder.reports().size(), 1);
    QVERIFY(viewer->pushButtonPreview->isEnabled());
    QVERIFY(!viewer->pushButtonStop->isEnabled());
    // ... and the files left out are named, after the run.
    QCOMPARE(answerer.seen()[1].text, QStringLiteral("1 source file was skipped: "));
    QVERIFY(answerer.seen()[1].informative.contains(QStringLiteral("broken.txt is not valid")));
}

void WidgetClusterViewerTest::skipped_files_do_not_stop_the_run()
{
    // The unreadable file lies next to the two good ones, unlike in the test above, where it is
    // alone. The run must go on with the rest and name the file afterwards.
    writeFile(source->filePath(QStringLiteral("broken.txt")), QByteArray("caf\xe9 au lait."));
    const PromptAnswerer answerer(*viewer);
    preview();
    QTRY_COMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().text, QStringLiteral("1 source file was skipped: "));
    QVERIFY(viewer->results->canvas->graphCount() > 0);
}

void WidgetClusterViewerTest::stop_right_after_start()
{
    viewer->form->lineEditClusterSourcePath->setText(source->path());
    viewer->pushButtonPreview->click();
    // No events run between the two clicks, so Stop may come before the thread has begun its work.
    // The request must not be lost, or the run would go to its end and fill the plot.
    viewer->pushButtonStop->click();
    waitForIdle();
    QCOMPARE(viewer->results->canvas->graphCount(), 0);
    QVERIFY(!viewer->session().sentences());
    QVERIFY(viewer->pushButtonStart->isEnabled());
    QVERIFY(!viewer->pushButtonStop->isEnabled());
}

void WidgetClusterViewerTest::reading_line_counts_the_documents()
{
    // The text pass waits before its second document until Stop is pressed.
    viewer->setEngineSetup([](ClusterFiles &engine) {
        auto documents = std::make_shared<int>(0);
        engine.set_stop_test_hook([&engine, documents](const char *where) {
            // The second call comes after one document is done, which gives "1 of 2" in the line
            // and a bar at 1 with a maximum of 2.
            if (QByteArray(where) == "before a document" && ++*documents == 2) {
                while (engine.running()) {
                    QThread::msleep(1);
                }
            }
        });
    });
    viewer->form->lineEditClusterSourcePath->setText(source->path());
    viewer->pushButtonPreview->click();
    QTRY_COMPARE_WITH_TIMEOUT(viewer->labelSearchProgress->text(),
                              QStringLiteral("Reading the documents: 1 of 2"), 60000);
    // The bar says it too.
    QTRY_COMPARE(viewer->progressBarClusters->maximum(), 2);
    QCOMPARE(viewer->progressBarClusters->value(), 1);
    viewer->pushButtonStop->click();
    waitForIdle();
    QCOMPARE(viewer->labelSearchProgress->text(),
             QStringLiteral("Stopped while reading the documents: 1 of 2 read."));

    // Stopped after the text pass: the line says so, and the bar is not left
    // looking busy or full.
    viewer->form->checkBoxAutoClusterSize->setChecked(false);
    viewer->setEngineSetup([](ClusterFiles &engine) {
        engine.set_stop_test_hook([&engine](const char *where) {
            if (QByteArray(where) == "after the count matrix") {
                while (engine.running()) {
                    QThread::msleep(1);
                }
            }
        });
    });
    viewer->pushButtonPreview->click();
    QTRY_VERIFY_WITH_TIMEOUT(
        viewer->labelSearchProgress->text().startsWith(QStringLiteral("Read 2 documents")), 60000);
    viewer->pushButtonStop->click();
    waitForIdle();
    QCOMPARE(viewer->labelSearchProgress->text(),
             QStringLiteral("Stopped while clustering the sentences of 2 documents."));
    // Maximum 1 and value 0 is the idle state from the start. A maximum of 0 would make Qt show a
    // moving busy bar, and a value of 1 would look finished.
    QCOMPARE(viewer->progressBarClusters->maximum(), 1);
    QCOMPARE(viewer->progressBarClusters->value(), 0);

    // Read to the end, the line gives way to the result's.
    viewer->setEngineSetup({});
    viewer->pushButtonPreview->click();
    waitForIdle();
    QVERIFY2(viewer->labelSearchProgress->text().startsWith(QStringLiteral("6 sentences, ")),
             qPrintable(viewer->labelSearchProgress->text()));
}

void WidgetClusterViewerTest::reading_line_counts_the_kept_sentences()
{
    // The second run reads the sentences the first one kept, and waits
    // before the second of them until Stop is pressed.
    preview();
    viewer->setEngineSetup([](ClusterFiles &engine) {
        // One count covers both named points, so the run is held at the second call whichever of
        // the two it reaches. One sentence has been read by then, hence "1 of 6".
        auto sentences = std::make_shared<int>(0);
        engine.set_stop_test_hook([&engine, sentences](const char *where) {
            const QByteArray at(where);
            if ((at == "reading the sentence files" || at == "in the vocabulary phase") &&
                ++*sentences == 2) {
                while (engine.running()) {
                    QThread::msleep(1);
                }
            }
        });
    });
    viewer->pushButtonPreview->click();
    QTRY_COMPARE_WITH_TIMEOUT(
        viewer->labelSearchProgress->text(),
        QStringLiteral("Reading the sentences kept from the last run: 1 of 6"), 60000);
    viewer->pushButtonStop->click();
    waitForIdle();
    QCOMPARE(viewer->labelSearchProgress->text(),
             QStringLiteral("Stopped while reading the kept sentences: 1 of 6 read."));
}

void WidgetClusterViewerTest::click_on_a_point_shows_its_sentence()
{
    // A drawn result made by hand: three sentences, two clusters, known places.
    const QTemporaryDir sentences;
    // Each text ends with a line break on purpose: the sentence must be shown exactly as its file
    // has it, not trimmed.
    const QStringList texts{"The cat sat.\n", "Stocks fell.\n", "The dog ran.\n"};
    QStringList paths;
    for (int i = 0; i < texts.size(); ++i) {
        paths << sentences.filePath(QStringLiteral("0_%1.txt").arg(i));
        writeFile(paths.back(), texts[i].toUtf8());
    }
    ClusterData result;
    // Sentences 0 and 2 are in the first cluster, sentence 1 is alone in the second.
    result.kmeans.labels = {0, 1, 0};
    result.data2D = numeric::DenseRows(3, 2);
    // The values fill the matrix row by row, one row per sentence: (-1, 0.5), (2, -1) and (-0.5,
    // 1). Row, label and path with the same index belong together.
    result.data2D << -1.0, 0.5, 2.0, -1.0, -0.5, 1.0;
    result.centers2D = numeric::DenseRows(2, 2);
    // The means of the points above: (-1 - 0.5) / 2 = -0.75 and (0.5 + 1) / 2 = 0.75 for the first
    // cluster, and the single point (2, -1) for the second.
    result.centers2D << -0.75, 0.75, 2.0, -1.0;
    viewer->results->show_result(ClusterResult{result, {}, {}, paths, {}, {}, {}});
    ClusterPlot *plot = viewer->results->canvas;
    // Converted only after the result is drawn, as drawing may set the axis ranges and an earlier
    // pixel would then point elsewhere. The place is that of sentence 1.
    const QPoint at(qRound(plot->xAxis->coordToPixel(2.0)),
                    qRound(plot->yAxis->coordToPixel(-1.0)));
    const QString path = paths[1];
    const QString content = texts[1];
    QList<SentenceBox::Content> shown;
    // Takes the place of the box that would open, so the test gets title and text as data and no
    // window has to be closed.
    viewer->setSentenceShower(
        [&shown](QWidget *, const SentenceBox::Content &box) { shown << box; });
    QTest::mouseClick(plot, Qt::LeftButton, {}, at);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.last().title, QStringLiteral("File: %1").arg(QFileInfo(path).fileName()));
    QCOMPARE(shown.last().text, content);
    QVERIFY(content.endsWith(QLatin1Char('\n')));

    // Editing the source line drops the caches, not the drawn points' sentences.
    viewer->form->lineEditClusterSourcePath->setText(source->filePath(QStringLiteral("other")));
    QVERIFY(!viewer->session().sentences());
    QTest::mouseClick(plot, Qt::LeftButton, {}, at);
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.last().text, content);

    // Far from every point (a corner of the panel): nothing.
    const QRect panel = plot->axisRect()->rect();
    // One pixel inside the corner, so the click still hits the plot area; only the distance to the
    // points keeps it from showing anything.
    QTest::mouseClick(plot, Qt::LeftButton, {}, panel.topLeft() + QPoint(1, 1));
    QCOMPARE(shown.size(), 2);

    // A sentence file removed since: reported, nothing shown.
    QVERIFY(QFile::remove(path));
    const ReportRecorder recorder;
    QTest::mouseClick(plot, Qt::LeftButton, {}, at);
    QCOMPARE(recorder.reports().size(), 1);
    QCOMPARE(shown.size(), 2);
}

void WidgetClusterViewerTest::plot_colours_and_toolbar()
{
    // The jet map over 0 .. k-1: dark blue, green in the middle, dark red.
    const QColor low = ClusterColours::of(0, 3);
    const QColor middle = ClusterColours::of(1, 3);
    const QColor high = ClusterColours::of(2, 3);
    QVERIFY(low.blue() >= 100 && low.red() < 50 && low.green() < 50);
    QVERIFY(middle.green() > 200);
    QVERIFY(high.red() >= 100 && high.blue() < 50 && high.green() < 50);
    // With a single cluster, 0 is both the first and the last number, so there is no range to
    // spread over; the colour at the low end is expected.
    QCOMPARE(ClusterColours::of(0, 1), low);

    QStringList tools;
    for (const QAction *action : viewer->results->toolbar->actions()) {
        // Qt keeps separators in the same list of actions, so they are left out before the names
        // are compared.
        if (!action->isSeparator()) {
            tools << action->text();
        }
    }
    QCOMPARE(tools, (QStringList{"Home", "Pan", "Zoom", "Save"}));

    viewer->form->checkBoxAutoClusterSize->click();
    preview();
    ClusterPlot *plot = viewer->results->canvas;
    // A copy of the range as first drawn, which Home must bring back after the shift below.
    const QCPRange home = plot->xAxis->range();
    viewer->results->toolbar->actionZoom->trigger();
    QCOMPARE(plot->selectionRectMode(), QCP::srmZoom);
    // Pan must also end Zoom: with the selection rectangle still on, dragging would draw a frame
    // instead of moving the plot.
    viewer->results->toolbar->actionPan->trigger();
    QCOMPARE(plot->selectionRectMode(), QCP::srmNone);
    QVERIFY(plot->interactions().testFlag(QCP::iRangeDrag));
    plot->xAxis->setRange(home.lower + 1, home.upper + 1);
    viewer->results->toolbar->actionHome->trigger();
    QCOMPARE(plot->xAxis->range().lower, home.lower);

    for (const QString &name : QStringList{"plot.png", "plot.svg", "plot.pdf"}) {
        const QString path = target->filePath(name);
        // Answers in place of the file dialog. The path is captured by value because the toolbar
        // keeps the chooser after this pass of the loop has ended.
        viewer->results->toolbar->setSaveChooser([path](QWidget *) { return path; });
        viewer->results->toolbar->actionSave->trigger();
        QVERIFY2(QFileInfo(path).size() > 0, qPrintable(name));
    }
    // Called directly and not through the action, so that the exception reaches the test instead
    // of passing through Qt's signal handling. An ending that names no picture format must be
    // refused.
    QVERIFY_EXCEPTION_THROWN(viewer->results->toolbar->save_to(target->filePath("plot.txt")),
                             std::runtime_error);
}

MORVANE_GUI_TEST_MAIN(WidgetClusterViewerTest)
#include "WidgetClusterViewer_test.moc"
