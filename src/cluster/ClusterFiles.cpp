// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterFiles.h"

#include "ClusterOutput.h"
#include "ClusterProfile.h"
#include "ClusteredRows.h"
#include "ExceptionHandler.h"
#include "Fail.h"
#include "GetBaseNames.h"
#include "KMeans.h"
#include "KSearch.h"
#include "LibsvmFile.h"
#include "Pca.h"
#include "ReportBasis.h"
#include "SentenceCategories.h"
#include "SentenceCorpus.h"
#include "StabilityRuns.h"
#include "TakenRows.h"
#include "TopicRows.h"
#include "Vectorizer.h"
#include "Weightings.h"

#include <QDateTime>

#include <algorithm>
#include <numeric>
#include <random>
#include <stdexcept>

// An empty folder stands for the tagger kept with the program's resources; any other is loaded as
// given.
std::shared_ptr<const PosTagger> ClusterFiles::load_tagger(const QString &folder)
{
    return std::make_shared<const PosTagger>(
        PosTagger::load(folder.isEmpty() ? GetBaseNames(GetBaseNames::sourceFolderForThisProgram())
                                               .resource_path(QStringLiteral("en_tagger"))
                                         : folder));
}

// The limits are applied before the settings are stored, so all later code may rely on them: dims
// is at least 1, and a negative number of stability runs becomes 0, which cluster() takes as not
// measuring at all.
ClusterFiles::Settings ClusterFiles::bounded(Settings settings)
{
    settings.dims = std::clamp(settings.dims, 1, ClusterChoices::kMostDims);
    settings.stability_runs =
        std::clamp(settings.stability_runs, 0, ClusterChoices::kMostStabilityRuns);
    return settings;
}

// The other members here are filled from `given`, not from the parameter, which has been moved
// from. Members are initialised in the order the class declares them, so `given` has to stay
// declared ahead of them.
ClusterFiles::ClusterFiles(Settings settings)
    : given(bounded(std::move(settings)))
    , tagger(given.tagger ? given.tagger : load_tagger(given.tagger_folder))
    , sentence_files(given.sent_paths.value_or(QStringList()))
    , documents(given.origins ? given.origins->documents : QStringList())
    , sentence_places(given.origins ? given.origins->places : SentencePlaces())
    , vocabulary(given.vocabulary.value_or(WordCounter()))
    , space(Weightings::space(given.weighting, given.dims))
{
    // Qt can pass a type of our own through a queued signal, as between threads, only once it is
    // registered; a new type in a signal needs its line here too.
    qRegisterMetaType<WordCounter>();
    qRegisterMetaType<ClusterData>();
    qRegisterMetaType<SentenceFolderHold>();
    qRegisterMetaType<SentenceOrigins>();
    qRegisterMetaType<ReportSentences>();
    qRegisterMetaType<RunRecord>();
    qRegisterMetaType<SharedEditBasis>();
}

ClusterFiles::~ClusterFiles() = default;

// Interrupts nothing by itself: the run ends at the next point that calls stopped() or reads
// still_running.
void ClusterFiles::stop_running()
{
    stop_requested = true;
    still_running = false;
}

// The hook comes before the flag is read, so a hook that asks for a stop at `where` is obeyed by
// this same check. The name serves the hook alone.
bool ClusterFiles::stopped(const char *where)
{
    if (stop_test_hook) {
        stop_test_hook(where);
    }
    return !still_running;
}

void ClusterFiles::finishStopped()
{
    endWithProgress();
    emit signal_finished();
}

// The pair (0, 0) announces work of unknown length and (0, 1) its end; the full count after it
// leaves the exact progress complete, also when a phase was broken off.
void ClusterFiles::endWithProgress()
{
    emit signal_processing_unknown(0, 1);
    emit signal_processing_exact(1, 1);
}

