// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HttpClient.h"
#include "PlosConfig.h"
#include "SearchBudget.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

// The client of the PLOS services: every URL of the search service and the
// journal site is made here, and every search request goes through here,
// spaced, within the service's published limits (a log of the requests of
// the last day) and retried with a growing backoff while the service
// throttles. The clock, the sleeper and the stop test are injected, so that
// tests only record the pauses.
class PlosService
{
public:
    // Extra key:value terms of a query, in order.
    using SearchParameters = QList<QPair<QString, QString>>;
    // Blocks the calling thread; the default one ends early on a stop.
    using Sleeper = std::function<void(std::chrono::milliseconds)>;
    using Clock = SearchBudget::Clock;

    // Thrown by a request when a stop was asked for: at the end of its pause,
    // or while it waits for the service.
    using Stopped = net::Stopped;

    // What a search asks for.
    struct Query
    {
        QString text;
        QStringList subjects;
        SearchParameters parameters;
        QStringList fields; // the fl list; none: the service's default
        QString format = QStringLiteral("json");
    };

    // `pause_seconds` paces the requests: search requests are spaced by a
    // multiple of it, and the throttling backoff starts from it.
    PlosService(PlosConfig config, double pause_seconds);
    PlosService(const PlosService &) = delete;
    PlosService &operator=(const PlosService &) = delete;

    void setSleeper(Sleeper sleeper);
    // The wall clock the budget reads; tests' sleepers move it on.
    void setClock(std::function<Clock::time_point()> clock);
    // The service's limits on search requests; the published ones unless changed.
    void setSearchLimits(std::vector<SearchBudget::Limit> limits);
    // Asked before each request, while it is under way and during the
    // default sleeper's pauses.
    void setStopTest(std::function<bool()> stopping);
    // Told when a request waits long for a limit: "Waiting for the search
    // service's hourly limit: resumes at 14:05".
    void setWaitingNotice(std::function<void(const QString &)> notice);

    // The search request's URL; `start` is a start clause such as "start=100".
    QString search_url(const Query &query, const std::optional<QString> &start, int rows) const;
    // Sends one search request and returns the parsed reply. Throws when the
    // service cannot be reached, refuses the query, keeps throttling, or
    // answers with something other than a JSON object.
    QJsonObject search(const Query &query, const std::optional<QString> &start, int rows);
    // The "numFound" inside "response" of a search reply; throws, saying what
    // is wrong, unless it is a whole number from 0 to the largest int.
    static int hit_count(const QJsonObject &reply);
    // The "docs" list inside "response"; throws when there is none.
    static QJsonArray docs(const QJsonObject &reply);

    // An article file ("printable" PDF, "manuscript" XML) on the journal site.
    QString article_file_url(const QString &doc_id, const char *type) const;
    // The article's page on a journal site.
    static QString article_page_url(const QString &journal, const QString &doc_id);
    // The categories below a subject path of the journal site's taxonomy.
    static QString taxonomy_url(const QString &journal, const QString &path);

    const net::HttpClient &http() const { return client; }
    // `text` with the access key's value masked, wherever it stands.
    QString mask_key(const QString &text) const;
    // Sleeps `seconds` through the sleeper.
    void pause(double seconds) const;
    // Throws Stopped when a stop was asked for.
    void end_if_stopped() const;

    // The search requests sent, kept with a collection so that the next run
    // counts them too.
    QJsonArray requests_log() const;
    void restore_requests_log(const QJsonArray &times);

private:
    void space_search_requests();
    // Waits, when a limit of the service asks for it, and notes the request.
    void spend_search_budget();
    void sleepUnlessStopped(std::chrono::milliseconds pause) const;

    const PlosConfig config;
    const double pauseSeconds;
    const net::HttpClient client;
    Sleeper sleeper;
    std::function<Clock::time_point()> clock = &Clock::now;
    std::function<bool()> stopping = [] { return false; };
    std::function<void(const QString &)> waitingNotice = [](const QString &) {};
    SearchBudget budget;
    std::optional<Clock::time_point> lastSearch;
};
