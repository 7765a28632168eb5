// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClusterData.h"
#include "ClusterReport.h"
#include "EngineRun.h"
#include "Prompter.h"
#include "SearchEstimate.h"
#include "SentenceBox.h"
#include "SentenceFolder.h"
#include "SentencePlace.h"
#include "WordCounter.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class ClusterFiles;
class ClusterPlot;
class ClusterTable;
class QSettings;
class SearchCurvePlot;
class NavigationToolbar2;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QThread;

// The "Text Clustering Tool" tab: folders, parts of speech and limits above a
// scatter plot of the sentences. "Preview" clusters and plots; "Create
// Clusters" also copies the sentences into one folder per cluster. Runs go to
// a worker thread. The sentence files and the vocabulary of a run are kept
// and handed to the next, until a setting they depend on changes.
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

    // The tab's folders and choices, kept between launches.
    void save_settings(QSettings &settings) const;
    void restore_settings(const QSettings &settings);

    bool do_sanity_test_dont_use_non_empty_target_folder();

    QLineEdit *lineEditClusterSourcePath = nullptr;
    QPushButton *pushButtonChooseClusterSource = nullptr;
    QLineEdit *lineEditClusterTargetPath = nullptr;
    QPushButton *pushButtonChooseClusterTarget = nullptr;
    QCheckBox *checkBoxAdjectives = nullptr;
    QCheckBox *checkBoxAdpositions = nullptr;
    QCheckBox *checkBoxConjunctions = nullptr;
    QCheckBox *checkBoxNouns = nullptr;
    QCheckBox *checkBoxPronouns = nullptr;
    QCheckBox *checkBoxAderbs = nullptr;
    QCheckBox *checkBoxVerbs = nullptr;
    QSpinBox *spinBoxF = nullptr;
    QSpinBox *spinBoxMinF = nullptr;
    QComboBox *comboBoxWeighting = nullptr;
    QSpinBox *spinBoxK = nullptr;
    QSpinBox *spinBoxMaxK = nullptr;
    QCheckBox *checkBoxAutoClusterSize = nullptr;
    QPushButton *pushButtonPreview = nullptr;
    QPushButton *pushButtonStart = nullptr;
    QPushButton *pushButtonStop = nullptr;
    QProgressBar *progressBarClusters = nullptr;
    QLabel *labelSearchProgress = nullptr;
    ClusterPlot *canvas = nullptr;
    NavigationToolbar2 *toolbar = nullptr;
    // The silhouette of every k of the last search; hidden until there is one.
    SearchCurvePlot *searchCurve = nullptr;
    // The clusters of the shown result; selecting rows highlights them.
    ClusterTable *clusterTable = nullptr;
    // Finds the shown sentences holding a word or phrase (Ctrl+F).
    QLineEdit *lineEditFind = nullptr;
    QLabel *labelFindCount = nullptr;

    // The caches handed to every new engine; none until a run sends them.
    std::optional<QStringList> sent_paths;
    std::optional<SentenceOrigins> sent_origins;
    std::optional<WordCounter> vocabulary;
    // The sentence files of the points on the canvas: they stay readable
    // until the next result is drawn, whatever happens to the caches.
    QStringList plotted_paths;

    // The clustering run under way or last ended; none before the first.
    std::unique_ptr<EngineRun<ClusterFiles>> job;

public slots:
    void start_work_thread(bool create_output);
    void stop_work_thread();
    void finished_work_thread();
    void reset_interface();
    void reset_vocabulary();
    void reset_caches();
    void toggle_auto_cluster_size();
    void choose_source_folder();
    void choose_target_folder();
    void add_sent_paths(const QStringList &values);
    void add_vocabulary(const WordCounter &values);
    void report_error(const QString &reason = QString());
    void report_failure(const QString &message);
    void show_plt(const ClusterData &result);
    void canvas_onclick(const QList<int> &sentences);
    void show_search_progress(int k, int largest_k, int best_k, double best_score);
    // Previews the clusters of `k` (a k picked on the search curve).
    void preview_k(int k);
    // The report rows and record of the shown result.
    void show_report(const ReportSentences &sentences, const QJsonObject &run);
    // Writes the shown result's report into a folder the user chooses.
    void export_report();
    // Marks the shown sentences holding `phrase`, ignoring case.
    void find_sentences(const QString &phrase);
    // Centres the next of the found sentences.
    void find_next();
    // What the pointer resting on `sentence` shows.
    QString hover_text(int sentence) const;

private:
    void tweak_interface();
    void create_connections();
    void set_options_enabled(bool enabled);
    void warn(const QString &text);
    QList<QWidget *> optionWidgets() const;
    QList<QCheckBox *> optionBoxes() const;

    void show_skipped_files();
    void show_warnings();
    void keep_stopped_search();
    void confirm_written_output();
    void show_hover(int sentence, const QPoint &global);
    void refresh_highlight();
    SentenceBox::Content sentence_content(int sentence, const QString &path, const QString &text,
                                          int together) const;

public:
    // Removes the scratch folders of the sentences the tab knows, whoever
    // still holds them: for a process that ends without unwinding.
    void discard_sentence_folders();

private:
    // Holders of sentence folders: the run's own, the cached list's and the
    // drawn points'. A folder goes when none of them needs it any more.
    SentenceFolderHold runFolder;
    SentenceFolderHold cacheFolder;
    SentenceFolderHold plottedFolder;
    QStringList skippedFiles;
    QStringList warnings; // of the run under way
    // Where the k search under way has got to, and whether Stop was pressed.
    struct SearchSoFar
    {
        int k = 0;
        int best_k = 0;
        double best_score = 0;
    };
    std::optional<SearchSoFar> searchSoFar;
    bool stopPressed = false;
    bool resultShown = false;
    bool runFailed = false;
    // Where the run under way writes its cluster folders; empty for a Preview.
    QString writingTo;
    int shownClusters = 0;
    int shownSentences = 0;
    // The seed of the last Preview and the settings it ran with: Create
    // Clusters with the same settings writes exactly the previewed clusters.
    struct PreviewSeed
    {
        QString settings;
        std::uint64_t seed = 0;
    };
    std::optional<PreviewSeed> previewSeed;
    // Of the k search under way.
    std::optional<SearchEstimate> searchEstimate;
    // The result on the plot: its clusters, report rows and record.
    std::optional<ClusterData> shownResult;
    ReportSentences shownRows;
    // Their texts with runs of blanks made one, as the find field matches them.
    QStringList findableTexts;
    QJsonObject shownRun;
    // The sentences the find field matched, and the one centred last.
    std::vector<int> found;
    int foundAt = -1;
    QString journalUrl;
    SentenceShower showSentence;
    Prompter prompter = Prompter::dialogs();
    FolderChooser chooseFolder;
    QString taggerFolder;
    std::function<void(ClusterFiles &)> engineSetup;
};