// False means that the run was stopped and signal_finished has already gone out, so the caller
// just returns.
bool ClusterFiles::makeSentences()
{
    const QString &source = given.source_folder_path;
    emit signal_processing_unknown(0, 0);
    QStringList skipped;
    documents = SentenceCorpus::documents_below(source, skipped);
    emit signal_processing_unknown(0, 1);
    if (documents.isEmpty()) {
        fail(QStringLiteral("There are no .txt files below %1").arg(source));
    }
    // With scratch files the sentences go into this folder; without, the path handed to the corpus
    // is empty and the texts are sent by signal instead.
    if (given.scratch_files) {
        scratch = SentenceFolder::create();
        emit signal_sentence_folder(scratch);
    }
    SentenceCorpus corpus(tagger, given.parts_of_speech);
    // Of the two stop checks the first passes the test hook with the name of a place, while the
    // second reads the bare flag.
    const SentenceCorpus::Hooks hooks{[this](const char *where) { return stopped(where); },
                                      [this] { return bool(still_running); },
                                      [this](int done, int total) {
                                          emit signal_processing_exact(done, total);
                                          emit signal_reading(done, total);
                                      }};
    // Words are counted only when no vocabulary was given; take_counts() below is called under the
    // same condition.
    if (!corpus.make(documents, scratch ? scratch->path() : QString(), !given.vocabulary, hooks)) {
        emit signal_finished();
        return false;
    }
    skipped << corpus.skipped();
    if (!skipped.isEmpty()) {
        emit signal_skipped_files(skipped);
    }
    // Tested after the skipped files were reported, so that the list of them is out even when not
    // one document is left.
    if (corpus.used() == 0) {
        fail(QStringLiteral("None of the .txt files below %1 could be read as text").arg(source));
    }
    sentence_files = corpus.files();
    sentence_texts = corpus.texts();
    sentence_places = corpus.places();
    if (!given.vocabulary) {
        vocabulary = corpus.take_counts();
    }
    emit signal_sent_paths(sentence_files);
    if (!scratch) {
        emit signal_sent_texts(sentence_texts);
    }
    // These are the two things the constructor takes back from `given.origins`, so a later run on
    // the same sentences can still tell where each came from.
    emit signal_sentence_origins(SentenceOrigins{documents, sentence_places});
    return true;
}

// Does for handed sentences what makeSentences() does for a folder, with the same meaning of
// false. Documents and places are not found again: they are those of `given.origins`, or empty.
bool ClusterFiles::readHandedSentences()
{
    // Sentence files handed over by an earlier run: read once, tagged when the
    // vocabulary is to be counted.
    SentenceCorpus corpus(tagger, given.parts_of_speech);
    const SentenceCorpus::Hooks hooks{[this](const char *where) { return stopped(where); },
                                      [this] { return bool(still_running); },
                                      [this](int done, int total) {
                                          // Keeps the signals to about a thousand: of 50000
                                          // sentences each 50th is reported, of 300 each one, as
                                          // the step never falls below 1 (a remainder by 0 is
                                          // undefined). The last is reported even if it is no
                                          // multiple of the step.
                                          if (done % std::max(1, total / 1000) == 0 ||
                                              done == total) {
                                              emit signal_reading_kept(done, total);
                                          }
                                      }};
    // Texts handed over spare reading the files; the paths then only go along with them.
    if (given.sent_texts ? !corpus.take(*given.sent_texts, sentence_files, !given.vocabulary, hooks)
                         : !corpus.read(sentence_files, !given.vocabulary, hooks)) {
        emit signal_finished();
        return false;
    }
    sentence_texts = corpus.texts();
    if (!given.vocabulary) {
        vocabulary = corpus.take_counts();
    }
    return true;
}

void ClusterFiles::main()
{
    if (const std::optional<QString> failure = ExceptionHandler::attempt(
            [this] { runUntilStopped(); }, QStringLiteral("a clustering run"))) {
        emit signal_failed(*failure);
    }
}

