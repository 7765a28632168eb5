// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlosSearch.h"

#include "ExceptionHandler.h"
#include "FileIO.h"
#include "ManuscriptSections.h"
#include "WordCharacters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <thread>

namespace {

constexpr int kPageSize = 100;
// Every search request goes under this filter: full research articles only.
const char kFilter[] = "doc_type:full AND article_type_facet:\"Research Article\"";
// The search service allows about ten requests a minute: requests are spaced
// by this multiple of the run's pause, and a throttled request is retried
// after pauses of this spacing doubled each time.
constexpr double kSpacingFactor = 1.2;
constexpr int kThrottleRetries = 4;

[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

bool isPlainName(const QString &key)
{
    if (key.isEmpty()) {
        return false;
    }
    return std::all_of(key.begin(), key.end(), [](QChar c) {
        return c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_'));
    });
}

QStringList withId(QStringList fields)
{
    for (const QString &key : fields) {
        if (!isPlainName(key)) {
            throw std::invalid_argument(
                QStringLiteral("Not a field name: \"%1\"").arg(key).toStdString());
        }
    }
    if (!fields.contains(QStringLiteral("id"))) {
        fields.prepend(QStringLiteral("id"));
    }
    return fields;
}

// The service's reason for refusing a query, from an error reply's body.
QString refusalReason(const QByteArray &body)
{
    const QJsonObject reply = QJsonDocument::fromJson(body).object();
    const QString message =
        reply.value(QStringLiteral("error")).toObject().value(QStringLiteral("msg")).toString();
    return message.isEmpty() ? QStringLiteral("no reason given") : message;
}

void makeFolder(const QString &parent, const QString &name)
{
    const QDir dir(parent);
    if (!dir.exists()) {
        fail(QStringLiteral("The corpus folder %1 does not exist").arg(parent));
    }
    if (!dir.exists(name) && !dir.mkdir(name)) {
        fail(QStringLiteral("Cannot create the folder %1").arg(dir.filePath(name)));
    }
}

QJsonObject memberObject(const QJsonObject &object, const QString &key, const char *what)
{
    const QJsonValue value = object.value(key);
    if (!value.isObject()) {
        fail(QStringLiteral("The search service's reply has no %1").arg(QLatin1String(what)));
    }
    return value.toObject();
}

} // namespace

PlosSearch::PlosSearch(QStringList fields, QString query, QStringList subjectPaths,
                       SearchParameters parameters, QString corpus, double pause, QString format,
                       std::optional<int> limit, const PlosConfig &settings)
    : req_fields(withId(std::move(fields)))
    , custom_query(std::move(query))
    , subjects(std::move(subjectPaths))
    , search_parameters(std::move(parameters))
    , base_name(std::move(corpus))
    , sleep_time(pause)
    , request_format(std::move(format))
    , max_hits(limit)
    , config(settings)
    , http(settings.timeout)
    , sleeper([this](std::chrono::milliseconds d) { sleepUnlessStopped(d); })
{
    if (!(sleep_time >= 0) || !std::isfinite(sleep_time)) {
        throw std::invalid_argument("The pause between requests must be zero or more seconds");
    }
    qRegisterMetaType<StatusRow>();
}

PlosSearch::~PlosSearch() = default;

void PlosSearch::setSleeper(Sleeper newSleeper)
{
    sleeper = std::move(newSleeper);
}

QString PlosSearch::clean_name(const QString &dirty)
{
    QString cleaned;
    cleaned.reserve(dirty.size() + 1);
    const QVector<uint> codePoints = dirty.toUcs4();
    for (const uint codePoint : codePoints) {
        if (isWordCharacter(codePoint)) {
            cleaned += QString::fromUcs4(&codePoint, 1);
        } else {
            cleaned += QLatin1Char('_');
        }
    }
    if (!codePoints.isEmpty() &&
        QChar::category(codePoints.front()) == QChar::Number_DecimalDigit) {
        cleaned.prepend(QLatin1Char('_'));
    }
    return cleaned;
}

QString PlosSearch::percent_encode(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toPercentEncoding("/", QByteArray(), '%'));
}

QString PlosSearch::field_text(const QJsonValue &value)
{
    const auto one = [](const QJsonValue &v) {
        if (v.isString()) {
            return v.toString();
        }
        if (v.isNull() || v.isUndefined()) {
            return QString();
        }
        // A lone value has no JSON document of its own: wrap it, then unwrap.
        const QByteArray wrapped = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
    };
    if (!value.isArray()) {
        return one(value);
    }
    QStringList lines;
    for (const QJsonValue &item : value.toArray()) {
        lines << one(item);
    }
    return lines.join(QLatin1Char('\n'));
}

