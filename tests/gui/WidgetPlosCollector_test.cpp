// SPDX-License-Identifier: GPL-3.0-or-later
#include "CollectionPace.h"
#include "CorpusManifest.h"
#include "GuiTestMain.h"
#include "PlosSearch.h"
#include "PlosTestService.h"
#include "PromptAnswerer.h"
#include "ReportRecorder.h"
#include "WidgetPlosCollector.h"
#include "WidgetPlosFields.h"
#include "WidgetPlosQuery.h"
#include "WidgetPlosQueryBox.h"
#include "WidgetPlosResultsTable.h"
#include "WidgetPlosTree.h"
#include "WidgetTableWidgetCopyContents.h"
#include "WithoutFileCapabilities.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>
#include <QtTest>

#include <condition_variable>
#include <mutex>

using testservice::PlosTestService;

namespace {

// The query the tests type into the viewer line; the test service matches it to all of its
// generated articles, so a tab made with 250 of them counts 250 hits.
const QString kGenerated = QStringLiteral("(title:\"Generated\")");
// The trailing space is part of the message: the tests compare the whole text of a box, so
// changing it here or in the widget alone makes them fail.
const QString kNoQuery = QStringLiteral("No query or PLOS ONE categories have been given. ");
// Besides being an expected text, this string tells the refusal test which boxes must be
// questions; every other box there must be a warning.
const QString kNotEmpty =
    QStringLiteral("The project folder is not empty. Do you want to continue? ");

// Holds a run at its page pause until released: the pause a run takes after
// a page, before it looks at its running flag again.
class PauseGate
{
public:
    // Called on the run's own thread through the sleeper set in holdRunsAtPagePause, while
    // isReached and release are called from the test's thread, so both flags are touched only
    // under the lock.
    void hold(std::chrono::milliseconds pause, std::chrono::milliseconds pagePause)
    {
        // Pauses of any other length return at once without sleeping, so only the pause after a
        // page can hold the run.
        if (pause != pagePause) {
            return;
        }
        std::unique_lock<std::mutex> guard(lock);
        reached = true;
        changed.notify_all();
        // The wait gives up the lock, which lets isReached and release in while the run is held.
        // The predicate covers a spurious wake-up and a release that came first. Since released is
        // never lowered again, later page pauses on the same gate pass straight through.
        changed.wait(guard, [this] { return released; });
    }
    bool isReached()
    {
        const std::lock_guard<std::mutex> guard(lock);
        return reached;
    }
    void release()
    {
        const std::lock_guard<std::mutex> guard(lock);
        released = true;
        changed.notify_all();
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    bool reached = false;
    bool released = false;
};

// Reads a column as whole numbers from top to bottom. Every cell of the column must hold an item,
// because item() gives null for an empty cell and the result is used unchecked.
QList<int> columnValues(const WidgetTableWidgetCopyContents *table, int column)
{
    QList<int> values;
    for (int row = 0; row < table->rowCount(); ++row) {
        values << table->item(row, column)->data(Qt::DisplayRole).toInt();
    }
    return values;
}

} // namespace

// Drives a whole WidgetPlosCollector against a local PlosTestService: the tests click its real
// buttons, answer its message boxes with PromptAnswerer, and then check widgets, requests and the
// files in a temporary corpus folder. Apart from the fields test, each one begins with makeTab,
// and cleanup takes everything down again.
class WidgetPlosCollectorTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name: initTestCase runs once, init and cleanup run around each
    // test and each data row, and a slot ending in _data supplies the rows for its namesake. Other
    // private slots are run as tests.
    void initTestCase();
    void init();
    void cleanup();
    void fields_panel_lists_keys_in_panel_order();
    void tab_starts_idle_with_its_controls();
    void limit_controls_and_folder_choice();
    void refused_actions_warn_in_order_data();
    void refused_actions_warn_in_order();
    void unreadable_corpus_folder_is_refused();
    void find_hits_counts_without_asking();
    void find_hits_failure_is_shown_not_reported();
    void find_hits_behind_a_silent_service_stops();
    void create_corpus_runs_to_the_end();
    void limit_measures_against_the_limit();
    void stop_during_a_run_find_hits_waits();
    void stopped_run_is_resumed_or_started_over();
    void failed_run_returns_to_idle();
    void closing_the_tab_stops_a_run();
    void query_and_categories_are_remembered();

private:
    // The helpers stand outside the slots section, otherwise Qt Test would run those without
    // parameters as tests of their own.
    void makeTab(int generated = 250);
    // Runs pause a second after each page, and wait at that pause for `gate`.
    void holdRunsAtPagePause(PauseGate &gate);
    void waitForIdle();
    // Waits until a count has ended.
    void waitForCount();

    std::unique_ptr<PlosTestService> service;
    std::unique_ptr<QTemporaryDir> corpus;
    std::unique_ptr<WidgetPlosCollector> tab;
    // Filled by makeTab and kept afterwards, so that a test can build further tabs against the
    // same running service.
    PlosConfig config;
};

void WidgetPlosCollectorTest::initTestCase()
{
    // A type sent through a queued signal between threads must be known to Qt's meta-type system;
    // the run's thread hands its rows to the window that way.
    qRegisterMetaType<StatusRow>();
}

void WidgetPlosCollectorTest::init()
{
    // Each test and each data row gets a new, empty folder, so no row meets files or a manifest
    // left by another.
    corpus = std::make_unique<QTemporaryDir>();
    QVERIFY(corpus->isValid());
}

