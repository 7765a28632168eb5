// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClusterChoices.h"
#include "ClusterData.h"
#include "ClusterReport.h"
#include "ClusterStability.h"
#include "EditBasis.h"
#include "PartsOfSpeech.h"
#include "PosTagger.h"
#include "RowSpace.h"
#include "RunRecord.h"
#include "SentenceFolder.h"
#include "SentencePlace.h"
#include "StabilityRuns.h"
#include "Stop.h"
#include "TermVocabulary.h"
#include "Weighting.h"
#include "WordCounter.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>

// The engine of the Text Clustering Tool. One object makes one run: it splits
// the .txt files of a folder into sentence files, counts a vocabulary of the
// chosen parts of speech, clusters the sentences with k-means on word counts,
// their TF-IDF weights or their place in a topic space (k found by a search
// or given), projects
// them onto two principal components, describes each cluster and, when
// asked, copies the sentence files into one folder per cluster beside the
// run's report. Built in the GUI thread, run on a worker thread; everything
// it produces leaves by its signals.
class ClusterOutput;

class ClusterFiles : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClusterFiles)

public:
    // Above this many sentences the stability runs cluster a fixed random
    // sample of this many.
    static constexpr int kStabilitySample = StabilityRuns::kSample;

    // What one run is asked to do, and what an earlier run hands over.
    struct Settings : ClusterChoices
    {
        // The sentence files and vocabulary of an earlier run, handed over.
        std::optional<QStringList> sent_paths;
        std::optional<WordCounter> vocabulary;
        // The tagger, loaded once and shared between runs; when none is
        // given, the run loads the one in tagger_folder (empty: the
        // resource folder's).
        std::shared_ptr<const PosTagger> tagger;
        QString tagger_folder;
        // Where the handed sentences came from, when known.
        std::optional<SentenceOrigins> origins;
        // Clusters made elsewhere: one whole number per sentence, in sentence
        // order, numbered 1 .. k by rising value. No k-means runs.
        std::optional<std::vector<qint64>> labels;
        // Up to this many sentences the k search holds the table of every
        // pair's distance; above it, it computes them as it goes.
        int max_cached_distances = static_cast<int>(numeric::KSearch::kCachedRows);
        // Each sentence made is written to a file of a scratch folder, for
        // whoever reads them after the run (the tab, a later run). False keeps
        // them in memory alone, which a million sentences need (writing and
        // removing a million files takes minutes): the run then has no
        // sentence folder, its sentence list names each file as the cluster
        // folders would, and those are written from the texts.
        bool scratch_files = true;
        // The clusters a Preview of these same settings made of the handed
        // sentences: Create Clusters writes them as they are (the clusters
        // the user looked at), without clustering again. Ignored unless it
        // labels every handed sentence.
        std::shared_ptr<const ClusterData> previewed;
        // What was changed in them after the Preview (ClusterEdits' records).
        QJsonArray previewed_edits;
        // Hand on what the clusters were made of (signal_edit_basis): the
        // rows and counts stay in memory after the run.
        bool keep_edit_basis = false;
        // The sentences of a report opened again, in memory, named as
        // sent_paths (which are not read), with the report's clusters: the
        // run makes only what those clusters were made of
        // (signal_edit_basis, with their centres and the sums behind their
        // silhouettes), clustering nothing and writing nothing.
        std::optional<QStringList> sent_texts;
        std::shared_ptr<const ClusterData> basis_of;
    };

    // `settings` with its directions and stability runs within the bounds
    // above: a settings file edited by hand gets the nearest value the run
    // can take.
    explicit ClusterFiles(Settings settings);
    static Settings bounded(Settings settings);
    ~ClusterFiles() override;

    // The tagger of a folder (empty: the resource folder's).
    static std::shared_ptr<const PosTagger> load_tagger(const QString &folder);

    const Settings &settings() const { return given; }
    // False once a stop was asked for.
    bool running() const { return still_running; }
    // Called at every stop test with its place; tests use it to stop there.
    void set_stop_test_hook(std::function<void(const char *where)> hook)
    {
        stop_test_hook = std::move(hook);
    }

    // The signals that end a run: exactly one of them comes last.
    static auto ends()
    {
        return std::make_tuple(&ClusterFiles::signal_finished, &ClusterFiles::signal_error,
                               &ClusterFiles::signal_failed);
    }

public slots:
    void main();
    void stop_running();