QString PlosSearch::search_url(const QString &custom_query_string, const QStringList &subjectPaths,
                               const SearchParameters &parameters,
                               const std::optional<QString> &start_parameter, int rows) const
{
    QStringList quoted;
    for (const QString &path : subjectPaths) {
        quoted << QLatin1Char('"') + percent_encode(path) + QLatin1Char('"');
    }
    const QString subjectClause =
        quoted.isEmpty()
            ? QString()
            : QStringLiteral("subject:(") + quoted.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    const bool hasQuery = !custom_query_string.trimmed().isEmpty();

    // The custom query is encoded like everything else the system sends, and
    // joins the subject clause with AND, so that both restrict the search.
    QString query;
    if (hasQuery && !subjectClause.isEmpty()) {
        query = QLatin1Char('(') + percent_encode(custom_query_string) + QStringLiteral(") AND ") +
                subjectClause;
    } else if (hasQuery) {
        query = percent_encode(custom_query_string);
    } else {
        query = subjectClause;
    }

    QString url = config.search_url + QStringLiteral("/search?q=") + query;
    for (const auto &parameter : parameters) {
        url += QLatin1Char('&') + parameter.first + QLatin1Char(':') +
               percent_encode(parameter.second);
    }
    if (start_parameter) {
        url += QLatin1Char('&') + *start_parameter;
    }
    url += QStringLiteral("&fq=") + percent_encode(QString::fromLatin1(kFilter));
    if (!req_fields.isEmpty()) {
        url += QStringLiteral("&fl=") + req_fields.join(QLatin1Char(','));
    }
    url += QStringLiteral("&wt=") + request_format + QStringLiteral("&rows=") +
           QString::number(rows) + QStringLiteral("&api_key=") + config.api_key;
    return url;
}

void PlosSearch::space_search_requests()
{
    const auto spacing = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::duration<double>(kSpacingFactor * sleep_time));
    if (last_search && spacing.count() > 0) {
        const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - *last_search);
        if (since < spacing) {
            sleeper(spacing - since);
        }
    }
    last_search = std::chrono::steady_clock::now();
}

QJsonObject PlosSearch::plos_search(const QString &custom_query_string,
                                    const QStringList &subjectPaths,
                                    const SearchParameters &parameters,
                                    const std::optional<QString> &start_parameter, int rows)
{
    const QString url =
        search_url(custom_query_string, subjectPaths, parameters, start_parameter, rows);
    const net::HttpHeaders headers = {
        {QByteArrayLiteral("Content-Type"),
         QByteArrayLiteral("application/") + request_format.toUtf8()}};

    net::HttpResponse reply;
    for (int attempt = 0;; ++attempt) {
        space_search_requests();
        reply = http.get(url, headers);
        if (reply.status != 503 && reply.status != 429) {
            break;
        }
        if (attempt == kThrottleRetries) {
            fail(QStringLiteral("The search service keeps refusing requests as too frequent "
                                "(status %1); try again later")
                     .arg(reply.status));
        }
        pause(kSpacingFactor * sleep_time * std::pow(2.0, attempt));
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

int PlosSearch::get_total_hits()
{
    const QJsonObject reply =
        plos_search(custom_query, subjects, search_parameters, std::nullopt, 1);
    return reply.value(QStringLiteral("response"))
        .toObject()
        .value(QStringLiteral("numFound"))
        .toInt(0);
}

net::HttpResponse PlosSearch::get_article_file(const QString &doc_id, const char *type) const
{
    return http.get(config.journal_url + QStringLiteral("/plosone/article/file?id=") +
                    percent_encode(doc_id) + QStringLiteral("&type=") + QLatin1String(type));
}

void PlosSearch::get_pdf(const QString &clean_doc_id, const QString &doc_id)
{
    const net::HttpResponse reply = get_article_file(doc_id, "printable");
    // An error page served with status 200 is no PDF either.
    if (reply.status != 200 || !reply.body.startsWith("%PDF-")) {
        return;
    }
    FileIO::writeBytesAtomic(
        QDir(base_name).filePath(QStringLiteral("pdf/") + clean_doc_id + QStringLiteral(".pdf")),
        reply.body);
}

void PlosSearch::get_auto(const QString &clean_doc_id, const QString &doc_id)
{
    const net::HttpResponse reply = get_article_file(doc_id, "manuscript");
    if (reply.status != 200) {
        return;
    }
    // The titles are cleaned names already; the empty one files directly in auto.
    const QString autoFolder = QDir(base_name).filePath(QStringLiteral("auto"));
    for (const auto &[title, text] : ManuscriptSections::parse(reply.body)) {
        QString folder = autoFolder;
        if (!title.isEmpty()) {
            makeFolder(autoFolder, title);
            folder = QDir(autoFolder).filePath(title);
        }
        FileIO::writeTextAtomic(QDir(folder).filePath(clean_doc_id + QStringLiteral(".txt")),
                                text + QLatin1Char('\n'));
    }
}

void PlosSearch::pause(double seconds) const
{
    if (seconds > 0) {
        sleeper(std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::duration<double>(seconds)));
    }
}

void PlosSearch::stop_running()
{
    stop_requested = true;
    still_running = false;
}

void PlosSearch::sleepUnlessStopped(std::chrono::milliseconds pause) const
{
    // In short slices, so that Stop does not wait out a whole pause.
    constexpr std::chrono::milliseconds slice(50);
    const auto end = std::chrono::steady_clock::now() + pause;
    while (!stop_requested) {
        const auto left = end - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) {
            break;
        }
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, slice));
    }
}