void WidgetPlosCollectorTest::cleanup()
{
    // The tab goes first because a run or count it still has may be using the service and writing
    // to the folder. Resetting a pointer that is already empty does nothing, so tests that closed
    // the tab themselves, or never made one, end here as well.
    tab.reset();
    service.reset();
    corpus.reset();
}

// Starts a service with the given number of generated articles and shows a tab that uses it, with
// the temporary folder chosen. It returns once the categories have loaded, so their requests are
// not mistaken for those of the action under test.
void WidgetPlosCollectorTest::makeTab(int generated)
{
    service = std::make_unique<PlosTestService>(generated);
    service->start();
    config.search_url = QString::fromStdString(service->baseUrl());
    // One local server plays both parts, the search service and the journal site that the category
    // tree is read from.
    config.journal_url = config.search_url;
    // A recognisable value that the failure tests look for in messages, to show that the key does
    // not leak into them.
    config.api_key = QStringLiteral("secret-key-123");
    config.timeout = std::chrono::seconds(30);
    tab = std::make_unique<WidgetPlosCollector>(config);
    tab->setSleepTime(0);
    // Stands in for the folder dialog, which would block the test. The path is looked up at each
    // call, so the chooser relies on corpus being set whenever it is used.
    tab->setFolderChooser([this](QWidget *, const QString &, const QString &) {
        return std::optional<QString>(corpus->path());
    });
    tab->choose_project_folder();
    tab->resize(1200, 700);
    tab->show();
    // The categories arrive on their own.
    QTRY_VERIFY_WITH_TIMEOUT(!tab->plosTree->loading(), 30000);
}

void WidgetPlosCollectorTest::holdRunsAtPagePause(PauseGate &gate)
{
    // One second here and 1000 milliseconds in the sleeper below have to agree, because the gate
    // recognises the page pause by its length alone. With the sleep time of 0 that makeTab sets,
    // the run would not be held.
    tab->setSleepTime(1);
    // The setup is applied to the engine of a run started later, so this must be called before
    // Start is clicked. It stays on the tab and refers to the gate, which must therefore outlive
    // every run started with it.
    tab->setEngineSetup([&gate](PlosSearch &engine) {
        engine.service().setSleeper([&gate](std::chrono::milliseconds pause) {
            gate.hold(pause, std::chrono::milliseconds(1000));
        });
    });
}

void WidgetPlosCollectorTest::waitForIdle()
{
    // The job is checked first because there is none before the first run, and it is kept after a
    // run ends. A finished thread alone is not enough: Start is enabled again only when the window
    // has dealt with the end, and while it is disabled an earlier, finished job cannot pass for
    // the new one.
    QTRY_VERIFY_WITH_TIMEOUT(
        tab->job && tab->job->thread()->isFinished() && tab->pushButtonStart->isEnabled(), 120000);
}

void WidgetPlosCollectorTest::waitForCount()
{
    // A count leaves no job to look at, so the Find hits button, disabled while counting, is the
    // sign that it has ended.
    QTRY_VERIFY_WITH_TIMEOUT(tab->pushButtonSearch->isEnabled(), 60000);
}

void WidgetPlosCollectorTest::fields_panel_lists_keys_in_panel_order()
{
    WidgetPlosFields fields;
    QCOMPARE(fields.field_widgets.size(), 21);
    QCOMPARE(fields.get_required_fields(),
             (QStringList{"title", "abstract", "abstract_primary_display"}));
    // Fields are looked up by their label as Qt takes it, where a doubled ampersand displays as
    // one and a single ampersand would mark a shortcut key.
    QVERIFY(fields.field_widget(QStringLiteral("Materials && Methods")));
    QVERIFY(fields.field_widget(QStringLiteral("Figure && Table Captions")));
    for (const auto &field : fields.field_widgets) {
        field.box->setChecked(false);
    }
    QCOMPARE(fields.get_required_fields(), QStringList());
    fields.field_widget(QStringLiteral("PDF File"))->setChecked(true);
    QCOMPARE(fields.get_required_fields(), QStringList{"pdf"});
    // PDF File was ticked before Title, yet title comes out first: the keys follow the panel's
    // order, not the order of ticking.
    fields.field_widget(QStringLiteral("Title"))->setChecked(true);
    QCOMPARE(fields.get_required_fields(), (QStringList{"title", "pdf"}));
    for (const auto &field : fields.field_widgets) {
        field.box->setChecked(true);
    }
    // The 21 boxes give 22 keys, so one box stands for more than one key. A change to either
    // number must keep the other in step.
    QCOMPARE(fields.get_required_fields(), (QStringList{"title",
                                                        "author",
                                                        "abstract",
                                                        "abstract_primary_display",
                                                        "introduction",
                                                        "materials_and_methods",
                                                        "results_and_discussion",
                                                        "conclusions",
                                                        "supporting_information",
                                                        "publication_date",
                                                        "journal",
                                                        "article_type",
                                                        "subject",
                                                        "author_affiliate",
                                                        "figure_table_caption",
                                                        "competing_interest",
                                                        "financial_disclosure",
                                                        "reference",
                                                        "body",
                                                        "everything",
                                                        "auto",
                                                        "pdf"}));
    const QList<QLabel *> titles = fields.findChildren<QLabel *>();
    QCOMPARE(titles.size(), 4);
    for (const QLabel *title : titles) {
        QVERIFY(title->font().bold());
    }
}

