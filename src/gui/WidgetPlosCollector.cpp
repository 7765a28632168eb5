// SPDX-License-Identifier: GPL-3.0-or-later
#include "WidgetPlosCollector.h"

#include "BackgroundCall.h"
#include "BoldLabel.h"
#include "BusyCursor.h"
#include "CollectorChoices.h"
#include "CorpusManifest.h"
#include "DesktopOpener.h"
#include "EngineRun.h"
#include "ExceptionHandler.h"
#include "FileIOGUI.h"
#include "NumberText.h"
#include "PlosSearch.h"
#include "PosixFile.h"
#include "WidgetPlosFields.h"
#include "WidgetPlosQuery.h"
#include "WidgetPlosResultsTable.h"
#include "WidgetPlosTree.h"
#include "WidgetTableWidgetCopyContents.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QThread>
#include <QVBoxLayout>

#include <limits>

namespace {

// Lets the user pick paper fields, a query, subject categories and a folder, and then either count
// the matching articles or collect them into that folder. Both jobs work from settings read off
// the widgets beforehand and run away from the window's thread; each disables the button that
// starts the other, so one is under way at a time. A collection reports through the engine's
// signals, which fill the status table, label and bar, while its summary or failure is stored and
// told once the thread has finished. The folder check has to come before the run's settings are
// built, because it decides whether an earlier collection is resumed.
PlosSearch::Settings runSettings(const QStringList &fields, const QString &query,
                                 const QStringList &paths, const QString &folder,
                                 std::optional<int> limit, double pause, const PlosConfig &config)
{
    PlosSearch::Settings made;
    made.req_fields = fields;
    made.custom_query = query;
    made.subjects = paths;
    made.base_name = folder;
    made.sleep_time = pause;
    // An empty limit means no bound: counting always passes none, and a collection does so when
    // the Max hits box is unchecked.
    made.max_hits = limit;
    made.config = config;
    return made;
}

constexpr int kMaxHitsLimit = 99999;
constexpr int kMaxHitsDefault = 100;

// Shared by the count and the collection, which refuse the same empty input.
QString noQueryMessage()
{
    return QStringLiteral("No query or PLOS ONE categories have been given. ");
}

} // namespace

WidgetPlosCollector::WidgetPlosCollector(const PlosConfig &plosConfig, QWidget *parent)
    : QWidget(parent)
    , config(plosConfig)
    , chooseFolder([](QWidget *owner, const QString &title, const QString &folder) {
        return FileIOGUI().getDirectoryName(owner, title, folder);
    })
    , openFolder([this](const QString &folder) {
        // The prompter is looked up when the opening fails, so one set later through setPrompter
        // is the one that warns.
        DesktopOpener::open(folder, this, [this, folder](const QString &reason) {
            prompter.warn(this,
                          QStringLiteral("No program could show the folder %1. ")
                              .arg(QDir::toNativeSeparators(folder)),
                          reason);
        });
    })
{
    // The widgets have to exist before they can be connected.
    tweak_interface();
    create_connections();
}

// A run still at work is asked to stop, and its thread waited for, by its EngineRun.
WidgetPlosCollector::~WidgetPlosCollector() = default;

void WidgetPlosCollector::setFolderChooser(FolderChooser chooser)
{
    chooseFolder = std::move(chooser);
}

// The setup is applied to the engine of each later collection before its thread starts. The engine
// that only counts hits does not get it.
void WidgetPlosCollector::setEngineSetup(std::function<void(PlosSearch &)> setup)
{
    engineSetup = std::move(setup);
}

// The pause is read when settings are built, so a change reaches the next count or collection and
// not the one under way.
void WidgetPlosCollector::setSleepTime(double seconds)
{
    sleep_time = seconds;
}

void WidgetPlosCollector::setFolderOpener(std::function<void(const QString &)> opener)
{
    openFolder = std::move(opener);
}

// The clock is read when a collection starts and again at each progress signal of it, and the pace
// is worked out from those readings.
void WidgetPlosCollector::setClock(std::function<CollectionPace::Clock::time_point()> clock)
{
    now = std::move(clock);
}

void WidgetPlosCollector::save_settings(QSettings &settings) const
{
    choices().save(settings);
}

void WidgetPlosCollector::restore_settings(const QSettings &settings)
{
    choices().restore(settings);
}

// Bundles pointers to the live widgets, not copies of their values. Saving reads the widgets, and
// restoring or loading changes them directly, so this may only be called once tweak_interface has
// made them.
CollectorChoices WidgetPlosCollector::choices() const
{
    return {lineEditProjectPath, checkBoxMaxHits, spinBoxMaxHits,
            plosFields,          plosQueryWindow, plosTree};
}