void PlosSearch::main()
{
    if (const std::optional<QString> failure = ExceptionHandler::attempt(
            [this] {
                run();
                emit signal_finished();
            },
            QStringLiteral("a collection run"))) {
        emit signal_failed(*failure);
    }
}

void PlosSearch::write_article(const QJsonObject &doc, const QString &clean_id)
{
    const QDir corpus(base_name);
    for (const QString &key : req_fields) {
        FileIO::writeTextAtomic(
            corpus.filePath(key + QLatin1Char('/') + clean_id + QStringLiteral(".txt")),
            field_text(doc.value(key)) + QLatin1Char('\n'));
    }
}

void PlosSearch::run()
{
    stop_requested = false;
    still_running = true;
    for (const QString &key : req_fields) {
        makeFolder(base_name, key);
    }
    const bool collectPdf = req_fields.removeAll(QStringLiteral("pdf")) > 0;
    const bool collectSections = req_fields.removeAll(QStringLiteral("auto")) > 0;

    const QJsonObject first =
        plos_search(custom_query, subjects, search_parameters, std::nullopt, 1);
    const QJsonValue found = memberObject(first, QStringLiteral("response"), "response")
                                 .value(QStringLiteral("numFound"));
    if (!found.isDouble()) {
        fail(QStringLiteral("The search service's reply has no response.numFound"));
    }
    const int total = found.toInt();
    emit signal_total_hits(0, total);

    const int limit = max_hits ? std::max(0, std::min(*max_hits, total)) : total;
    const int pageSize = std::min(limit, kPageSize);
    int hits = 0;
    for (int offset = 0; offset < limit; offset += pageSize) {
        if (!still_running) {
            break;
        }
        // The last page asks only for the articles still needed.
        const int rows = std::min(pageSize, limit - offset);
        const QJsonObject page = plos_search(custom_query, subjects, search_parameters,
                                             QStringLiteral("start=%1").arg(offset), rows);
        const QJsonValue docs = memberObject(page, QStringLiteral("response"), "response")
                                    .value(QStringLiteral("docs"));
        if (!docs.isArray()) {
            fail(QStringLiteral("The search service's reply has no response.docs"));
        }
        for (const QJsonValue &entry : docs.toArray()) {
            const QJsonObject doc = entry.toObject();
            const QString doc_id = field_text(doc.value(QStringLiteral("id")));
            if (doc_id.isEmpty()) {
                continue;
            }
            const QString clean_id = clean_name(doc_id);
            write_article(doc, clean_id);
            ++hits;
            emit signal_total_hits(hits, total);
            emit signal_status_row({hits, clean_id, QStringLiteral("created")});
            if (collectPdf) {
                get_pdf(clean_id, doc_id);
            }
            if (collectSections) {
                get_auto(clean_id, doc_id);
            }
            if (collectPdf || collectSections) {
                pause(sleep_time / 2);
            }
        }
        if (hits < limit) {
            pause(sleep_time);
        }
    }
}