void WidgetPlosCollectorTest::tab_starts_idle_with_its_controls()
{
    makeTab(0);
    // A second tab in which no folder has been chosen; the one from makeTab already shows the
    // temporary folder, so it cannot show the starting state.
    const WidgetPlosCollector fresh(config);
    QCOMPARE(fresh.lineEditProjectPath->text(), QDir::homePath());
    QVERIFY(fresh.lineEditProjectPath->isReadOnly());
    QCOMPARE(fresh.lineEditProjectPath->cursorPosition(), 0);
    QVERIFY(!fresh.checkBoxMaxHits->isChecked());
    QCOMPARE(fresh.spinBoxMaxHits->value(), 100);
    QCOMPARE(fresh.spinBoxMaxHits->maximum(), 99999);
    QVERIFY(!fresh.spinBoxMaxHits->isEnabled());
    QVERIFY(fresh.pushButtonStart->isEnabled());
    QVERIFY(!fresh.pushButtonStop->isEnabled());
    QCOMPARE(fresh.pushButtonSearch->text(), QStringLiteral("F&ind hits"));
    QCOMPARE(fresh.pushButtonStart->text(), QStringLiteral("&Create Corpus"));
    QCOMPARE(fresh.pushButtonStop->text(), QStringLiteral("&Stop"));
    // Tab goes left to right along the controls, then down through the panes.
    QList<QWidget *> chain{fresh.nextInFocusChain()};
    // Qt's focus chain is a ring, so the walk ends when it comes back to the tab. The limit of
    // 1000 stops it if the ring never leads back there.
    while (chain.back() != &fresh && chain.size() < 1000) {
        chain << chain.back()->nextInFocusChain();
    }
    QList<int> places;
    for (QWidget *widget : std::initializer_list<QWidget *>{
             fresh.lineEditProjectPath, fresh.pushButtonChooseProject, fresh.checkBoxMaxHits,
             fresh.spinBoxMaxHits, fresh.pushButtonSearch, fresh.pushButtonStart,
             fresh.pushButtonStop, fresh.plosQueryWindow->lineEditQueryViewer,
             fresh.plosFields->field_widgets.first().box, fresh.plosTree->tree,
             fresh.plosResultsTable->table}) {
        places << chain.indexOf(widget);
    }
    // A widget that is not in the chain gets the place -1. Sorted places with a first one of at
    // least 0 leave no room for a -1 anywhere, so this one check covers both presence and order.
    QVERIFY(std::is_sorted(places.begin(), places.end()) && places.first() >= 0);
    for (const QPushButton *button : {fresh.pushButtonChooseProject, fresh.pushButtonSearch,
                                      fresh.pushButtonStart, fresh.pushButtonStop}) {
        QVERIFY(!button->icon().isNull());
    }
    // The category tree was filled from the journal site while the tab was built.
    QTRY_COMPARE_WITH_TIMEOUT(fresh.plosTree->tree->topLevelItemCount(), 4, 30000);
    QCOMPARE(fresh.splitterLeftRight->widget(0), static_cast<QWidget *>(fresh.plosFields));
    QCOMPARE(fresh.plosFields->sizePolicy().horizontalStretch(), 0);
    QCOMPARE(fresh.plosTree->sizePolicy().horizontalStretch(), 1);
    QCOMPARE(fresh.plosResultsTable->sizePolicy().horizontalStretch(), 1);

    const WidgetPlosResultsTable *results = fresh.plosResultsTable;
    QCOMPARE(results->labelHitCount->text(), QStringLiteral("0/0"));
    QVERIFY(!results->progressBar->isTextVisible());
    QCOMPARE(results->progressBar->maximumHeight(), 15);
    QCOMPARE(results->table->columnCount(), 3);
    QCOMPARE(results->table->horizontalHeaderItem(1)->text(), QStringLiteral("File ID"));
    QVERIFY(results->table->horizontalHeader()->stretchLastSection());
    QCOMPARE(results->table->editTriggers(), QAbstractItemView::NoEditTriggers);
    bool credited = false;
    for (const QLabel *label : results->findChildren<QLabel *>()) {
        credited = credited || label->text() == QStringLiteral("Data Provided by PLOS");
    }
    QVERIFY(credited);
}

void WidgetPlosCollectorTest::limit_controls_and_folder_choice()
{
    makeTab(0);
    // The value is set before the box is ticked and unticked, to show that switching the limit on
    // and off enables the spin box without changing its number.
    tab->spinBoxMaxHits->setValue(0);
    tab->checkBoxMaxHits->click();
    QVERIFY(tab->spinBoxMaxHits->isEnabled());
    tab->checkBoxMaxHits->click();
    QVERIFY(!tab->spinBoxMaxHits->isEnabled());
    QCOMPARE(tab->spinBoxMaxHits->value(), 0);

    QStringList asked;
    QWidget *askedParent = nullptr;
    // Without a value it plays a cancelled dialog; the chooser reads it by reference, so giving it
    // a path later makes the second click a choice.
    std::optional<QString> answer;
    tab->setFolderChooser([&](QWidget *parent, const QString &title, const QString &start) {
        asked << title << start;
        askedParent = parent;
        return answer;
    });
    tab->pushButtonChooseProject->click();
    QCOMPARE(asked, (QStringList{"Choose Corpus Storage Folder", QDir::homePath()}));
    QCOMPARE(askedParent, static_cast<QWidget *>(tab.get()));
    QCOMPARE(tab->lineEditProjectPath->text(), corpus->path()); // cancelled: unchanged
    answer = QStringLiteral("/tmp");
    tab->pushButtonChooseProject->click();
    QCOMPARE(asked.last(), QDir::homePath()); // always opens at home
    QCOMPARE(tab->lineEditProjectPath->text(), QStringLiteral("/tmp"));
    QCOMPARE(tab->lineEditProjectPath->cursorPosition(), 0);
}

