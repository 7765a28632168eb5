// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CollectionPace.h"
#include "CollectionSummary.h"
#include "EngineRun.h"
#include "PlosConfig.h"
#include "PlosSearch.h"
#include "Prompter.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSettings;
class QSpinBox;
class QSplitter;
class BackgroundCall;
struct CollectorChoices;
class QThread;
class WidgetPlosFields;
class WidgetPlosQuery;
class WidgetPlosResultsTable;
class WidgetPlosTree;

// The "Text Collection Tool" tab: query builder, subject categories, fields
// and results under a row of controls. "Find hits" counts in the GUI thread;
// "Create Corpus" runs a collection on a worker thread of its own.
class WidgetPlosCollector : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WidgetPlosCollector)

public:
    // Lets the user pick an existing folder: parent, title, starting folder.
    using FolderChooser =
        std::function<std::optional<QString>(QWidget *, const QString &, const QString &)>;

    explicit WidgetPlosCollector(const PlosConfig &config = PlosConfig(),
                                 QWidget *parent = nullptr);
    // A run still at work is asked to stop, and waited for.
    ~WidgetPlosCollector() override;

    void setFolderChooser(FolderChooser chooser);
    // Tests answer the tab's messages through their own.
    void setPrompter(Prompter prompter);
    // Applied to each run's engine before its thread starts (tests hold a
    // run at its pauses with it).
    void setEngineSetup(std::function<void(PlosSearch &)> setup);
    // Seconds a run pauses after each page (and half as long after an
    // article with downloads); 5 unless changed.
    void setSleepTime(double seconds);
    // Hands a folder to the desktop; replaced in tests.
    void setFolderOpener(std::function<void(const QString &)> opener);
    // The clock of the progress line's pace; replaced in tests.
    void setClock(std::function<CollectionPace::Clock::time_point()> clock);

    // The tab's folder, limit and fields, kept between launches.
    void save_settings(QSettings &settings) const;
    void restore_settings(const QSettings &settings);
    // The panes those are kept in.
    CollectorChoices choices() const;

    // Each is true when the action must not go ahead. The folder check asks
    // whether to write into a folder that is not empty, or, when it holds an
    // unfinished collection of the same query, whether to resume it.
    bool do_sanity_test_dont_use_non_empty_project_folder();
    bool do_sanity_test_sections_empty(const QStringList &req_fields) const;
    bool do_sanity_test_query_viewer_empty() const;
    bool do_sanity_test_categories_empty(const QStringList &active_paths) const;

    WidgetPlosQuery *plosQueryWindow = nullptr;
    WidgetPlosTree *plosTree = nullptr;
    WidgetPlosFields *plosFields = nullptr;
    WidgetPlosResultsTable *plosResultsTable = nullptr;
    QLineEdit *lineEditProjectPath = nullptr;
    QPushButton *pushButtonChooseProject = nullptr;
    QCheckBox *checkBoxMaxHits = nullptr;
    QSpinBox *spinBoxMaxHits = nullptr;
    QPushButton *pushButtonSearch = nullptr;
    QPushButton *pushButtonStart = nullptr;
    QPushButton *pushButtonStop = nullptr;
    // Opens the corpus folder once a run has ended.
    QPushButton *pushButtonOpenFolder = nullptr;
    QSplitter *splitterLeftRight = nullptr;

    // The engine and thread of the latest run.
    // The collection run under way or last ended; none before the first.
    std::unique_ptr<EngineRun<PlosSearch>> job;

public slots:
    void toggle_max_hits();
    void get_search_hit_count();
    void start_work_thread();
    void stop_work_thread();
    void choose_project_folder();
    void finished_word_thread();
    void reset_interface();
    void open_corpus_folder();

private:
    void tweak_interface();
    void create_connections();
    void show_hit_progress(int done, int total);
    void warn(const QString &text);
    // The run the tab's controls describe.
    PlosSearch::Settings run_settings() const;
    std::optional<PlosSearch::Unfinished> unfinished_collection() const;
    // While a count is under way the inputs and Create Corpus wait, and
    // Stop gives the count up.
    void set_counting(bool on);
    void count_failed(const std::exception_ptr &failure);
    // Locks or frees the run's inputs (fields, query, categories, folder, limit).
    void set_inputs_enabled(bool enabled);

    const PlosConfig config;
    FolderChooser chooseFolder;
    Prompter prompter = Prompter::dialogs();
    std::function<void(PlosSearch &)> engineSetup;
    double sleep_time = 5;
    std::optional<QString> runFailure;
    std::unique_ptr<BackgroundCall> counting; // the count under way
    std::optional<CollectionSummary> runSummary;
    // Of the run under way: how many articles it is to write, whether it
    // resumes the folder's collection, how many it found collected already,
    // and its pace.
    int runLimit = 0;
    bool resumeChosen = false;
    int runAlready = 0;
    std::optional<CollectionPace> runPace;
    std::function<void(const QString &)> openFolder;
    std::function<CollectionPace::Clock::time_point()> now = &CollectionPace::Clock::now;
};
