// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClusterData.h"
#include "ClusterReport.h"
#include "PartsOfSpeech.h"
#include "PosTagger.h"
#include "SentenceFolder.h"
#include "SentencePlace.h"
#include "Weighting.h"
#include "WordCounter.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

// The engine of the Text Clustering Tool. One object makes one run: it splits
// the .txt files of a folder into sentence files, counts a vocabulary of the
// chosen parts of speech, clusters the sentences with k-means on word counts
// or their TF-IDF weights (k found by a silhouette search or given), projects
// them onto two principal components, describes each cluster and, when
// asked, copies the sentence files into one folder per cluster beside the
// run's report. Built in the GUI thread (the tagger loads there), run on a
// worker thread; everything it produces leaves by its signals.
class ClusterFiles : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClusterFiles)

public:
    // What one run is asked to do.
    struct Settings
    {
        QString source_folder_path;
        // The sentence files and vocabulary of an earlier run, handed over.
        std::optional<QStringList> sent_paths;
        std::optional<WordCounter> vocabulary;
        QString target_folder_path;
        PartsOfSpeech parts_of_speech = PartsOfSpeech::all();
        int no_of_clusters = 2;
        bool auto_custer_size = true;
        int no_of_features = -1; // -1 or 0: no limit
        int min_freq = 1;
        bool create_output = false;
        QString tagger_folder;             // empty: the resource folder's
        std::optional<int> max_k;          // bound of the k search
        std::optional<std::uint64_t> seed; // of the final k-means
        Weighting weighting = Weighting::Counts;
        // Where the handed sentences came from, when known.
        std::optional<SentenceOrigins> origins;
        // A folder for the report alone, without cluster folders; empty: none.
        QString report_folder_path;
        // Clusters made elsewhere: one whole number per sentence, in sentence
        // order, numbered 1 .. k by rising value. No k-means runs.
        std::optional<std::vector<qint64>> labels;
        // Where to write the clustered matrix in LIBSVM format; empty: nowhere.
        QString matrix_path;
        // Report texts that begin like a formula get a leading apostrophe,
        // so that a spreadsheet shows them instead of running them.
        bool spreadsheet_safe = false;
        // Up to this many sentences the k search holds the table of every
        // pair's distance; above it, it computes them as it goes.
        int max_cached_distances = 6000;
    };

    // Loads the tagger from the settings' folder.
    explicit ClusterFiles(Settings settings);
    // The same settings one by one, in the order of their fields.
    ClusterFiles(QString source_folder_path, std::optional<QStringList> sent_paths,
                 std::optional<WordCounter> vocabulary, QString target_folder_path, bool get_adj,
                 bool get_adp, bool get_conj, bool get_noun, bool get_pronoun, bool get_adv,
                 bool get_verbs, int no_of_clusters, bool auto_custer_size, int no_of_features,
                 int min_freq, bool create_output, const QString &tagger_folder = QString());
    ~ClusterFiles() override;

    // Optional settings of the command-line driver; a run without them is as the tab makes it.
    void set_max_k(std::optional<int> bound) { search_bound = bound; }
    void set_seed(std::optional<std::uint64_t> seed) { final_seed = seed; }
    std::optional<int> max_k_bound() const { return search_bound; }
    // Called at every stop test with its place; tests use it to stop there.
    void set_stop_test_hook(std::function<void(const char *where)> hook)
    {
        stop_test_hook = std::move(hook);
    }

    // True when `target` is `source` or lies below it (links resolved): the
    // next run would read the cluster folders as source text.
    static bool target_inside_source(const QString &source, const QString &target);

    QStringList get_doc_paths(const QString &path);
    QStringList get_doc_sentences(const QString &path) const;
    QString save_sent(const QString &temp_dir, int doc_id, int sent_id,
                      const QString &sentence) const;
    void append_vocabulary(const QString &sentence);
    void filter_vocabulary();
    // The k of the best silhouette for k = 2 .. max_k - 1 (0 when no score is
    // positive); nothing when a stop test ended the run inside the search.
    std::optional<int> find_optimal_k(const numeric::SparseRows &X, int max_k);
    // Fails when writing this run's output would remove the cluster folders
    // of an earlier run that this run reads, or leave them without a report.
    void refuse_clearing_what_is_needed() const;
    // Every k the last search tried, with its silhouette and inertia.
    const std::vector<ClusterData::SearchPoint> &search_points() const { return search_curve; }
    // The cluster folders of a labelling: in order of their labels' first
    // occurrence, then by size, each with its sentences in order.
    std::vector<std::pair<ClusterReport::Folder, QList<int>>>
    cluster_folders(const ClusterData::KMeans &kmeans) const;
    void output_clusters(const ClusterData::KMeans &kmeans);

    const QString source_folder_path;
    const QString target_folder_path;
    const bool get_adj;
    const bool get_adp;
    const bool get_conj;
    const bool get_noun;
    const bool get_pronoun;
    const bool get_adv;
    const bool get_verbs;
    const int no_of_clusters;
    const bool auto_custer_size; // name kept for compatibility
    const int no_of_features;    // 0: no limit
    const int min_freq;
    const bool create_output;
    const Weighting weighting;
    const QString report_folder_path;
    const std::optional<std::vector<qint64>> given_labels;
    const QString matrix_path;
    const bool spreadsheet_safe;
    const Eigen::Index max_cached_distances;
    std::atomic<bool> still_running{false};

    QStringList sent_paths;
    WordCounter vocabulary;
    // The source documents of a run that made its sentences, and where each
    // sentence came from (in sent_paths order).
    QStringList documents;
    SentencePlaces sentence_places;