void WidgetPlosCollectorTest::refused_actions_warn_in_order_data()
{
    QTest::addColumn<bool>("create");        // Create Corpus, else Find hits
    QTest::addColumn<bool>("nonEmpty");      // the corpus folder holds a file
    QTest::addColumn<QString>("query");      // typed into the viewer line
    QTest::addColumn<bool>("noFields");      // every field unticked
    QTest::addColumn<QList<int>>("answers"); // to the boxes, in order
    QTest::addColumn<QStringList>("messages");

    const QString noFieldsFind = QStringLiteral("No fields have been selected for collection. ");
    const QString noFieldsCreate =
        QStringLiteral("No research paper sections have been selected for collection. ");
    const QList<int> none;
    // The folder holds a file here, yet no folder question is expected: Find hits writes nothing
    // and does not ask about it.
    QTest::newRow("find, no fields")
        << false << true << kGenerated << true << none << QStringList{noFieldsFind};
    QTest::newRow("find, blank query")
        << false << false << "  " << false << none << QStringList{kNoQuery};
    // Answering Yes goes on to the next check, which refuses for lack of fields, so the boxes must
    // come in this order.
    QTest::newRow("create, no fields, folder question first")
        << true << true << kGenerated << true << QList<int>{QMessageBox::Yes}
        << QStringList{kNotEmpty, noFieldsCreate};
    // Every field is unticked as well, but No ends the action at the folder question and the later
    // warning must not appear.
    QTest::newRow("create, answered No")
        << true << true << "" << true << QList<int>{QMessageBox::No} << QStringList{kNotEmpty};
    // Spaces and tabs alone count as no query, just as in the Find hits case above.
    QTest::newRow("create, blank query")
        << true << false << " \t " << false << none << QStringList{kNoQuery};
}

void WidgetPlosCollectorTest::refused_actions_warn_in_order()
{
    QFETCH(bool, create);
    QFETCH(bool, nonEmpty);
    QFETCH(QString, query);
    QFETCH(bool, noFields);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, messages);

    makeTab(3);
    if (nonEmpty) {
        // A name starting with a dot is hidden on Unix, where a plain directory listing leaves it
        // out; the folder must still count as not empty.
        QFile file(corpus->filePath(QStringLiteral(".hidden")));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    tab->plosQueryWindow->lineEditQueryViewer->setText(query);
    if (noFields) {
        for (const auto &field : tab->plosFields->field_widgets) {
            field.box->setChecked(false);
        }
    }
    // Loading the categories has already sent requests. Clearing them lets the check at the end
    // show that a refused action sends nothing.
    service->clearRequests();
    QList<QMessageBox::StandardButton> script;
    for (const int answer : answers) {
        script << static_cast<QMessageBox::StandardButton>(answer);
    }
    // The answerer has to exist before the click, because a modal box does not let click() return
    // until it has been answered. The list of seen boxes is complete once the click is over.
    const PromptAnswerer answerer(*tab, script);
    (create ? tab->pushButtonStart : tab->pushButtonSearch)->click();

    QStringList shown;
    for (const auto &box : answerer.seen()) {
        // Questions are asked as questions, refusals shown as warnings.
        const bool question = box.text == kNotEmpty;
        QCOMPARE(box.title, question ? QStringLiteral("Question") : QStringLiteral("Warning"));
        QCOMPARE(box.icon, question ? QMessageBox::Question : QMessageBox::Warning);
        shown << box.text;
    }
    QCOMPARE(shown, messages);
    QVERIFY(service->requests().empty());
    // No job at all shows that the refusal came before a run was built, not that a run was started
    // and then ended.
    QVERIFY(!tab->job);
    QVERIFY(tab->pushButtonStart->isEnabled());
}