// Stops surface in two ways: as a return from run(), or as numeric::Stopped thrown out of a
// computation by its stop check. The second is caught here, inside the attempt of main(), so that
// it ends as finished and not as failed.
void ClusterFiles::runUntilStopped()
{
    try {
        run();
    } catch (const numeric::Stopped &) {
        // A computation in flight gave up: nothing of it was handed on.
        endWithProgress();
        emit signal_finished();
    }
}

// The check keeps the bare pointer and `this`: `where` must be a string literal or live as long,
// and the check must not outlive this object.
numeric::StopCheck ClusterFiles::stopCheck(const char *where)
{
    return [this, where] { return stopped(where); };
}

// Sentences, vocabulary, rows, k, clusters, delivery, in that order. Whoever ends the run early
// has to send its closing signal: makeSentences(), readHandedSentences(), fits() and searchedK()
// have sent it when they return without a result, but for cluster() it is sent here.
void ClusterFiles::run()
{
    // A stop asked for between the start of the thread and this point holds.
    still_running = !stop_requested;
    clock.start();
    started = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    if (given.create_output &&
        ClusterOutput::target_inside_source(given.source_folder_path, given.target_folder_path)) {
        fail(QString::fromUtf8(ClusterOutput::kTargetInsideSource));
    }
    const ClusterOutput output(given.source_folder_path, given.target_folder_path,
                               given.create_output, given.report_folder_path);
    // Asked before any sentence is read, so that a refusal does not come after a long computation.
    output.refuse_clearing_what_is_needed();
    // Held until the run ends: two runs into one folder would each clear
    // the other's folders and record only their own.
    const std::unique_ptr<QLockFile> locked = output.lock();
    if (given.sent_paths ? !readHandedSentences() : !makeSentences()) {
        return;
    }
    if (!given.vocabulary && stopped("in the vocabulary phase")) {
        emit signal_finished();
        return;
    }
    emit signal_word_counts(vocabulary);
    // The keywords are terms whatever is clustered.
    RowSpace::Vocabulary made = space->vocabulary(
        Vectorizer::matchable(vocabulary), std::max(0, given.no_of_features), given.min_freq);
    // Two vocabularies part here: `terms` gives the columns of the term counts and the keywords,
    // `vocabulary` becomes the words the clustered rows are made from. They need not be the same.
    const TermVocabulary terms = std::move(made.terms);
    vocabulary = std::move(made.clustered);
    emit signal_vocabulary(vocabulary);
    emit signal_processing_unknown(0, 0);
    if (vocabulary.isEmpty()) {
        emit signal_error(QString());
        return;
    }
    // Clusters already seen in a preview are written as they are, without a new k-means, provided
    // there is one label per sentence file: 1200 labels for 1200 files. With any other number the
    // run clusters afresh. No matrix, search or edit basis is made on this way.
    if (given.create_output && given.previewed && given.sent_paths &&
        given.previewed->kmeans.labels.size() == static_cast<size_t>(sentence_files.size())) {
        emit signal_phase(QStringLiteral("Writing the previewed clusters"));
        seconds.emplace_back(QStringLiteral("sentences"), clock.elapsed() / 1000.0);
        deliver(*given.previewed, output, given.previewed_edits);
        return;
    }

    // In the order of the vocabulary's items; the rows and the column names of the matrix file are
    // both made from this one list, so they agree.
    QStringList words;
    for (const auto &entry : vocabulary.items()) {
        words << entry.first;
    }
    numeric::SparseRows termCounts =
        Vectorizer(terms.columns(), terms.size())
            .count_texts(sentence_texts, stopCheck("in the word counts"));
    // X looks into `rows` and does not own them. They are handed away only by hand(), after the
    // last use of X.
    numeric::HeldRows rows = makeRows(words, termCounts);
    const numeric::Rows X = rows.view();
    std::vector<Fragment> setAside;
    // Holds the row numbers of the sentences that take part. From here on n counts these alone, so
    // k is measured against them and not against all sentences.
    const std::vector<int> clustered = clusteredRows(termCounts, X, setAside);
    const int n = static_cast<int>(clustered.size());
    if (n == 0 && X.rows() > 0) {
        emit signal_error(noSentenceReason(setAside));
        return;
    }
    if (given.basis_of) {
        deliverBasisOf(termCounts, rows, clustered, terms);
        return;
    }
    // Labels given from elsewhere win over both a fixed k and the search.
    int k = given.labels ? labelsK(n) : given.no_of_clusters;
    const bool searching = !given.labels && given.auto_custer_size;
    // A k that cannot be is refused before anything is written.
    if (!searching && !fits(k, n)) {
        return;
    }
    if (!given.matrix_path.isEmpty()) {
        LibsvmFile::write(given.matrix_path, X,
                          space->column_names(words, static_cast<int>(X.cols())));
    }
    if (searching) {
        const std::optional<int> found = searchedK(rows, clustered);
        if (!found) {
            return;
        }
        k = *found;
    }
    if (stopped("after the count matrix")) {
        finishStopped();
        return;
    }
    // A searched k has not been checked yet; the check above was for a k known beforehand.
    if (!fits(k, n)) {
        return;
    }

    std::optional<ClusterData> clusters;
    // Caught here, an argument the computation refuses is reported as an error of the input; left
    // to main() it would count as a failed run.
    try {
        clusters = cluster(termCounts, rows, clustered, std::move(setAside), k, terms);
    } catch (const std::invalid_argument &) {
        emit signal_error(QString());
        return;
    }
    if (!clusters) {
        emit signal_finished();
        return;
    }
    if (stopped("after the projection")) {
        finishStopped();
        return;
    }
    if (basis) {
        // What the clusters were made of goes with them, so that they can be
        // merged and split after the run.
        hand(*basis, termCounts, rows, described);
        emit signal_edit_basis(std::exchange(basis, nullptr));
    }
    deliver(*clusters, output);
}