void WidgetPlosCollector::tweak_interface()
{
    lineEditProjectPath = new QLineEdit(QDir::homePath(), this);
    lineEditProjectPath->setReadOnly(true);
    // A path longer than the field is shown from its beginning.
    lineEditProjectPath->setCursorPosition(0);
    pushButtonChooseProject = new QPushButton(QIcon(QStringLiteral(":/icons/folder_add.png")),
                                              QStringLiteral("Choose"), this);
    checkBoxMaxHits = new QCheckBox(this);
    spinBoxMaxHits = new QSpinBox(this);
    // The maximum has to be raised first: a QSpinBox stops at 99 by default and would cut the
    // default of 100 down to that.
    spinBoxMaxHits->setMaximum(kMaxHitsLimit);
    spinBoxMaxHits->setValue(kMaxHitsDefault);
    // Matches the unchecked box beside it. toggle_max_hits only flips this state, so the two have
    // to start out in step.
    spinBoxMaxHits->setEnabled(false);
    pushButtonSearch = new QPushButton(QIcon(QStringLiteral(":/icons/search.png")),
                                       QStringLiteral("F&ind hits"), this);
    pushButtonStart = new QPushButton(QIcon(QStringLiteral(":/icons/page_white_get.png")),
                                      QStringLiteral("&Create Corpus"), this);
    pushButtonStop =
        new QPushButton(QIcon(QStringLiteral(":/icons/stop.png")), QStringLiteral("&Stop"), this);
    pushButtonStop->setEnabled(false);
    pushButtonOpenFolder = new QPushButton(QIcon(QStringLiteral(":/icons/folder_go.png")),
                                           QStringLiteral("Open &Folder"), this);
    pushButtonOpenFolder->setToolTip(QStringLiteral("Opens the corpus folder."));
    // There is nothing collected to show yet; the end of a run enables it.
    pushButtonOpenFolder->setEnabled(false);

    // Made in the order the panes are seen, which is the tab order.
    plosQueryWindow = new WidgetPlosQuery(this);
    plosFields = new WidgetPlosFields(this);
    plosTree = new WidgetPlosTree(config, this);
    // Without the categories the tab still works with a typed query, and the
    // pane offers to try again.
    plosTree->load_top_level();
    plosResultsTable = new WidgetPlosResultsTable(this);

    auto *controls = new QHBoxLayout;
    controls->addWidget(boldLabel(QStringLiteral("Corpus Storage Folder"), this));
    controls->addWidget(lineEditProjectPath);
    controls->addWidget(pushButtonChooseProject);
    controls->addWidget(boldLabel(QStringLiteral("Max hits"), this));
    controls->addWidget(checkBoxMaxHits);
    controls->addWidget(spinBoxMaxHits);
    controls->addStretch();
    controls->addWidget(pushButtonSearch);
    controls->addWidget(pushButtonStart);
    controls->addWidget(pushButtonStop);
    controls->addWidget(pushButtonOpenFolder);

    splitterLeftRight = new QSplitter(Qt::Horizontal, this);
    splitterLeftRight->setAutoFillBackground(true);
    splitterLeftRight->addWidget(plosFields);
    splitterLeftRight->addWidget(plosTree);
    splitterLeftRight->addWidget(plosResultsTable);
    // The fields pane keeps its width when the window grows, and the categories and the results
    // share the extra space equally.
    splitterLeftRight->setStretchFactor(0, 0);
    splitterLeftRight->setStretchFactor(1, 1);
    splitterLeftRight->setStretchFactor(2, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(controls, 0);
    layout->addWidget(plosQueryWindow, 0);
    layout->addWidget(splitterLeftRight, 1);
}

void WidgetPlosCollector::create_connections()
{
    // The slots take no arguments, so the inner lambda drops the checked state that clicked and
    // toggled carry. Each call goes through the guard because Qt does not support exceptions
    // leaving a slot.
    const auto wire = [this](auto *sender, auto signal, void (WidgetPlosCollector::*slot)()) {
        connect(sender, signal, this, ExceptionHandler::guarded([this, slot] { (this->*slot)(); }));
    };
    wire(checkBoxMaxHits, &QCheckBox::toggled, &WidgetPlosCollector::toggle_max_hits);
    wire(pushButtonSearch, &QPushButton::clicked, &WidgetPlosCollector::get_search_hit_count);
    wire(pushButtonStart, &QPushButton::clicked, &WidgetPlosCollector::start_work_thread);
    wire(pushButtonStop, &QPushButton::clicked, &WidgetPlosCollector::stop_work_thread);
    wire(pushButtonOpenFolder, &QPushButton::clicked, &WidgetPlosCollector::open_corpus_folder);
    wire(pushButtonChooseProject, &QPushButton::clicked,
         &WidgetPlosCollector::choose_project_folder);
}

void WidgetPlosCollector::open_corpus_folder()
{
    openFolder(lineEditProjectPath->text());
}

// Flips the spin box instead of reading the check box. That holds only while the two agree, which
// the initial state and set_inputs_enabled see to.
void WidgetPlosCollector::toggle_max_hits()
{
    spinBoxMaxHits->setEnabled(!spinBoxMaxHits->isEnabled());
}

void WidgetPlosCollector::choose_project_folder()
{
    const std::optional<QString> folder =
        chooseFolder(this, QStringLiteral("Choose Corpus Storage Folder"), QDir::homePath());
    // Without a chosen folder the earlier path stays.
    if (folder) {
        lineEditProjectPath->setText(*folder);
        lineEditProjectPath->setCursorPosition(0);
    }
}

// Reads the widgets as they are at the call. The resume choice comes from the last folder check,
// so a caller that starts a run has to make that check first.
PlosSearch::Settings WidgetPlosCollector::run_settings() const
{
    // The spin box keeps its number while unchecked, so the check box decides: with 100 in it and
    // no check mark, the run has no limit.
    const std::optional<int> limit =
        checkBoxMaxHits->isChecked() ? std::optional<int>(spinBoxMaxHits->value()) : std::nullopt;
    PlosSearch::Settings settings =
        runSettings(plosFields->get_required_fields(), plosQueryWindow->lineEditQueryViewer->text(),
                    plosTree->get_active_children().first, lineEditProjectPath->text(), limit,
                    sleep_time, config);
    settings.resume = resumeChosen;
    return settings;
}

// Asks a temporary engine with the tab's present settings whether the folder holds a collection
// that they would continue. This happens on the window's thread. Nothing is returned both when
// there is no such collection and when the settings are invalid, and the folder check then goes on
// to its later questions.
std::optional<PlosSearch::Unfinished> WidgetPlosCollector::unfinished_collection() const
{
    try {
        // A large corpus takes a moment to check file by file.
        const BusyCursor busy;
        return PlosSearch(run_settings()).unfinished();
    } catch (const std::invalid_argument &) {
        return std::nullopt; // the run itself will say what is wrong
    }
}

// Returns true when the run must not start, and has already told or asked the user why. It also
// sets resumeChosen, which run_settings reads afterwards. The checks go from the hardest obstacle
// to the mildest: a missing folder, an unreadable one, an unfinished collection of the same query,
// the record of another collection, and last any other content.
bool WidgetPlosCollector::do_sanity_test_dont_use_non_empty_project_folder()
{
    // Cleared first, so that a Resume chosen for an earlier run carries over neither to the probe
    // in unfinished_collection nor to a run that starts afresh.
    resumeChosen = false;
    const QDir folder(lineEditProjectPath->text());
    if (!folder.exists()) {
        warn(QStringLiteral("The corpus folder does not exist any more; choose another one. "));
        return true;
    }
    // A folder that cannot be listed would pass for an empty one.
    if (!PosixFile::can_list(folder.path())) {
        warn(QStringLiteral("The corpus folder cannot be read; choose another one. "));
        return true;
    }
    // Hidden and system entries count too: a folder holding nothing but a dotfile is not taken for
    // empty.
    if (folder.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        return false;
    }
    if (const std::optional<PlosSearch::Unfinished> earlier = unfinished_collection()) {
        const int choice = prompter.choose(
            this,
            QStringLiteral("This folder holds an unfinished collection of the same query (%1 of "
                           "%2 articles). Resume it? ")
                .arg(NumberText::grouped(earlier->collected),
                     NumberText::grouped(earlier->planned)),
            {QStringLiteral("&Resume"), QStringLiteral("&Start Over"), QStringLiteral("Cancel")});
        resumeChosen = choice == 0;
        // Resume (0) and Start Over (1) both let the run go on and differ only in resumeChosen.
        // Any other answer holds it back.
        return choice != 0 && choice != 1;
    }
    // A collection of its own: its record is never lost, and its query can
    // be had back.
    if (const CorpusManifest::Kept kept = CorpusManifest::kept_names(folder.path());
        !kept.record.isEmpty()) {
        // A record that cannot be had leaves the default one, whose empty query is worded as
        // subject categories only.
        const CollectionRecord::Stored record =
            CollectionRecord::stored(folder.path()).value_or(CollectionRecord::Stored());
        const QString &query = record.query;
        // The values are filled in by a single arg call, so a query that itself contains something
        // like %2 is shown as typed and not replaced by the next value.
        const int choice = prompter.choose(
            this,
            QStringLiteral("This folder holds the collection of %1 (%2 articles, started %3). "
                           "Starting over keeps its record as %4 and %5; article files of the "
                           "same names are replaced. ")
                .arg(query.isEmpty() ? QStringLiteral("subject categories only")
                                     : QStringLiteral("the query %1").arg(query),
                     NumberText::grouped(record.articles), record.started.left(10), kept.record,
                     kept.manifest),
            {QStringLiteral("&Load Its Query"), QStringLiteral("&Start Over"),
             QStringLiteral("Cancel")});
        if (choice == 0) {
            choices().load(record, [this](const QString &text) { warn(text); });
        }
        // Only Start Over lets the run go on. After loading the query the run is held back as
        // well, so the user sees the restored choices before starting anything.
        return choice != 1;
    }
    // Agreeing to continue yields false, which means no objection.
    return !prompter.ask(
        this, QStringLiteral("The project folder is not empty. Do you want to continue? "));
}

bool WidgetPlosCollector::do_sanity_test_sections_empty(const QStringList &req_fields) const
{
    return req_fields.isEmpty();
}

// A query of nothing but spaces counts as empty. Together with an empty category list it stops a
// count or a run; either one alone is enough to search by.
bool WidgetPlosCollector::do_sanity_test_query_viewer_empty() const
{
    return plosQueryWindow->lineEditQueryViewer->text().trimmed().isEmpty();
}

bool WidgetPlosCollector::do_sanity_test_categories_empty(const QStringList &active_paths) const
{
    return active_paths.isEmpty();
}

void WidgetPlosCollector::warn(const QString &text)
{
    prompter.warn(this, text);
}

void WidgetPlosCollector::setPrompter(Prompter newPrompter)
{
    prompter = std::move(newPrompter);
}

// Counts the hits without collecting. The outcome comes back through one of two callbacks, and
// both end the counting state before they touch the label.
void WidgetPlosCollector::get_search_hit_count()
{
    const QString folder = lineEditProjectPath->text();
    const QStringList fields = plosFields->get_required_fields();
    const QString query = plosQueryWindow->lineEditQueryViewer->text();
    const QStringList paths = plosTree->get_active_children().first;
    if (do_sanity_test_sections_empty(fields)) {
        warn(QStringLiteral("No fields have been selected for collection. "));
        return;
    }
    if (do_sanity_test_query_viewer_empty() && do_sanity_test_categories_empty(paths)) {
        warn(noQueryMessage());
        return;
    }
    reset_interface();
    // The count is asked for on a thread of its own: the window goes on,
    // shows that it counts, and Stop gives the count up.
    plosResultsTable->labelHitCount->setText(QStringLiteral("0/…"));
    // An empty range turns the bar into a busy indicator, as there is no total to measure against
    // yet. set_counting puts the range back.
    plosResultsTable->progressBar->setRange(0, 0);
    set_counting(true);
    // No limit is passed even if Max hits is checked, so the number shown is that of all matches.
    const PlosSearch::Settings settings =
        runSettings(fields, query, paths, folder, std::nullopt, sleep_time, config);
    // The call is kept in a member so that Stop can reach it. The worker gets its own copy of the
    // settings and touches no widget.
    counting = BackgroundCall::start<int>(
        this,
        [settings](const BackgroundCall::StopTest &stopping) {
            PlosSearch counter(settings);
            // Lets the service notice a Stop while it is still asking for the count.
            counter.service().setStopTest(stopping);
            return counter.get_total_hits();
        },
        [this](int hits) {
            set_counting(false);
            plosResultsTable->labelHitCount->setText(QStringLiteral("%1/%2").arg(0).arg(hits));
        },
        [this](const std::exception_ptr &failure) {
            set_counting(false);
            count_failed(failure);
        });
}

// Switches the tab into and out of counting. Switching off also drops the call, so that a later
// Stop is passed to the collection and not to a count that has ended.
void WidgetPlosCollector::set_counting(bool on)
{
    if (!on) {
        counting.reset();
        plosResultsTable->progressBar->setRange(0, 100);
        plosResultsTable->progressBar->setValue(0);
    }
    // Read before any button changes, because Qt takes the focus away from a widget that is
    // disabled.
    const bool stopFocused = pushButtonStop->hasFocus();
    set_inputs_enabled(!on);
    pushButtonStart->setEnabled(!on);
    pushButtonStop->setEnabled(on);
    if (on) {
        // The button just pressed is now disabled, so the keyboard focus goes to the one that can
        // still be used.
        pushButtonStop->setFocus();
    } else if (stopFocused) {
        pushButtonSearch->setFocus(); // where the count began
    }
}

// Rethrows the stored exception to sort it by type. A Stop is passed over in silence, a
// runtime_error is only shown, and any other standard exception is reported as well as shown. The
// runtime_error handler has to stand before the one for std::exception, its base class, or it
// would not be reached.
void WidgetPlosCollector::count_failed(const std::exception_ptr &failure)
{
    plosResultsTable->labelHitCount->setText(QStringLiteral("%1/%2").arg(0).arg(0));
    try {
        std::rethrow_exception(failure);
    } catch (const PlosService::Stopped &) {
        // Given up by the user: nothing to say.
    } catch (const std::runtime_error &error) {
        // The service not answering, or answering badly, is said in the
        // warning; it is no fault of the program to report.
        warn(QStringLiteral("The number of hits could not be found: %1 ")
                 .arg(QString::fromStdString(error.what())));
    } catch (const std::exception &error) {
        ExceptionHandler::report(std::current_exception(),
                                 QStringLiteral("finding the number of hits"));
        warn(QStringLiteral("The number of hits could not be found: %1 ")
                 .arg(QString::fromStdString(error.what())));
    }
}

// Starts a collection after the folder, the fields and the query have passed their checks. The
// folder check comes first and may ask questions, so its answer can be followed by a refusal for
// missing fields.
void WidgetPlosCollector::start_work_thread()
{
    const QStringList fields = plosFields->get_required_fields();
    const QStringList paths = plosTree->get_active_children().first;
    if (do_sanity_test_dont_use_non_empty_project_folder()) {
        return;
    }
    if (do_sanity_test_sections_empty(fields)) {
        warn(QStringLiteral("No research paper sections have been selected for collection. "));
        return;
    }
    if (do_sanity_test_query_viewer_empty() && do_sanity_test_categories_empty(paths)) {
        warn(noQueryMessage());
        return;
    }
    // Built only now, since the folder check above sets whether to resume.
    const PlosSearch::Settings settings = run_settings();
    reset_interface();
    pushButtonStart->setEnabled(false);
    pushButtonStop->setEnabled(true);
    pushButtonOpenFolder->setEnabled(false);
    set_inputs_enabled(false); // a run goes by what it was started with
    pushButtonStop->setFocus();
    // Having no limit becomes the largest int, so that the smaller of total and limit is simply
    // the total.
    runLimit = settings.max_hits.value_or(std::numeric_limits<int>::max());
    runAlready = 0;
    runPace.emplace(now());

    // The previous run's thread has finished: Create Corpus was disabled until then.
    job.reset();
    auto engine = std::make_unique<PlosSearch>(settings);
    // Cleared so that the end of this run cannot be told with the outcome of the one before.
    runFailure.reset();
    runSummary.reset();
    if (engineSetup) {
        engineSetup(*engine);
    }
    // A failed run sends no signal_finished: its failure ends the thread instead.
    job = std::make_unique<EngineRun<PlosSearch>>(std::move(engine));
    // Borrowed from the job, which owns the engine until the next run or the tab's end.
    PlosSearch *obj = &job->engine();

    connect(
        obj, &PlosSearch::signal_total_hits, this,
        ExceptionHandler::guarded([this](int done, int total) { show_hit_progress(done, total); }));
    // Rows of articles found already collected are counted as well as shown, so that
    // show_hit_progress can leave them out of the pace.
    connect(obj, &PlosSearch::signal_status_row, this,
            ExceptionHandler::guarded([this](const StatusRow &row) {
                if (row.kind == StatusRow::Kind::AlreadyCollected) {
                    ++runAlready;
                }
                plosResultsTable->table->addDictTuples({{row.index, row.clean_id, row.status}});
            }));
    connect(obj, &PlosSearch::signal_waiting, this,
            ExceptionHandler::guarded([this](const QString &text) {
                // Only the part before the first separator is kept, so waiting texts replace each
                // other: "12/250 · a" followed by the text b becomes "12/250 · b".
                const QString count = plosResultsTable->labelHitCount->text().section(
                    QStringLiteral(" \u00b7 "), 0, 0);
                plosResultsTable->labelHitCount->setText(count + QStringLiteral(" \u00b7 ") + text);
            }));
    connect(obj, &PlosSearch::signal_summary, this,
            [this](const CollectionSummary &summary) { runSummary = summary; });
    connect(obj, &PlosSearch::signal_failed, this,
            [this](const QString &message) { runFailure = message; });
    // Connected before the start, so that even a run that ends at once is noticed.
    connect(job->thread(), &QThread::finished, this,
            ExceptionHandler::guarded([this] { finished_word_thread(); }));
    job->start();
}

// Shows progress in three ways. With 50 of 250 done, a limit of 100 and 40 articles already
// collected, the label reads 50/250, the pace is worked out from 10 of 60, and the bar stands at
// 50.
void WidgetPlosCollector::show_hit_progress(int done, int total)
{
    // The articles a resumed run found collected say nothing of its pace.
    const QString pace =
        runPace ? runPace->text(done - runAlready, std::min(total, runLimit) - runAlready, now())
                : QString();
    plosResultsTable->labelHitCount->setText(QStringLiteral("%1/%2").arg(done).arg(total) + pace);
    // Measured against what the run aims at: a run limited to 100 of 250
    // hits is done at 100.
    const int aim = std::min(total, runLimit);
    // With no hits there is nothing to divide by and the bar stays at 0. The division is made in
    // double, since whole numbers would give 0 until the very end; the result is cut, so 1 of 3
    // shows 33.
    plosResultsTable->progressBar->setValue(
        aim <= 0 ? 0 : static_cast<int>(static_cast<double>(done) / aim * 100));
}

// Only asks for the stop. The buttons change back when the count's callback or the thread's
// finished signal arrives. The count is tested first because the job of an earlier run stays in
// place after it has ended.
void WidgetPlosCollector::stop_work_thread()
{
    if (counting) {
        counting->stop();
    } else if (job) {
        job->engine().stop_running();
    }
}

void WidgetPlosCollector::set_inputs_enabled(bool enabled)
{
    // Find hits fills the status table and the bar that the run is filling.
    for (QWidget *input : std::initializer_list<QWidget *>{plosFields, plosQueryWindow, plosTree,
                                                           pushButtonChooseProject, checkBoxMaxHits,
                                                           pushButtonSearch}) {
        input->setEnabled(enabled);
    }
    // The spin box follows its check box. Enabling it regardless would offer a limit that is not
    // used, and would leave toggle_max_hits flipping it the wrong way round.
    spinBoxMaxHits->setEnabled(enabled && checkBoxMaxHits->isChecked());
}

// Runs whenever the thread ends, whether the run completed, failed or was stopped. The controls
// are given back before any message is shown. A failure is told in preference to a summary, and a
// run that left neither gets a plain closing message.
void WidgetPlosCollector::finished_word_thread()
{
    pushButtonStart->setEnabled(true);
    pushButtonStop->setEnabled(false);
    pushButtonOpenFolder->setEnabled(true);
    set_inputs_enabled(true);
    runPace.reset();
    // The final count without the pace.
    if (runSummary) {
        plosResultsTable->labelHitCount->setText(
            QStringLiteral("%1/%2").arg(runSummary->articles).arg(runSummary->total));
    }
    if (runFailure) {
        QString reason = runFailure->trimmed();
        // The message adds its own full stop, so "Disk full." would otherwise end in two.
        if (reason.endsWith(QLatin1Char('.'))) {
            reason.chop(1);
        }
        warn(QStringLiteral("The collection ended with an error: %1. The articles written before "
                            "it are kept. ")
                 .arg(reason));
        return;
    }
    if (!runSummary) {
        prompter.inform(this, QStringLiteral("Information"),
                        QStringLiteral("Finished collection. "));
        return;
    }
    prompter.inform(this, QStringLiteral("Information"), runSummary->headline(),
                    runSummary->details());
}

// Clears what the last count or run left in the results pane. Both call it only after their checks
// have passed, so a refused start leaves the earlier results on view.
void WidgetPlosCollector::reset_interface()
{
    plosResultsTable->labelHitCount->setText(QStringLiteral("%1/%2").arg(0).arg(0));
    plosResultsTable->progressBar->setValue(0);
    plosResultsTable->table->resetRows();
}
