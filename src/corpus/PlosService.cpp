// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlosService.h"

#include "CorpusNames.h"
#include "Fail.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <cmath>
#include <thread>

namespace {

// Every search request goes under this filter: full research articles only.
const char kFilter[] = "doc_type:full AND article_type_facet:\"Research Article\"";
// The search service allows about ten requests a minute: requests are spaced
// by this multiple of the run's pause, and a throttled request is retried
// after pauses of this spacing doubled each time.
constexpr double kSpacingFactor = 1.2;
// Waits for a limit of the service at least this long are announced.
constexpr std::chrono::seconds kAnnouncedWait(30);
constexpr int kThrottleRetries = 4;
// The throttling backoff protects the service, whatever pace the user chose:
// the first retry waits at least this many seconds.
constexpr double kMinThrottleBackoff = 6;

// The service's reason for refusing a query, from an error reply's body.
QString refusalReason(const QByteArray &body)
{
    const QJsonObject reply = QJsonDocument::fromJson(body).object();
    const QString message =
        reply.value(QStringLiteral("error")).toObject().value(QStringLiteral("msg")).toString();
    return message.isEmpty() ? QStringLiteral("no reason given") : message;
}

QJsonObject responseOf(const QJsonObject &reply)
{
    const QJsonValue value = reply.value(QStringLiteral("response"));
    if (!value.isObject()) {
        fail(QStringLiteral("The search service's reply has no response"));
    }
    return value.toObject();
}

// A JSON value as it stood in the reply, for messages.
QString shown(const QJsonValue &value)
{
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2)).left(80);
}

QDateTime localTime(PlosService::Clock::time_point at)
{
    return QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count());
}

} // namespace

PlosService::PlosService(PlosConfig settings, double pause_seconds)
    : config(std::move(settings))
    , pauseSeconds(pause_seconds)
    , client(config.timeout, [this] { return stopping(); })
    , sleeper([this](std::chrono::milliseconds d) { sleepUnlessStopped(d); })
{}

void PlosService::setSleeper(Sleeper newSleeper)
{
    sleeper = std::move(newSleeper);
}

void PlosService::setClock(std::function<Clock::time_point()> newClock)
{
    clock = std::move(newClock);
}

void PlosService::setSearchLimits(std::vector<SearchBudget::Limit> limits)
{
    budget = SearchBudget(std::move(limits));
}

void PlosService::setStopTest(std::function<bool()> test)
{
    stopping = std::move(test);
}

void PlosService::setWaitingNotice(std::function<void(const QString &)> notice)
{
    waitingNotice = std::move(notice);
}

QString PlosService::search_url(const Query &query, const std::optional<QString> &start,
                                int rows) const
{
    QStringList quoted;
    for (const QString &path : query.subjects) {
        quoted << QLatin1Char('"') + corpus::percent_encode(path) + QLatin1Char('"');
    }
    const QString subjectClause =
        quoted.isEmpty()
            ? QString()
            : QStringLiteral("subject:(") + quoted.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    const bool hasQuery = !query.text.trimmed().isEmpty();

    // The custom query is encoded like everything else the system sends, and
    // joins the subject clause with AND, so that both restrict the search.
    QString q;
    if (hasQuery && !subjectClause.isEmpty()) {
        q = QLatin1Char('(') + corpus::percent_encode(query.text) + QStringLiteral(") AND ") +
            subjectClause;
    } else if (hasQuery) {
        q = corpus::percent_encode(query.text);
    } else {
        q = subjectClause;
    }

    QString url = config.search_url + QStringLiteral("/search?q=") + q;
    for (const auto &parameter : query.parameters) {
        url += QLatin1Char('&') + parameter.first + QLatin1Char(':') +
               corpus::percent_encode(parameter.second);
    }
    if (start) {
        url += QLatin1Char('&') + *start;
    }
    url += QStringLiteral("&fq=") + corpus::percent_encode(QString::fromLatin1(kFilter));
    if (!query.fields.isEmpty()) {
        url += QStringLiteral("&fl=") + query.fields.join(QLatin1Char(','));
    }
    url += QStringLiteral("&wt=") + query.format + QStringLiteral("&rows=") +
           QString::number(rows) + QStringLiteral("&api_key=") + config.api_key;
    return url;
}

void PlosService::space_search_requests()
{
    const auto spacing = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::duration<double>(kSpacingFactor * pauseSeconds));
    if (lastSearch && spacing.count() > 0) {
        // On the budget's clock, so that a test's clock spaces them too; a
        // clock set back counts as no time gone.
        const auto since =
            std::max(std::chrono::milliseconds(0),
                     std::chrono::duration_cast<std::chrono::milliseconds>(clock() - *lastSearch));
        if (since < spacing) {
            sleeper(spacing - since);
        }
    }
    lastSearch = clock();
}