// Takes the counts and rows away from the caller, who must not read them afterwards. An empty
// `clustered` stands for all rows. The sampling limits are bounded as in searchK(), so a later
// search for parts can sample as this run does.
void ClusterFiles::hand(EditBasis &made, numeric::SparseRows &counts, numeric::HeldRows &rows,
                        const std::vector<int> &clustered) const
{
    // Swapped: Eigen's sparse matrices copy when moved.
    made.counts.swap(counts);
    made.rows = std::move(rows);
    made.texts = sentence_texts;
    made.clustered = clustered;
    made.places = sentence_places;
    made.whole_numbers = space->whole_numbers();
    made.proposes_knee = space->proposes_knee();
    made.search_sample = std::max(0, given.silhouette_sample);
    made.search_fit = std::max(0, given.search_fit_sample);
}

// For clusters that exist already: makes again only what merging and splitting them needs, then
// ends the run without clustering or writing anything.
void ClusterFiles::deliverBasisOf(numeric::SparseRows &counts, numeric::HeldRows &rows,
                                  const std::vector<int> &takingPart, const TermVocabulary &terms)
{
    emit signal_phase(QStringLiteral("Describing the clusters"));
    auto made = std::make_shared<EditBasis>();
    made->words = terms.names();
    for (const auto &entry : terms.terms().items()) {
        made->tagged.push_back(static_cast<double>(entry.second));
    }
    // Has to be worked out before hand() swaps the counts away, since it compares with their
    // number of rows.
    const bool all = static_cast<Eigen::Index>(takingPart.size()) == counts.rows();
    hand(*made, counts, rows, all ? std::vector<int>() : takingPart);
    ReportBasis::fit(*given.basis_of, *made);
    emit signal_edit_basis(made);
    emit signal_finished();
}

