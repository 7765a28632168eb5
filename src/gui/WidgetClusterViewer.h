// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BackgroundRelease.h"
#include "ClusterData.h"
#include "ClusterReport.h"
#include "ClusterSession.h"
#include "EngineRun.h"
#include "Prompter.h"
#include "ReadingLine.h"
#include "ReportOpening.h"
#include "RunStatus.h"
#include "SearchForecast.h"
#include "SearchProgress.h"
#include "SentenceBox.h"
#include "SentencePlace.h"
#include "WordCounter.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class ClusterFiles;
class ClusterForm;
class ClusterResultView;
class QSettings;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QThread;

// The "Text Clustering Tool" tab: folders, parts of speech and limits above
// the result view. "Preview" clusters and plots; "Create Clusters" also
// copies the sentences into one folder per cluster. Runs go to a worker
// thread. What is kept from run to run, and when it is dropped, is the
// session's business.
class WidgetClusterViewer : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WidgetClusterViewer)

public:
    using FolderChooser =
        std::function<std::optional<QString>(QWidget *, const QString &, const QString &)>;
    // Shows a clicked sentence; tests look at what would be shown instead.
    using SentenceShower = std::function<void(QWidget *, const SentenceBox::Content &)>;

    explicit WidgetClusterViewer(const QString &source_path = QString(),
                                 const QString &target_path = QString(), QWidget *parent = nullptr);
    // A run still at work is asked to stop, and waited for.
    ~WidgetClusterViewer() override;

    void setFolderChooser(FolderChooser chooser);
    // Tests answer the tab's messages through their own.
    void setPrompter(Prompter prompter);
    // Where each run's engine loads its tagger; the resource folder's model when empty.
    void setTaggerFolder(const QString &folder);
    // Applied to each run's engine before its thread starts (tests stop runs with it).
    void setEngineSetup(std::function<void(ClusterFiles &)> setup);
    void setSentenceShower(SentenceShower shower);
    // The journal site whose article pages the sentence box links to.
    void setJournalUrl(const QString &url);

    bool do_sanity_test_dont_use_non_empty_target_folder();

    // The folders and choices.
    ClusterForm *form = nullptr;
    QPushButton *pushButtonPreview = nullptr;
    QPushButton *pushButtonStart = nullptr;
    QPushButton *pushButtonStop = nullptr;
    QProgressBar *progressBarClusters = nullptr;
    QLabel *labelSearchProgress = nullptr;
    // The result shown below the form.
    ClusterResultView *results = nullptr;

    // How long a k search may take before the user is asked to bound it.
    void setSearchBudget(std::chrono::seconds budget) { searchBudget = budget; }

    // What is kept from run to run.
    const ClusterSession &session() const { return clusterSession; }

    // The clustering run under way or last ended; none before the first.
    std::unique_ptr<EngineRun<ClusterFiles>> job;
    // Frees the engines of earlier runs off the window's thread.
    BackgroundRelease releaser;
    // The report being read, while it is.
    std::unique_ptr<ReportOpening> opening;

signals:
    // A report folder was opened, saved or exported: one to offer again.
    void signal_report_folder(const QString &folder);

public slots:
    void start_work_thread(bool create_output);
    void stop_work_thread();
    void finished_work_thread();
    void reset_interface();
    void reset_vocabulary();
    void reset_caches();
    void add_sent_paths(const QStringList &values);
    void add_vocabulary(const WordCounter &values);
    void report_error(const QString &reason = QString());
    void report_failure(const QString &message);
    // A warning that ends a run: the run's finish waits until it is read.
    void warn_before_finishing(const QString &text);
    // `terms`: the size of the clustered vocabulary; with a weighting of
    // `dimensions` it differs from the columns clustered, the space's
    // directions.
    void show_plt(const ClusterData &result, int terms, bool dimensions);
    void show_search_progress(int k, int largest_k, int best_k, double best_score);
    // The text pass under way: documents read of all.
    void show_reading(ReadingLine::Source source, int done, int total);
    // The cluster folders under way.
    void show_writing(int done, int total);
    // Previews the clusters of `k` (a k picked on the search curve).
    void preview_k(int k);
    // The report rows and record of the shown result.
    void show_report(const ReportSentences &sentences, const RunRecord &run);
    // Writes the shown result's report into a folder the user chooses.
    void export_report();
    void save_report();
    // Shows the report of a folder the user chooses, as it was written.
    void open_report();
    // Opens another report of the sentences shown and crosses the clusters
    // shown with its clusters.
    void compare_report();
    // Shows the report in `folder`, read on a thread of its own while the
    // tab offers Stop; says why when it cannot.
    void show_opened_report(const QString &folder);
    // While a run or a reading is at work, the buttons that start one and
    // the form wait, and Stop is offered.
    void set_running(bool running);
    // A report being read: as a run, with a busy bar; Stop gives it up.
    void set_busy(bool busy);

private:
    void tweak_interface();
    void create_connections();
    void warn(const QString &text);

    void show_skipped_files();
    void show_warnings();
    // The line the run's end leaves, and a stopped search's best k kept.
    void show_end();
    void confirm_written_output();
    // A search forecast to run over the budget without a Max k is stopped
    // before its first k, and the user asked for a bound.
    void check_search_plan(int sentences, int largest_k);
    void ask_for_a_bound();

    ClusterSession clusterSession;
    // The result of the run under way, until its report rows come.
    std::optional<ClusterData> pendingData;
    SharedEditBasis pendingBasis; // what pendingData was made of
    QStringList skippedFiles;
    QStringList warnings; // of the run under way
    // What the status line says of the run under way.
    RunStatus status;
    bool warningOpen = false;    // a warning that ends the run is shown
    bool finishWhenRead = false; // the thread ended while it was
    // A search stopped by check_search_plan: its sentences and largest k.
    std::optional<std::pair<int, int>> searchTooLong;
    // The user chose to search every k, however long: not asked again until
    // the source changes.
    bool longSearchAccepted = false;
    std::chrono::seconds searchBudget = SearchForecast::kBudget;
    Prompter prompter = Prompter::dialogs();
    FolderChooser chooseFolder;
    std::function<void(ClusterFiles &)> engineSetup;
};
