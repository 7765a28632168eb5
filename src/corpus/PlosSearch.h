// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ArticleFetcher.h"
#include "ArticleNames.h"
#include "CollectionRecord.h"
#include "CollectionSummary.h"
#include "CorpusManifest.h"
#include "PlosConfig.h"
#include "PlosService.h"
#include "SearchBudget.h"
#include "StatusRow.h"

#include <QDir>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>

// The engine of the Text Collection Tool. One object holds the settings of one
// hit count or one collection run: it pages through the search service's
// hits (through PlosService), writes each article's fields, has its PDF and
// sections fetched (ArticleFetcher) and keeps the collection's record
// (CollectionRecord).
//
// A run (main) lives on a worker thread and reports through signals only; the
// GUI thread may call stop_running at any time.
class PlosSearch : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlosSearch)

public:
    using SearchParameters = PlosService::SearchParameters;
    using Sleeper = PlosService::Sleeper;
    using Unfinished = CollectionRecord::Unfinished;
    using Piece = ArticleFetcher::Piece;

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

    // Throws std::invalid_argument for a field key that is not a plain name
    // (it names a folder of the corpus) or a pause that is no number of
    // seconds from 0.
    explicit PlosSearch(Settings settings);
    ~PlosSearch() override;

    // The client of the services, for its clock, sleeper and limits (tests
    // replace them) and its requests.
    PlosService &service() { return client; }

    // The number of matching research articles. Throws when the service
    // cannot be reached, refuses the query, keeps throttling, or gives no
    // valid hit count.
    int get_total_hits();

    // The corpus folder's collection when it is of this query, subjects and
    // fields (in any order) and did not finish; nothing otherwise.
    std::optional<Unfinished> unfinished() const;
    // Whether the corpus folder's collection.json is of another query,
    // subjects or fields than this one's.
    bool holds_other_collection() const;

    // Every character that is not a Unicode word character becomes "_", and
    // a leading digit gets "_" in front.
    static QString clean_name(const QString &dirty);
    // UTF-8 bytes; letters, digits and "_.-~/" stay, every other byte is %XX.
    static QString percent_encode(const QString &text);

    // The fields asked for, "id" first when it was not asked.
    const QStringList &fields() const { return asked_fields; }

    // The signals that end a run: exactly one of them comes last.
    static auto ends()
    {
        return std::make_tuple(&PlosSearch::signal_finished, &PlosSearch::signal_failed);
    }

public slots:
    void main();
    void stop_running();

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
    // The search request's URL; `start_parameter` is a start clause such as "start=100".
    QString search_url(const std::optional<QString> &start_parameter, int rows = 100) const;
    // A field value as written to its file: a text as it is (but for control
    // characters, each U+FFFD), a list of texts one per line, a missing or
    // null value as the empty text, anything else as compact JSON.
    static QString field_text(const QJsonValue &value);
    PlosService::Query query(const QStringList &fields) const;
    // Collects one document of a page; false when it was skipped.
    bool collect_article(const QJsonObject &doc, bool collectPdf, bool collectSections);
    // The field files of an article; returns the fields written, and adds
    // those the service did not give to `absent`.
    QStringList write_article(const QJsonObject &doc, const QString &clean_id, QStringList &absent);
    // The complete articles of an unfinished collection of this query; none
    // unless the run resumes one.
    std::vector<CorpusManifest::Row> resumed_rows();
    // Counts an article the resumed run collected, unless it came before in this run.
    void keep_collected(const QString &doc_id);
    // Ends the record with the run's outcome.
    void end_record(const QString &outcome);

    const Settings settings;
    const QStringList asked_fields; // as given, "id" first, "pdf" and "auto" included
    PlosService client;
    const CollectionRecord::Identity identity;
    // Of the run under way.
    QStringList req_fields; // the fields written to files: without "pdf" and "auto"
    std::unique_ptr<CollectionRecord> record;
    ArticleNames names;
    CollectionSummary summary;
    // The articles of the run this one resumes, by identifier, and those of
    // them met again.
    QHash<QString, CorpusManifest::Row> earlier;
    QSet<QString> met_again;
    QStringList made_folders; // the field folders this run created
    // Set by stop_running, cleared when a run begins: the pauses of a run
    // that is asked to stop end early.
    std::atomic<bool> stop_requested{false};
};