// Common end of a fresh run and of a previewed one. The record is made first, so its times do not
// include the writing of the folders.
void ClusterFiles::deliver(const ClusterData &data, const ClusterOutput &output,
                           const QJsonArray &edits)
{
    RunRecord record = runRecord(data);
    record.edits = edits;
    // The rows first: a stop while they are made (seconds at ten million)
    // leaves nothing half shown.
    std::vector<ClusterReport::Sentence> rows = reportSentences({});
    emit signal_cluster_data(data);
    emit signal_report(std::move(rows), record);
    // The folders and the report are written before the run counts as
    // finished, so that a write that fails ends it as failed.
    // Sentences that were never written are written from their texts.
    const bool onDisk = (given.sent_paths && !given.sent_texts) || scratch;
    // About 200 signals at most times: of 1000 files each fifth is reported, of 150 each one.
    // Returning false tells the writer to stop.
    const auto going = [this](int done, int total) {
        if (done % std::max(1, total / 200) == 0 || done == total) {
            emit signal_writing(done, total);
        }
        return !stopped("in the cluster folders");
    };
    output.write(
        data, sentence_files, onDisk ? nullptr : &sentence_texts,
        [this](const QStringList &files) { return reportSentences(files); }, record,
        [this](const QString &warning) { emit signal_warning(warning); }, going);
    emit signal_finished();
    endWithProgress();
}

// Charges the time to the right phase. If the sentences took 12 s and the rows 3.5 s, a space with
// a step of its own records 12 and 3.5; one without records 15.5 under the sentences.
numeric::HeldRows ClusterFiles::makeRows(const QStringList &words,
                                         const numeric::SparseRows &termCounts)
{
    const std::optional<RowSpace::Step> step = space->own_step();
    const qint64 textDone = clock.elapsed();
    if (step) {
        seconds.emplace_back(QStringLiteral("sentences"), textDone / 1000.0);
        emit signal_phase(step->phase);
    }
    numeric::HeldRows rows =
        space->rows({sentence_texts, words, termCounts}, stopCheck("in the topic space"));
    if (step) {
        seconds.emplace_back(step->timed, (clock.elapsed() - textDone) / 1000.0);
    } else {
        seconds.emplace_back(QStringLiteral("sentences"), clock.elapsed() / 1000.0);
    }
    return rows;
}

QString ClusterFiles::noSentenceReason(const std::vector<Fragment> &setAside)
{
    static_assert(TopicRows::kPlacedTerms == 2, "the message says how many terms place a sentence");
    // none_of is true for an empty list, hence the second test below: without it, an empty list
    // would be blamed on fragments. A single sentence with too few terms is enough for the other
    // message.
    const bool allFragments = std::none_of(setAside.begin(), setAside.end(),
                                           [](Fragment f) { return f == Fragment::FewTerms; });
    return allFragments && !setAside.empty()
               ? QStringLiteral("every sentence is a fragment (a heading, an identifier or a "
                                "table row); include fragments to cluster them")
               : QStringLiteral("no sentence holds two different terms of the vocabulary");
}

// The number of clusters is the highest label plus one, labels counting from 0: 0, 2, 1 give 3. No
// labels give 0, which fits() refuses. With given labels n is the number of all sentences, as
// clusteredRows() then leaves none out.
int ClusterFiles::labelsK(int n) const
{
    if (static_cast<int>(given.labels->size()) != n) {
        fail(QStringLiteral("%1 labels were given for %2 sentences")
                 .arg(given.labels->size())
                 .arg(n));
    }
    const std::vector<int> labels = ClusteredRows::numbered(*given.labels);
    return labels.empty() ? 0 : *std::max_element(labels.begin(), labels.end()) + 1;
}

// For 12 clusters of 10 sentences the message proposes at most 9, and for a single sentence 1,
// never 0. The second test takes what is left: a k of 0 or less, and any k when there are no
// sentences. A k equal to n passes.
bool ClusterFiles::fits(int clusters, int n)
{
    if (clusters > n && n > 0) {
        emit signal_error(QStringLiteral("%1 clusters were asked for, but there are only %2 "
                                         "sentences; choose at most %3")
                              .arg(clusters)
                              .arg(n)
                              .arg(std::max(1, n - 1)));
        return false;
    }
    if (clusters <= 0 || clusters > n) {
        emit signal_error(QString());
        return false;
    }
    return true;
}

