// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ArticleNames.h"
#include "CollectionSummary.h"
#include "CorpusManifest.h"
#include "HttpClient.h"
#include "PlosConfig.h"
#include "SearchBudget.h"
#include "StatusRow.h"

#include <QDir>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The engine of the Text Collection Tool. One object holds the settings of one
// hit count or one collection run; all traffic with the PLOS search service
// and the journal site's article files goes through it.
//
// A run (main) lives on a worker thread and reports through signals only; the
// GUI thread may call stop_running at any time.
class PlosSearch : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlosSearch)

public:
    // Extra key:value terms of a query, in order.
    using SearchParameters = QList<QPair<QString, QString>>;
    // Blocks the calling thread; replaced in tests so that pauses are only
    // recorded. The default one ends early when the run is asked to stop.
    using Sleeper = std::function<void(std::chrono::milliseconds)>;

    // What one hit count or run is asked to do.
    struct Settings
    {
        QStringList req_fields;
        QString custom_query;
        QStringList subjects;
        SearchParameters search_parameters;
        QString base_name = QDir::homePath(); // the corpus folder
        double sleep_time = 5;                // seconds after each page
        QString request_format = QStringLiteral("json");
        std::optional<int> max_hits;
        PlosConfig config;
        // Carry on the unfinished collection of the same query in the corpus
        // folder: its complete articles are kept and not fetched again.
        bool resume = false;
        // With resume: an article whose PDF or sections were asked for but
        // not written is fetched again, not kept.
        bool retry_missing = false;
    };

    // An earlier collection of the same query, subjects and fields in the
    // corpus folder that did not finish.
    struct Unfinished
    {
        int collected = 0; // its articles whose files are all there
        int planned = 0;   // the articles it aimed at
    };

    // Throws std::invalid_argument for a field key that is not a plain name
    // (it names a folder of the corpus) or a pause that is no number of
    // seconds from 0.
    explicit PlosSearch(Settings settings);
    // The same settings one by one, in the order of their fields.
    explicit PlosSearch(QStringList req_fields = {}, QString custom_query = {},
                        QStringList subjects = {}, SearchParameters search_parameters = {},
                        QString base_name = QDir::homePath(), double sleep_time = 5,
                        QString request_format = QStringLiteral("json"),
                        std::optional<int> max_hits = std::nullopt,
                        const PlosConfig &config = PlosConfig());
    ~PlosSearch() override;

    void setSleeper(Sleeper sleeper);
    // The wall clock the search budget reads; replaced in tests, whose
    // sleeper then moves it on.
    void setClock(std::function<SearchBudget::Clock::time_point()> clock);
    // The service's limits on search requests; the published ones unless changed.
    void setSearchLimits(std::vector<SearchBudget::Limit> limits);

    // The search request's URL; `start_parameter` is a start clause such as "start=100".
    QString search_url(const QString &custom_query_string, const QStringList &subjects,
                       const SearchParameters &search_parameters,
                       const std::optional<QString> &start_parameter, int rows = 100) const;
    // Sends one search request and returns the parsed reply. Throws when the
    // service cannot be reached, refuses the query, keeps throttling, or answers
    // with something other than a JSON object.
    QJsonObject plos_search(const QString &custom_query_string, const QStringList &subjects,
                            const SearchParameters &search_parameters,
                            const std::optional<QString> &start_parameter, int rows = 100);
    // The number of matching research articles. Throws, as plos_search does,
    // and when the reply holds no valid hit count (see hit_count).
    int get_total_hits();
    // The "numFound" inside "response" of a search reply; throws, saying what
    // is wrong, unless it is a whole number from 0 to the largest int.
    static int hit_count(const QJsonObject &reply);

    // What became of one piece of an article (its PDF or its sections).
    struct Piece
    {
        int written = 0; // files written
        QString missing; // empty when everything there was got written; else why not
    };
    // Downloads the article's printable PDF to CORPUS/pdf/ID.pdf. A reply that
    // fails in any way (status, not a PDF, time limit, broken off) writes
    // nothing and says why in `missing`.
    Piece get_pdf(const QString &clean_doc_id, const QString &doc_id);
    // Writes the article's outermost sections to CORPUS/auto/TITLE/ID.txt,
    // with the same rule for a failed manuscript request.
    Piece get_auto(const QString &clean_doc_id, const QString &doc_id);

    // The corpus folder's collection when it is of this query, subjects and
    // fields (in any order) and did not finish; nothing otherwise.
    std::optional<Unfinished> unfinished() const;
    // Whether the corpus folder's collection.json is of another query,
    // subjects or fields than this one's.
    bool holds_other_collection() const;

    // `text` with the access key's value masked, wherever it stands.
    QString mask_key(const QString &text) const;

    // Every character that is not a Unicode word character becomes "_", and
    // a leading digit gets "_" in front.
    static QString clean_name(const QString &dirty);
    // UTF-8 bytes; letters, digits and "_.-~/" stay, every other byte is %XX.
    static QString percent_encode(const QString &text);
    // A field value as written to its file: a text as it is, a list of texts
    // one per line, a missing or null value as the empty text, anything else
    // as compact JSON.
    static QString field_text(const QJsonValue &value);

    QStringList req_fields;
    const QString custom_query;
    const QStringList subjects;
    const SearchParameters search_parameters;
    const QString base_name;
    const double sleep_time;
    const QString request_format;
    const std::optional<int> max_hits;
    const bool resume;
    const bool retry_missing;
    std::atomic<bool> still_running{false};