signals:
    void signal_processing_unknown(int minimum, int maximum);
    void signal_processing_exact(int done, int total);
    // The text pass: `done` of the `total` documents read so far.
    void signal_reading(int done, int total);
    // The sentence files handed over by an earlier run: `done` of the
    // `total` read so far, at most a thousand times a run.
    void signal_reading_kept(int done, int total);
    // The folder of the sentence files, before signal_sent_paths: hold it for
    // as long as the sentence files are needed.
    void signal_sentence_folder(const SentenceFolderHold &folder);
    void signal_sent_paths(const QStringList &paths);
    // Their texts, right after them, when no scratch folder holds them.
    void signal_sent_texts(const QStringList &texts);
    // Where those sentences came from, right after them.
    void signal_sentence_origins(const SentenceOrigins &origins);
    // The source files left out ("path: reason"), once, after the sentences
    // are made: files that are not regular, too large, unreadable, binary or
    // not UTF-8. The run goes on with the others.
    void signal_skipped_files(const QStringList &files);
    // The words of the chosen parts of speech as counted, before the
    // vocabulary's limits: what a later run on these sentences can be handed.
    void signal_word_counts(const WordCounter &counts);
    // The clustered vocabulary: words, or with Topics the terms, each named
    // by its most frequent word.
    void signal_vocabulary(const WordCounter &vocabulary);
    void signal_cluster_size(int k);
    // Right before signal_cluster_data, when asked for (keep_edit_basis):
    // what the clusters were made of, to merge and split them after the run.
    void signal_edit_basis(const SharedEditBasis &basis);
    void signal_cluster_data(const ClusterData &data);
    // Right after signal_cluster_data: every sentence's report row (origin
    // and text) and the run's record, enough to write its report later.
    void signal_report(const ReportSentences &sentences, const RunRecord &run);
    void signal_finished();
    // The settings make no clusters of these sentences: `reason` says why
    // when it is known (too many clusters asked for), else it is empty
    // (RunLines::no_clusters words it).
    void signal_error(const QString &reason);
    // A run that failed for another reason; the failure hook has it first.
    void signal_failed(const QString &message);
    // Something the user should know that did not stop the run.
    void signal_warning(const QString &message);
    // Before a k search over `sentences` tries k = 2 .. largest_k.
    void signal_search_planned(int sentences, int largest_k);
    // Before each k of the search, which tries k = 2 .. largest_k.
    void signal_search_progress(int k, int largest_k, int best_k, double best_score);
    // The cluster folders under way: `done` of `total` sentence files
    // written (at the start, every half per cent and at the end).
    void signal_writing(int done, int total);
    // A step of the run without a count of its own begins, in the words the
    // window shows: "Building the topic space", "Clustering the sentences
    // (k-means)", "Measuring how stable the clusters are", "Projecting the
    // sentences onto the plot", "Describing the clusters", "Crossing the
    // clusters with their groupings".
    void signal_phase(const QString &phase);

private:
    void run();
    // run(), ended as stopped when a computation in flight gives up.
    void runUntilStopped();
    bool stopped(const char *where);
    // Asks stopped(where) for a computation that may give up midway.
    numeric::StopCheck stopCheck(const char *where);
    void endWithProgress();
    // Ends a run a stop test cut short.
    void finishStopped();
    bool makeSentences();
    bool readHandedSentences();
    // Fills what the clusters were made of beside their words: the counts
    // and rows taken, `clustered` the sentences that keep a cluster (empty:
    // every one).
    void hand(EditBasis &made, numeric::SparseRows &counts, numeric::HeldRows &rows,
              const std::vector<int> &clustered) const;
    // What the clusters of basis_of were made of, handed on (the counts
    // and rows taken).
    void deliverBasisOf(numeric::SparseRows &counts, numeric::HeldRows &rows,
                        const std::vector<int> &takingPart, const TermVocabulary &terms);
    // The k of the best silhouette (0 when no score is positive), with
    // Topics the knee of the curve; nothing when a stop test ended the run
    // inside the search.
    std::optional<int> searchK(const numeric::Rows &X, int largest_k);
    // The search on the rows that take part, timed, its k told.
    // `rows` are read in place (TakenRows) and whole again after.
    std::optional<int> searchedK(numeric::HeldRows &rows, const std::vector<int> &clustered);
    // The weighting's rows of the sentences, timed.
    numeric::HeldRows makeRows(const QStringList &words, const numeric::SparseRows &termCounts);
    // Why no sentence takes part.
    static QString noSentenceReason(const std::vector<Fragment> &setAside);
    // The k of the labels given for the n sentences that take part.
    int labelsK(int n) const;
    // Whether k clusters can be made of n sentences; says why not.
    bool fits(int clusters, int n);
    // The final k-means, its projection and profile; nothing when stopped.
    // `clustered` lists the rows that take part (all when empty); the others
    // are set aside for the reasons given, or without reasons join a
    // neighbour's cluster.
    // `rows` are read in place (TakenRows) and whole again after.
    std::optional<ClusterData> cluster(const numeric::SparseRows &terms, numeric::HeldRows &rows,
                                       const std::vector<int> &clustered,
                                       std::vector<Fragment> setAside, int k,
                                       const TermVocabulary &termWords);
    // The rows that take part, and why each of the others is set aside
    // (none: every row that does not take part joins a neighbour).
    std::vector<int> clusteredRows(const numeric::SparseRows &terms, const numeric::Rows &X,
                                   std::vector<Fragment> &setAside) const;
    // After the k-means, the sentences far from every centre leave their
    // clusters as of no topic (where the space and the choices say so).
    void setAsideNoTopic(const numeric::Rows &taking, ClusterData &data,
                         const std::vector<int> &clustered, std::vector<Fragment> &setAside);
    std::vector<ClusterReport::Sentence> reportSentences(const QStringList &files);
    RunRecord runRecord(const ClusterData &data) const;
    // Hands the result on, and writes the folders and the report.
    void deliver(const ClusterData &data, const ClusterOutput &output,
                 const QJsonArray &edits = {});

    const Settings given;
    const std::shared_ptr<const PosTagger> tagger;
    SentenceFolderHold scratch;
    QStringList sentence_files;
    QStringList sentence_texts; // in sentence_files order
    QStringList documents;      // the source documents of the sentences, when known
    SentencePlaces sentence_places;
    WordCounter vocabulary;
    const std::unique_ptr<const RowSpace> space;
    ClusterData::SearchResult search;
    std::shared_ptr<EditBasis> basis; // being made, when asked for
    // The sentences that keep a cluster after the k-means, rising; empty:
    // every one.
    std::vector<int> described;
    std::function<void(const char *)> stop_test_hook;
    std::atomic<bool> still_running{false};
    // Set by stop_running and never cleared: a stop pressed before the run
    // got going is not lost.
    std::atomic<bool> stop_requested{false};
    QElapsedTimer clock;
    QString started;                                 // the time the run began, for its record
    std::vector<std::pair<QString, double>> seconds; // the time each phase took
};