std::optional<int> ClusterFiles::searchedK(numeric::HeldRows &rows,
                                           const std::vector<int> &clustered)
{
    const qint64 searchStart = clock.elapsed();
    const int n = static_cast<int>(clustered.size());
    const bool all = n == rows.sparse.rows();
    std::optional<numeric::TakenRows> part;
    // Moves the rows that take part to the front of `rows` for the search. They return to their
    // places when `part` goes at the end of this method, which cluster() relies on.
    if (!all) {
        part.emplace(rows, clustered);
    }
    // A limit given by the caller comes before that of the space, and n - 1 bounds both: with 40
    // sentences and a limit of 60 the search goes to 39.
    const int largest = given.max_k ? *given.max_k : space->largest_k().value_or(n - 1);
    const std::optional<int> found =
        searchK(all ? rows.view() : part->view(), std::min(largest, n - 1));
    if (found) {
        seconds.emplace_back(QStringLiteral("search"), (clock.elapsed() - searchStart) / 1000.0);
        emit signal_cluster_size(*found);
    }
    return found;
}

// An empty result means stopped, with signal_finished already sent. The result stays in `search`,
// from which cluster() copies the curve and the samples.
std::optional<int> ClusterFiles::searchK(const numeric::Rows &X, int largest_k)
{
    numeric::KSearch::Options options;
    options.whole_numbers = space->whole_numbers();
    options.cached_rows = given.max_cached_distances;
    options.sample_above = std::max(0, given.silhouette_sample);
    options.fit_above = std::max(0, given.search_fit_sample);
    emit signal_search_planned(static_cast<int>(X.rows()), largest_k);
    std::optional<numeric::KSearch::Result> found = numeric::KSearch::run(
        X, largest_k, options,
        [this](int k, int largest, int best_k, double best) {
            emit signal_search_progress(k, largest, best_k, best);
        },
        [this] { return stopped("in the k search"); });
    if (!found) {
        emit signal_finished();
        return std::nullopt;
    }
    search = std::move(*found);
    // The knee may lie at another k than the best silhouette, so the silhouette is looked up again
    // to belong to the k returned. If the curve peaks at k = 3 with 0.41 and its knee is k = 8
    // with 0.35, then 8 and 0.35 are kept.
    if (space->proposes_knee()) {
        search.best_k = numeric::KSearch::knee(search.curve);
        for (const numeric::KSearch::Point &point : search.curve) {
            if (point.k == search.best_k) {
                search.best_silhouette = point.silhouette;
            }
        }
    }
    return search.best_k;
}

std::vector<int> ClusterFiles::clusteredRows(const numeric::SparseRows &terms,
                                             const numeric::Rows &X,
                                             std::vector<Fragment> &setAside) const
{
    // Labels made elsewhere are one per sentence: every sentence takes part.
    if (given.labels) {
        std::vector<int> every(static_cast<size_t>(X.rows()));
        std::iota(every.begin(), every.end(), 0);
        return every;
    }
    return ClusteredRows::taking_part(terms, X, sentence_texts, space->placed_terms(),
                                      given.include_fragments, setAside);
}