public slots:
    void main();
    void stop_running();

public:
    // The signals that end a run: exactly one of them comes last.
    static auto ends()
    {
        return std::make_tuple(&PlosSearch::signal_finished, &PlosSearch::signal_failed);
    }

signals:
    void signal_total_hits(int written, int total);
    // A search request waits for one of the service's limits: "Waiting for
    // the search service's hourly limit: resumes at 14:05".
    void signal_waiting(const QString &text);
    void signal_status_row(const StatusRow &row);
    // What the run wrote; right before signal_finished.
    void signal_summary(const CollectionSummary &summary);
    void signal_finished();
    // A run that failed: the failure went to the failure hook first.
    void signal_failed(const QString &message);

private:
    void run();
    // Collects one document of a page; false when it was skipped.
    bool collect_article(const QJsonObject &doc, bool collectPdf, bool collectSections);
    void write_article(const QJsonObject &doc, const QString &clean_id);
    QString article_file_url(const QString &doc_id, const char *type) const;
    void pause(double seconds) const;
    void space_search_requests();
    // Waits, when a limit of the service asks for it, and notes the request.
    void spend_search_budget();
    void sleepUnlessStopped(std::chrono::milliseconds pause) const;
    // Throws RunStopped when a stop was asked for; called before every request
    // of a run, once its pause is over.
    void end_if_stopped() const;
    // The complete articles of an unfinished collection of this query; none
    // unless the run resumes one.
    std::vector<CorpusManifest::Row> resumed_rows();
    // Whether `record` is of this run's query, subjects and fields.
    bool same_collection(const QJsonObject &record) const;
    // Counts an article the resumed run collected, unless it came before in this run.
    void keep_collected(const QString &doc_id);
    // Starts the corpus's manifest and collection.json once the hit count is
    // known, keeping the `kept` articles of the run it resumes.
    void begin_record(int total, int pageSize, const std::vector<CorpusManifest::Row> &kept);
    // Ends collection.json with the run's outcome; nothing when none was begun.
    void end_record(const QString &outcome);
    void save_search_requests();
    void remove_empty_leftovers();

    const PlosConfig config;
    const net::HttpClient http;
    Sleeper sleeper;
    std::optional<SearchBudget::Clock::time_point> last_search;
    std::function<SearchBudget::Clock::time_point()> clock = &SearchBudget::Clock::now;
    SearchBudget budget;
    // Of the run under way.
    ArticleNames names;
    CollectionSummary summary;
    const QStringList asked_fields; // as given, "pdf" and "auto" included
    // The articles of the run this one resumes, by identifier, and those of
    // them met again.
    QHash<QString, CorpusManifest::Row> earlier;
    // Where this run moved the folder's earlier record and manifest.
    CorpusManifest::Kept keptEarlier;
    QSet<QString> met_again;
    QStringList made_folders; // the field folders this run created
    std::unique_ptr<CorpusManifest> manifest;
    QJsonObject record;
    // Set by stop_running, cleared when a run begins: the pauses of a run
    // that is asked to stop end early.
    std::atomic<bool> stop_requested{false};
};