// A folder that cannot be listed would pass for an empty one.
void WidgetPlosCollectorTest::unreadable_corpus_folder_is_refused()
{
    makeTab(3);
    tab->plosQueryWindow->lineEditQueryViewer->setText(kGenerated);
    // Write and execute stay, so files could still be created inside; only listing the folder is
    // denied.
    QVERIFY(QFile::setPermissions(corpus->path(), QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    service->clearRequests();
    {
        // Permission bits do not bind a process with root's rights, so the click is made within
        // this guard's scope, where the denial takes effect for whoever runs the tests.
        const WithoutFileCapabilities asAnyUser;
        const PromptAnswerer answerer(*tab);
        tab->pushButtonStart->click();
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().text,
                 QStringLiteral("The corpus folder cannot be read; choose another one. "));
    }
    // Read permission has to come back before cleanup, since removing the temporary folder means
    // listing it.
    QVERIFY(QFile::setPermissions(corpus->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner));
    QVERIFY(service->requests().empty());
    QVERIFY(!tab->job);
}

void WidgetPlosCollectorTest::find_hits_counts_without_asking()
{
    makeTab(250);
    QFile file(corpus->filePath(QStringLiteral("kept.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // An old row is planted so that the row count of 0 further down shows that counting clears the
    // table.
    tab->plosResultsTable->table->addDictTuples({{7, QStringLiteral("old"), QStringLiteral("x")}});
    tab->plosQueryWindow->lineEditQueryViewer->setText(kGenerated);
    const PromptAnswerer answerer(*tab);
    // No events are handled between this click and the next checks, so they see the state that the
    // click itself sets, before any answer can reach the window.
    tab->pushButtonSearch->click();
    // Counting: the window goes on, says so, and offers Stop.
    QCOMPARE(tab->plosResultsTable->labelHitCount->text(), QStringLiteral("0/…"));
    QVERIFY(!tab->pushButtonSearch->isEnabled() && !tab->pushButtonStart->isEnabled());
    QVERIFY(tab->pushButtonStop->isEnabled());
    waitForCount();
    QVERIFY(answerer.seen().isEmpty());
    QCOMPARE(tab->plosResultsTable->labelHitCount->text(), QStringLiteral("0/250"));
    QVERIFY(tab->pushButtonStart->isEnabled() && !tab->pushButtonStop->isEnabled());
    QCOMPARE(tab->plosResultsTable->progressBar->value(), 0);
    QCOMPARE(tab->plosResultsTable->table->rowCount(), 0);
    // Categories without a query go ahead too.
    tab->plosQueryWindow->lineEditQueryViewer->clear();
    tab->plosTree->tree->topLevelItem(1)->setCheckState(0, Qt::Checked);
    tab->pushButtonSearch->click();
    waitForCount();
    QVERIFY(answerer.seen().isEmpty());
    QVERIFY(tab->plosResultsTable->labelHitCount->text().startsWith(QStringLiteral("0/")));
}

void WidgetPlosCollectorTest::find_hits_failure_is_shown_not_reported()
{
    makeTab(5);
    tab->plosQueryWindow->lineEditQueryViewer->setText(kGenerated);
    // Leftover numbers from an earlier search; the check for 0/0 at the end shows that a failure
    // wipes them and does not leave a stale count.
    tab->plosResultsTable->labelHitCount->setText(QStringLiteral("3/9"));
    service->failSearch(testservice::SearchFailure::NotJson);
    const ReportRecorder recorder;
    const PromptAnswerer answerer(*tab);
    tab->pushButtonSearch->click();
    waitForCount();
    // The service's fault is shown, not reported as one of the program's.
    QCOMPARE(recorder.reports().size(), 0);
    QCOMPARE(answerer.seen().size(), 1);
    QVERIFY(answerer.seen().first().text.startsWith(
        QStringLiteral("The number of hits could not be found: ")));
    QVERIFY(!answerer.seen().first().text.contains(config.api_key));
    QCOMPARE(tab->plosResultsTable->labelHitCount->text(), QStringLiteral("0/0"));
}

// Behind a service that never answers, Stop gives the count up at once and
// says nothing more; a tab closed during a count does not wait for it.
void WidgetPlosCollectorTest::find_hits_behind_a_silent_service_stops()
{
    makeTab(5);
    tab->plosQueryWindow->lineEditQueryViewer->setText(kGenerated);
    service->failSearch(testservice::SearchFailure::Stall);
    {
        const PromptAnswerer answerer(*tab);
        tab->pushButtonSearch->click();
        // Stop is clicked only once the service has received the search, so it interrupts a
        // request that is really waiting for its answer.
        QTRY_VERIFY_WITH_TIMEOUT(!service->searchRequests().empty(), 30000);
        tab->pushButtonStop->click();
        waitForCount();
        QVERIFY(answerer.seen().isEmpty());
        QCOMPARE(tab->plosResultsTable->labelHitCount->text(), QStringLiteral("0/0"));
        // A Qt progress bar with a maximum of 0 shows itself as busy; 100 means that it is back on
        // its percentage scale.
        QCOMPARE(tab->plosResultsTable->progressBar->maximum(), 100);
    }
    tab->pushButtonSearch->click();
    QVERIFY(!tab->pushButtonSearch->isEnabled());
    tab.reset();
    // The stalled request is let go only after the tab is gone, so no answer can have helped the
    // tab to close.
    service->release();
}

void WidgetPlosCollectorTest::create_corpus_runs_to_the_end()
{
    makeTab(250);
    tab->plosQueryWindow->lineEditQueryViewer->setText(kGenerated);
    // The spy is set up before the click, so it catches every change of the bar from the start of
    // the run.
    QSignalSpy progress(tab->plosResultsTable->progressBar, &QProgressBar::valueChanged);
    // A clock a second further on at every look; each look notes the progress text.
    QStringList shownTexts;
    // The counter is shared, so copies of the clock function go on from the same time and do not
    // each start again at 1.
    auto ticks = std::make_shared<int>(0);
    tab->setClock([this, ticks, &shownTexts] {
        // The text is noted before the time moves on, so each entry is what the line showed just
        // before that look. Reading a label is allowed only on the window's thread, so the clock
        // must be called there.
        shownTexts << tab->plosResultsTable->labelHitCount->text();
        return CollectionPace::Clock::time_point(std::chrono::seconds(++*ticks));
    });
    QStringList opened;
    tab->setFolderOpener([&opened](const QString &folder) { opened << folder; });
    QVERIFY(!tab->pushButtonOpenFolder->isEnabled());
    const PromptAnswerer answerer(*tab);
    tab->pushButtonStart->click();
    QVERIFY(!tab->pushButtonOpenFolder->isEnabled());
    QVERIFY(!tab->pushButtonStart->isEnabled());
    QVERIFY(tab->pushButtonStop->isEnabled());
    // Start loses the focus when it is disabled, and Stop should take it over. If the window is
    // not active, as can happen without a window manager, no widget has the focus, and that is
    // accepted.
    QVERIFY(tab->pushButtonStop->hasFocus() || !QApplication::focusWidget());
    waitForIdle();

    QCOMPARE(tab->plosResultsTable->labelHitCount->text(), QStringLiteral("250/250"));
    QCOMPARE(tab->plosResultsTable->progressBar->value(), 100);
    QList<int> values;
    for (const auto &change : progress) {
        values << change.first().toInt();
    }
    // done / total * 100, truncated: 2 of 250 is still 0, 249 of 250 is 99.
    QList<int> steps;
    // One percent is 2.5 articles, so no percent is skipped: the bar goes from 1 to 100, each
    // value once. The value 0 is left out because the bar already stands there, and Qt signals
    // only real changes.
    for (int done = 1; done <= 250; ++done) {
        const int percent = static_cast<int>(done / 250.0 * 100);
        if (percent != (steps.isEmpty() ? 0 : steps.last())) {
            steps << percent;
        }
    }
    QCOMPARE(values, steps);
    QList<int> expected;
    for (int i = 1; i <= 250; ++i) {
        expected << i;
    }
    // The first column numbers the rows from 1 without gaps or repeats, across all three pages of
    // 100, 100 and 50 articles.
    QCOMPARE(columnValues(tab->plosResultsTable->table, 0), expected);
    QCOMPARE(tab->plosResultsTable->table->item(0, 1)->text(),
             QStringLiteral("_10_1371_journal_pone_1000001"));
    QCOMPARE(tab->plosResultsTable->table->item(0, 2)->text(), QStringLiteral("created"));
    QCOMPARE(QDir(corpus->filePath(QStringLiteral("title"))).entryList(QDir::Files).size(), 250);
    // The closing box can appear after Start has been enabled again, so its arrival is waited for
    // instead of being checked once.
    QTRY_COMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().title, QStringLiteral("Information"));
    QCOMPARE(answerer.seen().first().text, QStringLiteral("Finished collection. "));
    QVERIFY(!tab->pushButtonStop->isEnabled());
    // A minute in, the line adds the pace; the last count stands alone.
    QVERIFY(!shownTexts[30].contains(QStringLiteral("a minute")));
    // With one second a look, entry 100 lies past the first minute while entry 30 does not. The
    // 152 articles left at about 59 a minute need some 154 seconds, which is 2 min 34 s.
    QCOMPARE(shownTexts[100], QStringLiteral("98/250 \u00b7 59 articles a minute \u00b7 about "
                                             "2 min 34 s left"));
    tab->pushButtonOpenFolder->click();
    QCOMPARE(opened, QStringList{corpus->path()});
}

void WidgetPlosCollectorTest::limit_measures_against_the_limit()
{
    makeTab(250);
    tab->plosQueryWindow->lineEditQueryViewer->setText(kGenerated);
    tab->checkBoxMaxHits->click();
    tab->spinBoxMaxHits->setValue(100);
    const PromptAnswerer answerer(*tab);
    tab->pushButtonStart->click();
    waitForIdle();
    // The line keeps the full number of hits while the bar goes by the limit: 100 of 250 would be
    // 40 percent, but 100 of 100 fills the bar.
    QCOMPARE(tab->plosResultsTable->labelHitCount->text(), QStringLiteral("100/250"));
    // Done: the bar is full when the run reached its limit.
    QCOMPARE(tab->plosResultsTable->progressBar->value(), 100);
    QCOMPARE(tab->plosResultsTable->table->rowCount(), 100);
}

void WidgetPlosCollectorTest::stop_during_a_run_find_hits_waits()
{
    makeTab(250);
    PauseGate gate;
    holdRunsAtPagePause(gate);
    tab->plosQueryWindow->lineEditQueryViewer->setText(kGenerated);
    const PromptAnswerer answerer(*tab);
    tab->pushButtonStart->click();
    QTRY_VERIFY_WITH_TIMEOUT(gate.isReached(), 60000);
    // The run rests after its first page: Find hits cannot wipe the rows
    // and the bar of the run, then Stop ends the run before its next page.
    QVERIFY(!tab->pushButtonSearch->isEnabled());
    // The first page's rows reach the window after the pause begins.
    QTRY_COMPARE(tab->plosResultsTable->table->rowCount(), 100);
    // Qt ignores click() on a disabled button. Events are then handled once, so that anything the
    // click had set off would show in the line and the table.
    tab->pushButtonSearch->click();
    QCoreApplication::processEvents();
    QVERIFY2(tab->plosResultsTable->labelHitCount->text().startsWith(QStringLiteral("100/250")),
             qPrintable(tab->plosResultsTable->labelHitCount->text()));
    QCOMPARE(tab->plosResultsTable->table->rowCount(), 100);
    // Stop comes before the release, so the run finds its flag already lowered when it leaves the
    // pause. The other way round it could fetch the second page and end with more than 100
    // articles.
    tab->pushButtonStop->click();
    gate.release();
    waitForIdle();
    QTRY_COMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().text, QStringLiteral("Stopped after 100 of 250 articles. "));
    QCOMPARE(answerer.seen().first().informative,
             QStringLiteral("100 articles, 0 pieces missing."));
    QCOMPARE(QDir(corpus->filePath(QStringLiteral("title"))).entryList(QDir::Files).size(), 100);
    QVERIFY(tab->pushButtonStart->isEnabled());
    QVERIFY(!tab->pushButtonStop->isEnabled());
}

void WidgetPlosCollectorTest::stopped_run_is_resumed_or_started_over()
{
    makeTab(250);
    tab->plosQueryWindow->lineEditQueryViewer->setText(kGenerated);
    const auto stopAfterFirstPage = [this] {
        // The gate lives only as long as this call, which is why the call waits for the run to end
        // before returning. Each later call sets up a new gate before it clicks Start.
        PauseGate gate;
        holdRunsAtPagePause(gate);
        tab->pushButtonStart->click();
        QTRY_VERIFY_WITH_TIMEOUT(gate.isReached(), 60000);
        // The run goes by what it was started with: its inputs are locked.
        QVERIFY(!tab->plosFields->isEnabled() && !tab->plosTree->isEnabled() &&
                !tab->plosQueryWindow->isEnabled());
        tab->pushButtonStop->click();
        gate.release();
        waitForIdle();
        QVERIFY(tab->plosFields->isEnabled() && tab->plosTree->isEnabled());
    };
    {
        const PromptAnswerer answerer(*tab);
        stopAfterFirstPage();
    }
    const QString question = QStringLiteral("This folder holds an unfinished collection of the "
                                            "same query (100 of 250 articles). Resume it? ");
    {
        // Cancel starts nothing.
        const PromptAnswerer answerer(*tab, {}, {QStringLiteral("Cancel")});
        // The question is asked and answered within the click, so the checks can follow without
        // waiting.
        tab->pushButtonStart->click();
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().text, question);
        QVERIFY(tab->pushButtonStart->isEnabled());
        QCOMPARE(tab->plosResultsTable->table->rowCount(), 100);
    }
    {
        // Another query or other fields make another collection: the question
        // says the earlier record is kept, and offers that collection's query
        // back (fields and all), starting nothing.
        QCheckBox *author = tab->plosFields->field_widget(QStringLiteral("Author"));
        // Author was not ticked when the first collection was made, so finding it unticked at the
        // end shows that loading the query also brings back that collection's fields.
        author->setChecked(true);
        tab->plosQueryWindow->lineEditQueryViewer->setText(QStringLiteral("(title:\"Other\")"));
        const PromptAnswerer answerer(*tab, {}, {QStringLiteral("&Load Its Query")});
        tab->pushButtonStart->click();
        QCOMPARE(answerer.seen().size(), 1);
        const QString text = answerer.seen().first().text;
        // Only the start of the text is compared, because the time that follows differs from run
        // to run; the name of the kept record is cut short in the next check too.
        QVERIFY2(text.startsWith(QStringLiteral("This folder holds the collection of the query "
                                                "(title:\"Generated\") (100 articles, started ")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Starting over keeps its record as collection-")));
        QCOMPARE(answerer.seen().first().title, QStringLiteral("Question"));
        QCOMPARE(tab->plosQueryWindow->lineEditQueryViewer->text(), kGenerated);
        QVERIFY(!author->isChecked());
        QVERIFY(tab->pushButtonStart->isEnabled());
        QCOMPARE(tab->plosResultsTable->table->rowCount(), 100);
    }
    {
        // Start Over collects from the first article again.
        const PromptAnswerer answerer(*tab, {}, {QStringLiteral("&Start Over")});
        // The answerer chooses Start Over when the question comes up during this click, and it is
        // still there for the box that reports the stop.
        stopAfterFirstPage();
        QCOMPARE(answerer.seen().first().text, question);
        // Had the run been resumed, this row would read "already collected", as the resumed run
        // below shows.
        QCOMPARE(tab->plosResultsTable->table->item(0, 2)->text(), QStringLiteral("created"));
        QCOMPARE(tab->plosResultsTable->table->rowCount(), 100);
    }
    // The old setup still refers to a gate that went away with the last stopAfterFirstPage call,
    // so it must be cleared before another run starts. The final run also has to go through all
    // its pages without being held.
    tab->setEngineSetup({});
    tab->setSleepTime(0);
    const PromptAnswerer answerer(*tab, {}, {QStringLiteral("&Resume")});
    tab->pushButtonStart->click();
    waitForIdle();
    QCOMPARE(answerer.seen().first().text, question);
    const WidgetTableWidgetCopyContents *table = tab->plosResultsTable->table;
    QCOMPARE(table->rowCount(), 250);
    // Rows count from 0, so row 99 is the hundredth article, the last one of the stopped run, and
    // row 100 is the first one newly fetched.
    QCOMPARE(table->item(99, 2)->text(), QStringLiteral("already collected"));
    QCOMPARE(table->item(100, 2)->text(), QStringLiteral("created"));
    QCOMPARE(table->item(100, 1)->text(), QStringLiteral("_10_1371_journal_pone_1000101"));
    QTRY_COMPARE(answerer.seen().size(), 2);
    QCOMPARE(answerer.seen().last().text, QStringLiteral("Finished collection. "));
    QCOMPARE(QDir(corpus->filePath(QStringLiteral("title"))).entryList(QDir::Files).size(), 250);
    // One entry for each article: the 100 that were skipped on resuming are neither lost nor
    // entered twice.
    QCOMPARE(CorpusManifest::read(corpus->path()).size(), size_t(250));
}

void WidgetPlosCollectorTest::failed_run_returns_to_idle()
{
    makeTab(250);
    tab->plosQueryWindow->lineEditQueryViewer->setText(kGenerated);
    // The count and the first page arrive; the second page is not JSON.
    service->failSearch(testservice::SearchFailure::NotJson, 2);
    const ReportRecorder recorder;
    const PromptAnswerer answerer(*tab);
    tab->pushButtonStart->click();
    waitForIdle();
    QTRY_COMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().title, QStringLiteral("Warning"));
    QVERIFY(answerer.seen().first().text.startsWith(
        QStringLiteral("The collection ended with an error: ")));
    QVERIFY(!answerer.seen().first().text.contains(config.api_key));
    // A failed run is shown and also reported, unlike a failed count, which is only shown.
    QCOMPARE(recorder.reports().size(), 1);
    // What arrived before the failure is kept, both the rows in the table and the files on disk.
    QCOMPARE(tab->plosResultsTable->table->rowCount(), 100);
    QCOMPARE(QDir(corpus->filePath(QStringLiteral("title"))).entryList(QDir::Files).size(), 100);
    QVERIFY(!tab->pushButtonStop->isEnabled());
}

void WidgetPlosCollectorTest::closing_the_tab_stops_a_run()
{
    makeTab(250);
    PauseGate gate;
    holdRunsAtPagePause(gate);
    tab->plosQueryWindow->lineEditQueryViewer->setText(kGenerated);
    tab->pushButtonStart->click();
    QTRY_VERIFY_WITH_TIMEOUT(gate.isReached(), 60000);
    QThread *thread = tab->job->thread();
    QVERIFY(thread->isRunning());
    // The gate has to open first: the tab waits for its run when it is destroyed, and a run still
    // held here would never end.
    gate.release();
    tab.reset(); // asks the run to stop and waits for it
    QCOMPARE(QDir(corpus->filePath(QStringLiteral("title"))).entryList(QDir::Files).size(), 100);
}

// The query and the ticked categories come back at the next start, the
// categories' levels opened as needed; one the service no longer has is
// named, not ticked.
void WidgetPlosCollectorTest::query_and_categories_are_remembered()
{
    makeTab(10);
    tab->plosQueryWindow->lineEditQueryViewer->setText(kGenerated);
    // Without a value the answer has not come yet; an empty list would mean that every path was
    // found. A plain list could not tell the two apart.
    std::optional<QStringList> missing;
    tab->plosTree->tick_paths({"/Earth sciences/Geology", "/Medicine", "/No such"},
                              [&missing](const QStringList &paths) { missing = paths; });
    QTRY_VERIFY_WITH_TIMEOUT(missing.has_value(), 30000);
    QCOMPARE(*missing, QStringList{"/No such"});
    const QStringList ticked = tab->plosTree->get_active_children().first;
    QCOMPARE(ticked, (QStringList{"/Earth sciences/Geology", "/Medicine"}));
    const QString file = corpus->filePath(QStringLiteral("settings.ini"));
    {
        // QSettings writes its file at the latest when it is destroyed, so the block ends before
        // another tab reads the same file.
        QSettings settings(file, QSettings::IniFormat);
        tab->save_settings(settings);
    }
    WidgetPlosCollector next(config);
    // Restoring comes right after construction, before the categories have arrived, as it would
    // when the program starts.
    next.restore_settings(QSettings(file, QSettings::IniFormat));
    QCOMPARE(next.plosQueryWindow->lineEditQueryViewer->text(), kGenerated);
    // The ticks wait for the categories to arrive.
    QTRY_COMPARE_WITH_TIMEOUT(next.plosTree->get_active_children().first, ticked, 30000);
    QVERIFY(!next.plosTree->loading());
    // Ticking a collection's paths replaces the ticks there were.
    next.plosTree->tick_paths({"/Medicine"});
    // This is checked without waiting, since the top-level categories are already loaded by now.
    // Geology must be gone from the list.
    QCOMPARE(next.plosTree->get_active_children().first, QStringList{"/Medicine"});

    // The rows come back as they were: typing goes on from them, not from
    // an empty row that would replace the query.
    WidgetPlosQuery *query = tab->plosQueryWindow;
    query->add_query_box();
    // Each change to a row composes the viewer line anew from all rows, which is how the earlier
    // typed query gives way to the composed one.
    query->rows()[0]->lineEditQuery->setText(QStringLiteral("coral"));
    query->rows()[1]->comboBoxLogic->setCurrentText(QStringLiteral("NOT"));
    // The field is chosen by the key stored with the entry, so the test does not depend on its
    // visible name or position.
    query->rows()[1]->comboBoxField->setCurrentIndex(
        query->rows()[1]->comboBoxField->findData(QStringLiteral("title")));
    query->rows()[1]->lineEditQuery->setText(QStringLiteral("review"));
    const QString composed = QStringLiteral("(everything:\"coral\") NOT (title:\"review\")");
    QCOMPARE(query->lineEditQueryViewer->text(), composed);
    {
        QSettings settings(file, QSettings::IniFormat);
        tab->save_settings(settings);
    }
    WidgetPlosCollector third(config);
    third.restore_settings(QSettings(file, QSettings::IniFormat));
    QCOMPARE(third.plosQueryWindow->rows().size(), 2);
    QCOMPARE(third.plosQueryWindow->lineEditQueryViewer->text(), composed);
    // Real key presses are used because they take the path of a user's typing. The s lands after
    // "review", and the whole line must be composed from both restored rows.
    QTest::keyClicks(third.plosQueryWindow->rows()[1]->lineEditQuery, QStringLiteral("s"));
    QCOMPARE(third.plosQueryWindow->lineEditQueryViewer->text(),
             QStringLiteral("(everything:\"coral\") NOT (title:\"reviews\")"));
    // A query that comes whole (a collection's, loaded) leaves no rows of
    // another, and keeps its line.
    third.plosQueryWindow->clear_rows();
    // Qt deletes widgets passed to deleteLater only when such an event is handled, so these are
    // sent now. The checks that follow then also show that the removed rows leave the line alone
    // as they go, and that one empty row remains.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(third.plosQueryWindow->lineEditQueryViewer->text(),
             QStringLiteral("(everything:\"coral\") NOT (title:\"reviews\")"));
    QCOMPARE(third.plosQueryWindow->rows().size(), 1);
    QCOMPARE(third.plosQueryWindow->rows()[0]->lineEditQuery->text(), QString());
}

// Qt's generated code for a Q_OBJECT class declared in a .cpp file has to be included in that same
// file, after the class, or the program does not link.
MORVANE_GUI_TEST_MAIN(WidgetPlosCollectorTest)
#include "WidgetPlosCollector_test.moc"
