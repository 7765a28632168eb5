// SPDX-License-Identifier: GPL-3.0-or-later
#include "WidgetClusterViewer.h"

#include "BoldLabel.h"
#include "ClusterFiles.h"
#include "ClusterForm.h"
#include "ClusterOutput.h"
#include "ClusterResultView.h"
#include "ClusterTarget.h"
#include "DurationText.h"
#include "EngineRun.h"
#include "ExceptionHandler.h"
#include "Fail.h"
#include "FileIOGUI.h"
#include "Fragments.h"
#include "NumberText.h"
#include "PlosConfig.h"
#include "ReportBasis.h"
#include "ReportOpening.h"
#include "RunLines.h"
#include "Weightings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace {

// Runs clusterings from a form and shows their results. `start_work_thread` builds an engine from
// the form's choices and the session's kept work; the engine's signals feed the session, the
// progress line and the pending data, which `show_report` hands to the result view. When the
// thread finishes, `finished_work_thread` frees the controls and shows what the run gathered:
// skipped files, warnings, the written folder, or a question about a long search. Opening a report
// uses the same busy state, and the Preview button's enabled state tells the other methods whether
// work is under way.
constexpr int kMinimumHeight = 400;
constexpr int kProgressBarWidth = 320;
QHBoxLayout *row()
{
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace

WidgetClusterViewer::WidgetClusterViewer(const QString &source_path, const QString &target_path,
                                         QWidget *parent)
    : QWidget(parent)
    , chooseFolder([](QWidget *owner, const QString &title, const QString &folder) {
        return FileIOGUI().getDirectoryName(owner, title, folder);
    })
{
    setAutoFillBackground(true);
    setMinimumHeight(kMinimumHeight);
    // Creates `form` and `results`, which the lines below use.
    tweak_interface();
    results->setJournalUrl(PlosConfig::fromEnvironment().journal_url);
    results->setSentenceShower([](QWidget *owner, const SentenceBox::Content &content) {
        SentenceBox box(content, owner);
        box.exec();
    });
    results->setFolderChooser(chooseFolder);
    form->setFolderChooser(chooseFolder);
    // A report opened again is merged and split on its own sentences' words,
    // counted again with the tagger the session holds.
    results->setBasisPreparer([this](const ClusterResult &shown) {
        // The settings are read from the shown result and the session now; the returned function
        // holds its own copy and does the counting when called, so it does not reach back into
        // this widget.
        const ClusterFiles::Settings settings = ReportBasis::settings(
            shown.data, shown.rows, shown.run, clusterSession.loaded_tagger());
        return [settings](const std::function<bool()> &stop) {
            return ReportBasis::make(settings, stop);
        };
    });
    form->lineEditClusterSourcePath->setText(source_path);
    form->lineEditClusterTargetPath->setText(target_path);
    // Connected last, so that filling in the two paths above does not set off `reset_caches`.
    create_connections();
}

// A run still at work is asked to stop, and its thread waited for, by its EngineRun.
WidgetClusterViewer::~WidgetClusterViewer() = default;

void WidgetClusterViewer::setFolderChooser(FolderChooser chooser)
{
    // The viewer, the form and the result view each need the chooser: the first two get copies,
    // and only the last may take it by move.
    chooseFolder = chooser;
    form->setFolderChooser(chooser);
    results->setFolderChooser(std::move(chooser));
}

void WidgetClusterViewer::setTaggerFolder(const QString &folder)
{
    clusterSession.set_tagger_folder(folder);
}

void WidgetClusterViewer::setEngineSetup(std::function<void(ClusterFiles &)> setup)
{
    // Kept, not called: `start_work_thread` applies it to each new engine before connecting its
    // own slots and starting the thread.
    engineSetup = std::move(setup);
}

void WidgetClusterViewer::setSentenceShower(SentenceShower shower)
{
    results->setSentenceShower(std::move(shower));
}

void WidgetClusterViewer::setJournalUrl(const QString &url)
{
    results->setJournalUrl(url);
}

void WidgetClusterViewer::tweak_interface()
{
    auto *layout = new QVBoxLayout(this);

    // Rows 1 to 4: the folders and choices.
    form = new ClusterForm(this);
    layout->addWidget(form);

    // Row 5: the buttons and the progress of a run.
    auto *buttons = row();
    pushButtonPreview = new QPushButton(QIcon(QStringLiteral(":/icons/search.png")),
                                        QStringLiteral("&Preview"), this);
    pushButtonStart = new QPushButton(QIcon(QStringLiteral(":/icons/page_white_get.png")),
                                      QStringLiteral("&Create Clusters"), this);
    pushButtonStop =
        new QPushButton(QIcon(QStringLiteral(":/icons/stop.png")), QStringLiteral("&Stop"), this);
    pushButtonStop->setEnabled(false); // nothing runs yet
    labelSearchProgress = new QLabel(this);
    // Long progress texts wrap rather than widen the window.
    labelSearchProgress->setWordWrap(true);
    // With its width hint ignored, the label takes the room its stretch factor gives it, whatever
    // the length of its text.
    labelSearchProgress->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    progressBarClusters = new QProgressBar(this);
    // The range 0 to 1 with value 0 is an empty, still bar; 0 to 0 would make it move as busy.
    progressBarClusters->setRange(0, 1);
    progressBarClusters->setValue(0);
    progressBarClusters->setTextVisible(false);
    progressBarClusters->setMaximumWidth(kProgressBarWidth);
    buttons->addWidget(pushButtonPreview);
    buttons->addWidget(pushButtonStart);
    buttons->addWidget(pushButtonStop);
    buttons->addWidget(labelSearchProgress, 1);
    buttons->addWidget(progressBarClusters);
    layout->addLayout(buttons);

    // Below: the result, its plot, table and search curve.
    results = new ClusterResultView(this);
    layout->addWidget(results, 1);
}

void WidgetClusterViewer::create_connections()
{
    // The widget is the context object, so the connections end with it. Slots are wrapped by the
    // exception handler because Qt does not support exceptions thrown through its signal delivery.
    const auto wire = [this](auto *sender, auto signal, auto slot) {
        connect(sender, signal, this, ExceptionHandler::guarded(slot));
    };
    wire(pushButtonPreview, &QPushButton::clicked, [this] { start_work_thread(false); });
    wire(pushButtonStart, &QPushButton::clicked, [this] { start_work_thread(true); });
    wire(pushButtonStop, &QPushButton::clicked, [this] { stop_work_thread(); });
    wire(form, &ClusterForm::signal_words_changed, [this] { reset_vocabulary(); });
    // New limits make the curve out of date but leave the session's vocabulary alone.
    wire(form, &ClusterForm::signal_limits_changed, [this] { results->hide_search_curve(); });
    // The vocabulary does not depend on the weighting; the search curve does.
    wire(form, &ClusterForm::signal_weighting_changed, [this] { results->hide_search_curve(); });
    wire(form, &ClusterForm::signal_source_changed, [this] { reset_caches(); });
    wire(results, &ClusterResultView::signal_k_chosen, [this](int k) { preview_k(k); });
    connect(results, &ClusterResultView::signal_report_written, this,
            &WidgetClusterViewer::signal_report_folder);
    // Create Clusters after a Preview writes the clusters as edited.
    wire(results, &ClusterResultView::signal_edited, [this](const ClusterData &edited) {
        // The session gets the clusters together with the list of edits that led to them, read
        // from the result on show.
        clusterSession.edited(edited, results->shown()->run.edits);
        labelSearchProgress->setText(
            RunLines::edited(edited, static_cast<int>(results->shown()->run.edits.size())));
    });
}

void WidgetClusterViewer::reset_vocabulary()
{
    clusterSession.vocabulary_changed();
    results->hide_search_curve();
}

void WidgetClusterViewer::reset_caches()
{
    results->hide_search_curve();
    // The kept work belongs to the old source, and so does the consent to a long search, which was
    // given for that source's number of sentences.
    clusterSession.source_changed();
    longSearchAccepted = false;
    // The number of sentences is unknown again, so k gets the wide limit until `show_plt` narrows
    // it after a run.
    form->spinBoxK->setMaximum(ClusterForm::kUncountedMaxK);
}

void WidgetClusterViewer::warn(const QString &text)
{
    prompter.warn(this, text);
}

void WidgetClusterViewer::setPrompter(Prompter newPrompter)
{
    // Copied here first and moved on the next line; the other order would leave this widget an
    // empty prompter.
    prompter = newPrompter;
    results->setPrompter(std::move(newPrompter));
}

bool WidgetClusterViewer::do_sanity_test_dont_use_non_empty_target_folder()
{
    return ClusterTarget::refused_as_not_empty(this, prompter,
                                               form->lineEditClusterTargetPath->text());
}

void WidgetClusterViewer::start_work_thread(bool create_output)
{
    const QString target = form->lineEditClusterTargetPath->text();
    // Tested before anything changes: a refusal leaves the progress line, the last result and the
    // session's work as they were.
    if (!ClusterTarget::ready(this, prompter, form->lineEditClusterSourcePath->text(), target,
                              create_output)) {
        return;
    }
    // The session loads the tagger here, in the GUI thread, once; a missing
    // model leaves the tab as it was.
    ClusterFiles::Settings settings = clusterSession.settings(form->choices(create_output));
    // The clusters shown can be merged and split after the run.
    settings.keep_edit_basis = true;
    // Built before the controls are switched, so an exception up to this point leaves the buttons
    // ready for another try.
    auto engine = std::make_unique<ClusterFiles>(std::move(settings));

    reset_interface();
    set_running(true);

    // The previous run's thread has finished: the start buttons were disabled
    // until then. Its engine (a million sentences' texts and rows) is freed
    // off the window's thread.
    if (job) {
        // The engine is taken out first, as resetting the job would otherwise destroy it here
        // along with the run.
        releaser.release(job->release_engine());
        job.reset();
    }
    if (engineSetup) {
        engineSetup(*engine);
    }
    // signal_error and signal_failed end the thread once their warning is read.
    job = std::make_unique<EngineRun<ClusterFiles>>(std::move(engine));
    // The slots below use this plain pointer; the engine belongs to `job`, which stays until the
    // next start or the end of this widget.
    ClusterFiles *run = &job->engine();
    const auto to = [this, run](auto signal, auto slot) {
        connect(run, signal, this, ExceptionHandler::guarded(slot));
    };
    // A run that was stopped or failed may have left some of these filled, and they must not mix
    // with the new run's.
    pendingData.reset();
    pendingBasis.reset();
    skippedFiles.clear();
    warnings.clear();
    searchTooLong.reset();
    // An empty target stands for a Preview, which writes no folders.
    status.begin(create_output ? target : QString());
    to(&ClusterFiles::signal_skipped_files,
       [this](const QStringList &files) { skippedFiles = files; });
    to(&ClusterFiles::signal_sent_paths,
       [this](const QStringList &paths) { add_sent_paths(paths); });
    to(&ClusterFiles::signal_sent_texts,
       [this](const QStringList &texts) { clusterSession.texts_made(texts); });
    to(&ClusterFiles::signal_word_counts,
       [this](const WordCounter &words) { add_vocabulary(words); });
    to(&ClusterFiles::signal_sentence_origins,
       [this](const SentenceOrigins &origins) { clusterSession.origins_made(origins); });
    to(&ClusterFiles::signal_warning, [this](const QString &message) { warnings << message; });
    // The vocabulary and the clusters come in separate signals, after this function has returned.
    // The shared counter carries the number of words from one slot to the other and stays 0 when
    // no vocabulary is sent.
    auto terms = std::make_shared<int>(0);
    to(&ClusterFiles::signal_vocabulary,
       [terms](const WordCounter &words) { *terms = words.size(); });
    to(&ClusterFiles::signal_edit_basis,
       [this](const SharedEditBasis &basis) { pendingBasis = basis; });
    to(&ClusterFiles::signal_cluster_data, [this, run, terms](const ClusterData &result) {
        // Previewed clusters written as they are come without a basis: theirs is the Preview's.
        if (!pendingBasis) {
            pendingBasis = clusterSession.previewed_basis(run->settings());
        }
        // The session must get the basis before `show_report` hands it on and empties
        // `pendingBasis`.
        clusterSession.clustered(run->settings(), result, pendingBasis);
        show_plt(result, *terms, Weightings::of(run->settings().weighting).dimensions);
    });
    to(&ClusterFiles::signal_report,
       [this](const ReportSentences &rows, const RunRecord &record) { show_report(rows, record); });
    // The bar fills as the documents are read, not only at their end.
    to(&ClusterFiles::signal_processing_exact, [this](int done, int total) {
        // At least 1, since a total of 0 would give the range 0 to 0 and turn the bar into a busy
        // one.
        progressBarClusters->setRange(0, std::max(1, total));
        progressBarClusters->setValue(done);
    });
    to(&ClusterFiles::signal_reading,
       [this](int done, int total) { show_reading(ReadingLine::Source::Documents, done, total); });
    to(&ClusterFiles::signal_reading_kept, [this](int done, int total) {
        show_reading(ReadingLine::Source::KeptSentences, done, total);
    });
    to(&ClusterFiles::signal_processing_unknown,
       [this](int minimum, int maximum) { progressBarClusters->setRange(minimum, maximum); });
    // The k the engine settled on goes into the form, so the next run with a fixed k begins from
    // it.
    to(&ClusterFiles::signal_cluster_size, [this](int k) { form->spinBoxK->setValue(k); });
    to(&ClusterFiles::signal_error, [this](const QString &reason) { report_error(reason); });
    to(&ClusterFiles::signal_failed, [this](const QString &message) { report_failure(message); });
    to(&ClusterFiles::signal_search_planned,
       [this](int sentences, int largest_k) { check_search_plan(sentences, largest_k); });
    to(&ClusterFiles::signal_search_progress,
       [this](int k, int largest_k, int best_k, double best) {
           show_search_progress(k, largest_k, best_k, best);
       });
    to(&ClusterFiles::signal_writing, [this](int done, int total) { show_writing(done, total); });
    // The busy bar's steps by name, not a bar that moves without a word.
    to(&ClusterFiles::signal_phase, [this](const QString &phase) {
        if (const std::optional<QString> line = status.phase(phase)) {
            labelSearchProgress->setText(*line);
        }
    });
    // Connected before the thread starts, or a very short run could end unseen and leave the
    // controls disabled.
    connect(job->thread(), &QThread::finished, this,
            ExceptionHandler::guarded([this] { finished_work_thread(); }));
    job->start();
}

void WidgetClusterViewer::stop_work_thread()
{
    // An opening is looked at first because `job` stays set after its run has ended, so a set
    // `job` does not mean that a run is at work.
    if (opening) {
        opening->stop();
        return;
    }
    if (job) {
        // Noted before the engine is told, so that progress still arriving is already treated as
        // that of a stopped run.
        status.stop_pressed();
        job->engine().stop_running();
    }
}

void WidgetClusterViewer::finished_work_thread()
{
    // The thread ends as soon as the engine says it failed; the run ends
    // for the user once its warning is read, not inside the warning's loop.
    if (warningOpen) {
        // `warn_before_finishing` sees this flag once the warning is closed and calls this method
        // again.
        finishWhenRead = true;
        return;
    }
    // The form must be enabled before `show_end`: that may click the automatic size box, and a
    // click on a disabled box does nothing.
    set_running(false);
    show_end();
    show_skipped_files();
    show_warnings();
    confirm_written_output();
    // Last, because it may start a new run, which clears the skipped files, the warnings and the
    // status that the steps above read.
    ask_for_a_bound();
}

void WidgetClusterViewer::check_search_plan(int sentences, int largest_k)
{
    // The search goes on unasked when the user set a largest k, has already agreed to a long
    // search of this source, or the forecast stays within the budget.
    const ClusterFiles::Settings &settings = job->engine().settings();
    if (settings.max_k || longSearchAccepted ||
        !SearchForecast(sentences, settings.silhouette_sample, settings.search_fit_sample)
             .over(largest_k, searchBudget)) {
        return;
    }
    // The run is stopped without `status.stop_pressed()`. That is how `ask_for_a_bound` tells this
    // stop from one made by the user.
    searchTooLong = std::make_pair(sentences, largest_k);
    job->engine().stop_running();
}

void WidgetClusterViewer::ask_for_a_bound()
{
    // After a stop by the user or a failure there is nothing to ask: the run would not have gone
    // on anyway.
    if (!searchTooLong || status.stopped() || status.has_failed()) {
        return;
    }
    // The pair is copied here, so the reset on the next line does not touch the two values.
    const auto [sentences, largest_k] = *searchTooLong;
    searchTooLong.reset();
    labelSearchProgress->clear();
    // Remembered now, because the new run's `status.begin` replaces it. A Create Clusters is then
    // repeated as such, and a Preview as a Preview.
    const bool writing = status.writes_folders();
    const SearchForecast forecast(sentences, job->engine().settings().silhouette_sample,
                                  job->engine().settings().search_fit_sample);
    // If the budget reaches k = 80 and the search would go to 200, the offer is 80; it is never
    // more than the search's own largest k.
    const int within = std::min(largest_k, forecast.largest_within(searchBudget));
    const int chosen =
        prompter.choose(this, RunLines::search_too_long(sentences, largest_k, within, forecast),
                        {QStringLiteral("Search up to k = %1").arg(within),
                         QStringLiteral("Search Every k"), QStringLiteral("Cancel")});
    // The choices count from 0 in the order given: 2 is Cancel, and a negative value means that
    // none was picked.
    if (chosen == 2 || chosen < 0) {
        return;
    }
    if (chosen == 0) {
        // The bound goes into the form, where `start_work_thread` reads its choices.
        form->spinBoxMaxK->setValue(within);
    } else {
        // Holds for later runs too, until `reset_caches` takes it back on a change of source.
        longSearchAccepted = true;
    }
    start_work_thread(writing);
}

void WidgetClusterViewer::confirm_written_output()
{
    if (const std::optional<QString> message = status.created()) {
        // The clusters shown are those of the report just written there.
        results->set_report_folder(job->engine().settings().target_folder_path);
        prompter.inform(this, QStringLiteral("Create Clusters"), *message);
    }
}

void WidgetClusterViewer::show_end()
{
    const RunStatus::End end = status.ended();
    if (end.empty_bar) {
        progressBarClusters->setRange(0, 1);
        progressBarClusters->setValue(0);
    }
    // A search stopped on the way keeps its best k for the next Preview.
    if (end.keep_k) {
        // Clicked and not just unchecked, so that slots on `clicked` run as they do for the user;
        // `setChecked` does not emit that signal. The test comes first because a click toggles the
        // box.
        if (form->checkBoxAutoClusterSize->isChecked()) {
            form->checkBoxAutoClusterSize->click();
        }
        form->spinBoxK->setValue(*end.keep_k);
    }
    if (end.line) {
        labelSearchProgress->setText(*end.line);
    }
}

void WidgetClusterViewer::show_warnings()
{
    if (!warnings.isEmpty()) {
        // Copied and cleared before the dialog opens, as its event loop can run other slots; the
        // list is thus shown once.
        const QStringList shown = warnings;
        warnings.clear();
        prompter.warn(this, shown.join(QStringLiteral("\n\n")));
    }
}

void WidgetClusterViewer::show_skipped_files()
{
    if (skippedFiles.isEmpty()) {
        return;
    }
    const auto [text, details] = RunLines::skipped(skippedFiles);
    skippedFiles.clear();
    prompter.warn(this, text, details);
}

void WidgetClusterViewer::reset_interface()
{
    // The result shown stays until a new one replaces it: a run stopped or
    // failed leaves it to be read.
    progressBarClusters->setValue(0);
    labelSearchProgress->clear();
}

void WidgetClusterViewer::add_sent_paths(const QStringList &values)
{
    clusterSession.sentences_made(values);
}

void WidgetClusterViewer::add_vocabulary(const WordCounter &values)
{
    clusterSession.vocabulary_made(values);
}

void WidgetClusterViewer::report_error(const QString &reason)
{
    // Set before the warning, so that the steps at the thread's end already know of the failure.
    status.failed();
    // The bar may be in its busy range of 0 to 0, where setting the value alone would not stop it.
    progressBarClusters->setRange(0, 1);
    progressBarClusters->setValue(0);
    warn_before_finishing(RunLines::no_clusters(reason));
}

void WidgetClusterViewer::report_failure(const QString &message)
{
    status.failed();
    progressBarClusters->setRange(0, 1);
    progressBarClusters->setValue(0);
    warn_before_finishing(RunLines::failure(message));
}

void WidgetClusterViewer::warn_before_finishing(const QString &text)
{
    // The dialog runs its own event loop, in which the thread's `finished` signal can arrive.
    // While this flag is set, `finished_work_thread` only notes that it was called.
    warningOpen = true;
    warn(text);
    warningOpen = false;
    // The flag is cleared before the call, so one postponed end is carried out once. If the thread
    // is still ending, the flag is false and its signal does the work later.
    if (std::exchange(finishWhenRead, false)) {
        finished_work_thread();
    }
}

void WidgetClusterViewer::show_plt(const ClusterData &result, int terms, bool dimensions)
{
    labelSearchProgress->setText(status.result(result, terms, dimensions));
    // 500 sentences allow k up to 499, and a single sentence still gives 1, not 0. The current
    // value is in the maximum because lowering the limit below it would silently change the k in
    // the form.
    form->spinBoxK->setMaximum(
        std::max({1, status.clustered_sentences() - 1, form->spinBoxK->value()}));
    // Drawn with its report rows, which follow at once.
    pendingData = result;
}

void WidgetClusterViewer::show_report(const ReportSentences &sentences, const RunRecord &run)
{
    // Rows are shown only together with clusters that came before them; without those there is
    // nothing to draw.
    if (!pendingData) {
        return;
    }
    // The sentences are in memory, with no files to read: the rows hold
    // their texts.
    results->show_result(ClusterResult{std::move(*pendingData), sentences, run, QStringList(),
                                       nullptr, std::exchange(pendingBasis, nullptr), QString()});
    // Moving from an optional leaves it engaged, so it must be emptied for the test above to hold
    // next time.
    pendingData.reset();
}

void WidgetClusterViewer::show_reading(ReadingLine::Source source, int done, int total)
{
    // Signals sent before the engine noticed the stop can still arrive and would overwrite the
    // text about it.
    if (status.stopped()) {
        return;
    }
    // No new line means that the old text stays; the bar moves on all the same.
    if (const std::optional<QString> line = status.reading(source, done, total)) {
        labelSearchProgress->setText(*line);
    }
    progressBarClusters->setRange(0, std::max(1, total));
    progressBarClusters->setValue(done);
}

void WidgetClusterViewer::show_writing(int done, int total)
{
    progressBarClusters->setRange(0, std::max(1, total));
    progressBarClusters->setValue(done);
    labelSearchProgress->setText(status.writing(done, total));
}

void WidgetClusterViewer::show_search_progress(int k, int largest_k, int best_k, double best_score)
{
    labelSearchProgress->setText(
        status.searching(k, largest_k, best_k, best_score, RunStatus::Clock::now()));
}

void WidgetClusterViewer::preview_k(int k)
{
    if (!pushButtonPreview->isEnabled()) {
        return; // a run is at work
    }
    // A picked k asks for a fixed size, so the automatic choice is switched off before the run
    // reads the form.
    if (form->checkBoxAutoClusterSize->isChecked()) {
        form->checkBoxAutoClusterSize->click();
    }
    form->spinBoxK->setValue(k);
    start_work_thread(false);
}

void WidgetClusterViewer::open_report()
{
    const std::optional<QString> folder =
        chooseFolder(this, QStringLiteral("Open Report"), form->lineEditClusterTargetPath->text());
    // No value or an empty path means that the folder dialog was cancelled.
    if (folder && !folder->isEmpty()) {
        show_opened_report(*folder);
    }
}

void WidgetClusterViewer::compare_report()
{
    if (!results->shown()) {
        warn(QStringLiteral("There are no clusters to compare yet: press Preview or open a "
                            "report first. "));
        return;
    }
    const std::optional<QString> folder = chooseFolder(this, QStringLiteral("Compare With Report"),
                                                       form->lineEditClusterTargetPath->text());
    // Preview is tested after the dialog, because work may have begun while it was open.
    if (!folder || folder->isEmpty() || !pushButtonPreview->isEnabled()) {
        return;
    }
    labelSearchProgress->setText(RunLines::opening(*folder));
    // From here on the Stop button acts on the opening, and no run can be started from the
    // buttons.
    set_busy(true);
    const QString compared = *folder;
    opening = std::make_unique<ReportOpening>(
        this, compared,
        [this, compared](ReportReader::Opened &report) {
            set_busy(false);
            labelSearchProgress->clear();
            try {
                // The report read is only compared: the clusters on show remain the result. A
                // report that does not fit them ends in the exception caught below.
                results->compare_with(compared, report.data, report.sentences);
            } catch (const std::runtime_error &error) {
                warn(QStringLiteral("The report in %1 cannot be compared with the clusters "
                                    "shown: %2. ")
                         .arg(compared, QString::fromUtf8(error.what())));
            }
        },
        [this](const QString &why) {
            // An empty reason stands for a stop by the user, which gets a line of text but no
            // warning.
            labelSearchProgress->setText(why.isEmpty() ? RunLines::opening_stopped() : QString());
            set_busy(false);
            if (!why.isEmpty()) {
                warn(QStringLiteral("The report could not be opened: %1. ").arg(why));
            }
        });
}

void WidgetClusterViewer::show_opened_report(const QString &folder)
{
    // Tested before the progress line is cleared, so a refused opening does not wipe the text of
    // the work under way.
    if (!pushButtonPreview->isEnabled()) {
        warn(QStringLiteral("A clustering is under way: stop it before opening a report. "));
        return;
    }
    reset_interface();
    labelSearchProgress->setText(RunLines::opening(folder));
    set_busy(true);
    opening = std::make_unique<ReportOpening>(
        this, folder,
        [this, folder](ReportReader::Opened &report) {
            // Must come before the data is moved into the result below.
            labelSearchProgress->setText(RunLines::opened(report.data, folder));
            emit signal_report_folder(folder);
            // The basis for merging and splitting is left null; the preparer set in the
            // constructor can make one from the report's own sentences. The folder goes along as
            // the place this result came from.
            results->show_result(ClusterResult{std::move(report.data), std::move(report.sentences),
                                               std::move(report.run), QStringList(), nullptr,
                                               nullptr, folder});
            set_busy(false);
        },
        [this](const QString &why) {
            labelSearchProgress->setText(why.isEmpty() ? RunLines::opening_stopped() : QString());
            set_busy(false);
            if (!why.isEmpty()) {
                warn(QStringLiteral("The report could not be opened: %1. ").arg(why));
            }
        });
}

void WidgetClusterViewer::set_running(bool running)
{
    // This button's state also serves as the sign of being idle, which `preview_k`,
    // `compare_report` and `show_opened_report` test. Enabling it early would let two pieces of
    // work overlap.
    pushButtonPreview->setEnabled(!running);
    pushButtonStart->setEnabled(!running);
    pushButtonStop->setEnabled(running);
    if (running) {
        // The button just pressed is now disabled and cannot keep the focus. Stop can take it only
        // because it was enabled above.
        pushButtonStop->setFocus();
    }
    form->set_enabled(!running);
}

void WidgetClusterViewer::set_busy(bool busy)
{
    set_running(busy);
    // Busy gives the range 0 to 0, a moving bar without a measure, since an opening reports no
    // progress here; otherwise 0 to 1 shows an empty bar.
    progressBarClusters->setRange(0, busy ? 0 : 1);
    progressBarClusters->setValue(0);
    if (!busy) {
        opening.reset(); // its outcome may destroy it
    }
}

void WidgetClusterViewer::export_report()
{
    results->export_report(form->lineEditClusterTargetPath->text());
}

void WidgetClusterViewer::save_report()
{
    results->save_report();
}