void PlosService::spend_search_budget()
{
    // A clock that a test's sleeper does not move never goes back behind the
    // requests already noted.
    const Clock::time_point at = std::max(clock(), budget.latest());
    const std::optional<SearchBudget::Wait> wait = budget.wait(at);
    if (!wait) {
        budget.record(at);
        return;
    }
    if (wait->until - at >= kAnnouncedWait) {
        const QDateTime resumes = localTime(wait->until);
        // The time alone when it is today; with its date when it is not.
        const QString when = resumes.date() == localTime(at).date()
                                 ? resumes.toString(QStringLiteral("HH:mm"))
                                 : resumes.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        waitingNotice(QStringLiteral("Waiting for the search service's %1: resumes at %2")
                          .arg(wait->limit, when));
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(wait->until - clock());
    if (left.count() > 0) {
        sleeper(left);
    }
    end_if_stopped();
    budget.record(std::max(clock(), wait->until));
}

QJsonObject PlosService::search(const Query &query, const std::optional<QString> &start, int rows)
{
    const QString url = search_url(query, start, rows);
    const net::HttpHeaders headers = {{QByteArrayLiteral("Content-Type"),
                                       QByteArrayLiteral("application/") + query.format.toUtf8()}};
    net::HttpResponse reply;
    for (int attempt = 0;; ++attempt) {
        space_search_requests();
        end_if_stopped();
        spend_search_budget();
        reply = client.get(url, headers);
        if (reply.status != 503 && reply.status != 429) {
            break;
        }
        if (attempt == kThrottleRetries) {
            fail(QStringLiteral("The search service keeps refusing requests as too frequent "
                                "(status %1); try again later")
                     .arg(reply.status));
        }
        pause(std::max(kMinThrottleBackoff, kSpacingFactor * pauseSeconds) *
              std::pow(2.0, attempt));
    }
    if (reply.status != 200) {
        fail(QStringLiteral("The search service refused the query (status %1): %2")
                 .arg(reply.status)
                 .arg(refusalReason(reply.body)));
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(reply.body, &error);
    if (error.error != QJsonParseError::NoError) {
        fail(QStringLiteral("The search service's reply is not JSON: %1").arg(error.errorString()));
    }
    if (!document.isObject()) {
        fail(QStringLiteral("The search service's reply is not a JSON object"));
    }
    return document.object();
}

int PlosService::hit_count(const QJsonObject &reply)
{
    const QJsonValue found = responseOf(reply).value(QStringLiteral("numFound"));
    if (found.isUndefined()) {
        fail(QStringLiteral("The search service's reply has no response.numFound"));
    }
    const double n = found.toDouble(-1);
    if (!found.isDouble() || n < 0 || n > INT_MAX || n != std::floor(n)) {
        fail(
            QStringLiteral("The search service's reply gives no hit count: response.numFound is %1")
                .arg(shown(found)));
    }
    return static_cast<int>(n);
}

QJsonArray PlosService::docs(const QJsonObject &reply)
{
    const QJsonValue docs = responseOf(reply).value(QStringLiteral("docs"));
    if (!docs.isArray()) {
        fail(QStringLiteral("The search service's reply has no response.docs"));
    }
    return docs.toArray();
}

QString PlosService::article_file_url(const QString &doc_id, const char *type) const
{
    return config.journal_url + QStringLiteral("/plosone/article/file?id=") +
           corpus::percent_encode(doc_id) + QStringLiteral("&type=") + QLatin1String(type);
}

QString PlosService::article_page_url(const QString &journal, const QString &doc_id)
{
    return journal + QStringLiteral("/plosone/article?id=") +
           QString::fromLatin1(QUrl::toPercentEncoding(doc_id, "/"));
}

QString PlosService::taxonomy_url(const QString &journal, const QString &path)
{
    if (path.isEmpty()) {
        return journal + QStringLiteral("/plosone/taxonomy/?");
    }
    return journal + QStringLiteral("/plosone/taxonomy/?c=") + corpus::percent_encode(path);
}

QString PlosService::mask_key(const QString &text) const
{
    // Not HttpClient::masked, which takes a whole URL: in a message it would
    // also hide the words after the address ("...&api_key=***: Connection
    // refused" lost its reason).
    QString masked = text;
    static const QRegularExpression parameter(QStringLiteral("(api_key[=:]\\s*)[^&#\\s\"',;:]+"));
    masked.replace(parameter, QStringLiteral("\\1***"));
    if (!config.api_key.isEmpty()) {
        // The key as a word of its own, wherever a reply echoed it.
        const QRegularExpression key(QStringLiteral("(?<![A-Za-z0-9_])%1(?![A-Za-z0-9_])")
                                         .arg(QRegularExpression::escape(config.api_key)));
        masked.replace(key, QStringLiteral("***"));
    }
    return masked;
}

void PlosService::pause(double seconds) const
{
    if (seconds > 0) {
        sleeper(std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::duration<double>(seconds)));
    }
}

void PlosService::end_if_stopped() const
{
    if (stopping()) {
        throw Stopped();
    }
}

void PlosService::sleepUnlessStopped(std::chrono::milliseconds pause) const
{
    // In short slices, so that Stop does not wait out a whole pause.
    constexpr std::chrono::milliseconds slice(50);
    const auto end = std::chrono::steady_clock::now() + pause;
    while (!stopping()) {
        const auto left = end - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) {
            break;
        }
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, slice));
    }
}

QJsonArray PlosService::requests_log() const
{
    return budget.toJson(clock());
}

void PlosService::restore_requests_log(const QJsonArray &times)
{
    budget.restore(times, clock());
}