// Makes the labels and centres, then everything derived from them: projection, profile, stability
// and cross-tables. Empty when stopped after the k-means; a stop within a computation leaves by
// exception instead.
std::optional<ClusterData> ClusterFiles::cluster(const numeric::SparseRows &terms,
                                                 numeric::HeldRows &held,
                                                 const std::vector<int> &clustered,
                                                 std::vector<Fragment> setAside, int k,
                                                 const TermVocabulary &termWords)
{
    ClusterData data;
    if (given.auto_custer_size && !given.labels) {
        data.silhouette = search.best_silhouette;
        data.search = search.curve;
        data.search_sample = static_cast<int>(search.sample);
        data.search_sample_seed = search.sample_seed;
        data.search_fit = static_cast<int>(search.fit);
        data.search_fit_seed = search.fit_seed;
    }
    // The seed used is kept in the data, also when it was drawn, so that the run can be repeated.
    // Two 32-bit draws make one of 64 bits: 1 and 2 give 4294967298. Given labels involve no draw,
    // so their seed is 0.
    data.kmeans.seed = given.labels ? 0
                       : given.seed
                           ? *given.seed
                           : (std::uint64_t(std::random_device()()) << 32) ^ std::random_device()();
    qint64 from = clock.elapsed();
    // Each phase is timed from the end of the one before: from 5000 ms to 7500 ms gives 2.5 s, and
    // the next starts at 7500.
    const auto lap = [this, &from](const char *phase) {
        const qint64 now = clock.elapsed();
        seconds.emplace_back(QLatin1String(phase), (now - from) / 1000.0);
        from = now;
    };
    const numeric::Rows X = held.view();
    const numeric::SparseRows &rows = X.sparse(); // for dense rows their shape alone
    const bool all = static_cast<Eigen::Index>(clustered.size()) == rows.rows();
    // Until the projection is fitted X holds the rows that take part first,
    // and only `taking` is read.
    std::optional<numeric::TakenRows> part;
    if (!all) {
        part.emplace(held, clustered);
    }
    const numeric::Rows taking = all ? X : part->view();
    std::optional<StabilityRuns::Measured> stable;
    // The sentences that keep a cluster: those that took part, but those of
    // no topic.
    described = all ? std::vector<int>() : clustered;
    // Here every row takes part, so the means over X are the centres; there is no k-means and
    // nothing to measure the stability of.
    if (given.labels) {
        data.kmeans.labels = ClusteredRows::numbered(*given.labels);
        data.kmeans.centers = numeric::cluster_means(X, data.kmeans.labels, k);
    } else {
        numeric::KMeansOptions options;
        options.stop = stopCheck("in the final k-means");
        emit signal_phase(QStringLiteral("Clustering the sentences (k-means)"));
        numeric::KMeansResult result = numeric::kmeans(taking, k, data.kmeans.seed, options);
        lap("kmeans");
        // With one cluster each repeated run would give the same labels, so there is nothing to
        // compare.
        if (given.stability_runs > 0 && k > 1) {
            emit signal_phase(QStringLiteral("Measuring how stable the clusters are"));
            stable =
                StabilityRuns::measure(taking, result.labels, k, data.kmeans.seed,
                                       given.stability_runs, stopCheck("in the stability runs"));
            data.stability_rows = static_cast<int>(stable->compared.size());
            data.stability_runs = given.stability_runs;
            data.stability_rand = stable->stability.mean_adjusted_rand;
            lap("stability");
        }
        // The k-means numbers its labels by place among the rows taking part, but the data needs
        // one per sentence: with `clustered` 0, 2, 5 the third label belongs to sentence 5. The
        // labels may be moved from here, which is why the stability was measured before.
        data.kmeans.labels =
            all ? std::move(result.labels)
            : setAside.empty()
                ? ClusteredRows::attached(result.labels, clustered,
                                          static_cast<size_t>(rows.rows()), sentence_places, k)
                : ClusteredRows::set_aside(result.labels, clustered,
                                           static_cast<size_t>(rows.rows()));
        data.kmeans.centers = std::move(result.centers);
        // Needs the centres and the spread labels set just above, and may change labels,
        // `setAside` and `described`; so it comes before `setAside` is moved into the data.
        setAsideNoTopic(taking, data, clustered, setAside);
    }
    data.set_aside = std::move(setAside);
    if (given.keep_edit_basis) {
        basis = std::make_shared<EditBasis>();
        if (stable) {
            basis->compared = std::move(stable->compared);
            // The compared rows were numbered among those taking part; the basis needs sentence
            // numbers. With `clustered` 0, 2, 5 a compared row 2 becomes 5.
            if (!all) {
                for (int &row : basis->compared) {
                    row = clustered[static_cast<size_t>(row)];
                }
            }
            basis->others = std::move(stable->others);
        }
    }
    if (stopped("after the final k-means")) {
        return std::nullopt;
    }
    emit signal_phase(QStringLiteral("Projecting the sentences onto the plot"));
    // The axes are fitted to the rows taking part alone, so sentences set aside do not bend the
    // plot, yet get a place on it. `part` must go after the fit and before X is transformed;
    // `taking` is not to be read beyond that.
    const numeric::Pca pca(taking, 2, stopCheck("in the projection"));
    part.reset(); // every row in its place again
    data.data2D = pca.transform(X);
    data.centers2D = pca.transform(data.kmeans.centers);
    lap("projection");
    // One count per term, in the order of the terms' items.
    std::vector<double> tagged;
    tagged.reserve(termWords.terms().items().size());
    for (const auto &entry : termWords.terms().items()) {
        tagged.push_back(static_cast<double>(entry.second));
    }
    emit signal_phase(QStringLiteral("Describing the clusters"));
    ClusterProfile::describe(data, terms, X, termWords.names(), tagged, sentence_texts, described,
                             stopCheck("in the description"));
    // Only now may `tagged` be moved, as the description has just read it.
    if (basis) {
        basis->words = termWords.names();
        basis->tagged = std::move(tagged);
    }
    lap("profile");
    // A cluster without a member among the compared rows has no measure.
    for (size_t c = 0; stable && c < data.clusters.size() && c < stable->stability.clusters.size();
         ++c) {
        data.clusters[c].stability = stable->stability.clusters[c];
    }
    if (!given.crosstabs.isEmpty()) {
        emit signal_phase(QStringLiteral("Crossing the clusters with their groupings"));
        const SentenceCategories categories(given.source_folder_path, documents);
        // Each grouping gives one category per sentence, beside its label. The basis keeps these
        // lists, so that the tables can be made again for changed clusters.
        for (const QString &by : given.crosstabs) {
            const QStringList of =
                categories.of(by, sentence_places, static_cast<int>(data.kmeans.labels.size()));
            data.crosstabs.emplace_back(by, data.kmeans.labels, k, of,
                                        SentenceCategories::order_of(by));
            if (basis) {
                basis->groupings.push_back({by, of, SentenceCategories::order_of(by)});
            }
        }
        lap("crosstabs");
    }
    return data;
}