public slots:
    void main();
    void stop_running();

signals:
    void signal_processing_unknown(int minimum, int maximum);
    void signal_processing_exact(int done, int total);
    // The folder of the sentence files, before signal_sent_paths: hold it for
    // as long as the sentence files are needed.
    void signal_sentence_folder(const SentenceFolderHold &folder);
    void signal_sent_paths(const QStringList &paths);
    // Where those sentences came from, right after them.
    void signal_sentence_origins(const SentenceOrigins &origins);
    // The source files left out ("path: reason"), once, after the sentences
    // are made: files that are not regular, too large, unreadable, binary or
    // not UTF-8. The run goes on with the others.
    void signal_skipped_files(const QStringList &files);
    void signal_vocabulary(const WordCounter &vocabulary);
    void signal_cluster_size(int k);
    void signal_cluster_data(const ClusterData &data);
    // Right after signal_cluster_data: every sentence's report row (origin
    // and text) and the run's record, enough to write its report later.
    void signal_report(const ReportSentences &sentences, const QJsonObject &run);
    void signal_finished();
    // The settings make no clusters of these sentences: `reason` says why
    // when it is known (too many clusters asked for), else it is empty.
    void signal_error(const QString &reason);
    // A run that failed for another reason; the failure hook has it first.
    void signal_failed(const QString &message);
    // Something the user should know that did not stop the run.
    void signal_warning(const QString &message);
    // Before each k of the search.
    void signal_search_progress(int k, int max_k, int best_k, double best_score);

private:
    // A document read, split and (when the vocabulary is to be counted)
    // tagged: its sentences in order, or why it cannot be used.
    struct Prepared
    {
        struct Sentence
        {
            QString text;
            QString path; // of its sentence file
            SentencePlace place;
            QStringList words; // lower-cased, of the parts of speech counted
        };
        std::vector<Sentence> sentences;
        bool usable = false;
        QString unusable;
    };

    void run();
    bool stopped(const char *where);
    void endWithProgress();
    bool buildSentences();
    bool readHandedSentences();
    bool buildVocabulary();
    bool counts(const QString &tag) const;
    Prepared prepare(const QString &path, bool tag) const;
    QStringList countedWords(const std::vector<PosTagger::Token> &tokens) const;
    // work(i) for i in 0 .. count-1 on the threads, a batch at a time; use(i,
    // result) in order on this thread. False when use() ended it early. Work
    // reads shared lists with at(): a non-const [] may detach them under the
    // other threads.
    template <class Work, class Use>
    bool inBatches(int count, Work work, Use use);

    void walk(const QString &folder, QStringList &found);
    // The final k-means, its projection and profile; nothing when stopped.
    std::optional<ClusterData> cluster(const numeric::SparseRows &counts,
                                       const numeric::SparseRows &rows, int k,
                                       const QStringList &words);
    std::vector<ClusterReport::Sentence> reportSentences(const QStringList &files) const;
    QJsonObject runRecord(const ClusterData &data) const;
    void writeOutput(const ClusterData &data);

    const PosTagger tagger;
    const PartsOfSpeech parts_of_speech;
    SentenceFolderHold scratch;
    QStringList skipped;
    QStringList sentence_texts; // in sent_paths order
    WordCounter counted;        // words of the sentences as they are made
    const bool sentences_given;
    const bool vocabulary_given;
    std::optional<int> search_bound;
    double search_best_score = 0;
    std::vector<ClusterData::SearchPoint> search_curve; // of the last k search
    std::optional<std::uint64_t> final_seed;
    std::function<void(const char *)> stop_test_hook;
    // Set by stop_running and never cleared: a stop pressed before the run
    // got going is not lost.
    std::atomic<bool> stop_requested{false};
    QElapsedTimer clock;
    QString started;     // the time the run began, for its record
    QJsonObject seconds; // the time each phase took
};