// Called only for clusters made by the k-means, so given labels stay untouched. A threshold in the
// settings comes before that of the space. Without a result `described` stays as it was; otherwise
// it shrinks to the sentences kept.
void ClusterFiles::setAsideNoTopic(const numeric::Rows &taking, ClusterData &data,
                                   const std::vector<int> &clustered,
                                   std::vector<Fragment> &setAside)
{
    const double least = given.no_topic_below.value_or(space->least_topic_cosine());
    if (std::optional<std::vector<int>> kept = ClusteredRows::set_aside_far(
            taking, data.kmeans.centers, clustered, least, data.kmeans.labels, setAside)) {
        described = std::move(*kept);
    }
}

// Called with an empty list for the report sent by signal, and with the names of the files from
// the writer.
std::vector<ClusterReport::Sentence> ClusterFiles::reportSentences(const QStringList &files)
{
    return ClusterReport::rows_of(given.source_folder_path, sentence_files, files, sentence_texts,
                                  sentence_places, documents,
                                  [this] { return stopped("in the report"); });
}

// The vocabulary size is that of the clustered words, not of the keyword terms. `seconds` holds
// the phases finished so far, so call this after the last one that is to be recorded.
RunRecord ClusterFiles::runRecord(const ClusterData &data) const
{
    return RunRecord::of(given, given.labels.has_value(), data,
                         static_cast<int>(vocabulary.items().size()), started, seconds);
}
