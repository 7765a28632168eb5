// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlosSearch.h"

#include "CorpusNames.h"
#include "ExceptionHandler.h"
#include "Fail.h"
#include "FileIO.h"
#include "ManuscriptSections.h"
#include "WordCharacters.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <climits>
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
// Waits for a limit of the service at least this long are announced.
constexpr std::chrono::seconds kAnnouncedWait(30);
constexpr int kThrottleRetries = 4;
// The throttling backoff protects the service, whatever pace the user chose:
// the first retry waits at least this many seconds.
constexpr double kMinThrottleBackoff = 6;

// Ends a run that was asked to stop; never leaves the engine.
struct RunStopped
{};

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
    // A link standing for the folder could lead the articles' files out of
    // the corpus: it is replaced by a folder of the corpus's own.
    FileIO::removeLink(dir.filePath(name));
    if (!dir.exists(name) && !dir.mkdir(name)) {
        fail(QStringLiteral("Cannot create the folder %1").arg(dir.filePath(name)));
    }
}

QJsonArray parametersJson(const PlosSearch::SearchParameters &parameters)
{
    QJsonArray pairs;
    for (const auto &[key, value] : parameters) {
        pairs.append(QJsonArray{key, value});
    }
    return pairs;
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

// A failed download's reason, short enough for a status clause.
QString shortReason(const std::exception &e)
{
    const QString message = QString::fromUtf8(e.what());
    if (message.startsWith(QLatin1String("No answer from"))) {
        return QStringLiteral("timed out");
    }
    if (message.contains(QLatin1String("broke off"))) {
        return QStringLiteral("download broken off");
    }
    if (message.startsWith(QLatin1String("Cannot reach"))) {
        return QStringLiteral("site not reached");
    }
    return message;
}

} // namespace

PlosSearch::PlosSearch(QStringList fields, QString query, QStringList subjectPaths,
                       SearchParameters parameters, QString corpus, double pause, QString format,
                       std::optional<int> limit, const PlosConfig &settings)
    : PlosSearch(Settings{std::move(fields), std::move(query), std::move(subjectPaths),
                          std::move(parameters), std::move(corpus), pause, std::move(format), limit,
                          settings, false})
{}

PlosSearch::PlosSearch(Settings settings)
    : req_fields(withId(std::move(settings.req_fields)))
    , custom_query(std::move(settings.custom_query))
    , subjects(std::move(settings.subjects))
    , search_parameters(std::move(settings.search_parameters))
    , base_name(std::move(settings.base_name))
    , sleep_time(settings.sleep_time)
    , request_format(std::move(settings.request_format))
    , max_hits(settings.max_hits)
    , resume(settings.resume)
    , retry_missing(settings.retry_missing)
    , config(settings.config)
    , http(settings.config.timeout)
    , sleeper([this](std::chrono::milliseconds d) { sleepUnlessStopped(d); })
    , asked_fields(req_fields)
{
    if (!(sleep_time >= 0) || !std::isfinite(sleep_time)) {
        throw std::invalid_argument("The pause between requests must be zero or more seconds");
    }
    qRegisterMetaType<StatusRow>();
    qRegisterMetaType<CollectionSummary>();
}

PlosSearch::~PlosSearch() = default;

void PlosSearch::setSleeper(Sleeper newSleeper)
{
    sleeper = std::move(newSleeper);
}

void PlosSearch::setClock(std::function<SearchBudget::Clock::time_point()> newClock)
{
    clock = std::move(newClock);
}

void PlosSearch::setSearchLimits(std::vector<SearchBudget::Limit> limits)
{
    budget = SearchBudget(std::move(limits));
}

void PlosSearch::spend_search_budget()
{
    // A clock that a test's sleeper does not move never goes back behind the
    // requests already noted.
    const SearchBudget::Clock::time_point at = std::max(clock(), budget.latest());
    const std::optional<SearchBudget::Wait> wait = budget.wait(at);
    if (!wait) {
        budget.record(at);
        return;
    }
    if (wait->until - at >= kAnnouncedWait) {
        const QDateTime resumes = QDateTime::fromMSecsSinceEpoch(
            std::chrono::duration_cast<std::chrono::milliseconds>(wait->until.time_since_epoch())
                .count());
        // The time alone when it is today; with its date when it is not.
        const QString when =
            resumes.date() ==
                    QDateTime::fromMSecsSinceEpoch(
                        std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch())
                            .count())
                        .date()
                ? resumes.toString(QStringLiteral("HH:mm"))
                : resumes.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        emit signal_waiting(QStringLiteral("Waiting for the search service's %1: resumes at %2")
                                .arg(wait->limit, when));
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(wait->until - clock());
    if (left.count() > 0) {
        sleeper(left);
    }
    end_if_stopped();
    budget.record(std::max(clock(), wait->until));
}

QString PlosSearch::clean_name(const QString &dirty)
{
    return corpus::clean_name(dirty);
}

QString PlosSearch::percent_encode(const QString &text)
{
    return corpus::percent_encode(text);
}

QString PlosSearch::mask_key(const QString &text) const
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
        // On the budget's clock, so that a test's clock spaces them too; a
        // clock set back counts as no time gone.
        const auto since =
            std::max(std::chrono::milliseconds(0),
                     std::chrono::duration_cast<std::chrono::milliseconds>(clock() - *last_search));
        if (since < spacing) {
            sleeper(spacing - since);
        }
    }
    last_search = clock();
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
        end_if_stopped();
        spend_search_budget();
        reply = http.get(url, headers);
        if (reply.status != 503 && reply.status != 429) {
            break;
        }
        if (attempt == kThrottleRetries) {
            fail(QStringLiteral("The search service keeps refusing requests as too frequent "
                                "(status %1); try again later")
                     .arg(reply.status));
        }
        pause(std::max(kMinThrottleBackoff, kSpacingFactor * sleep_time) * std::pow(2.0, attempt));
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
    try {
        return hit_count(plos_search(custom_query, subjects, search_parameters, std::nullopt, 1));
    } catch (const std::exception &e) {
        // A reply may echo the request, key and all.
        throw std::runtime_error(mask_key(QString::fromUtf8(e.what())).toStdString());
    }
}

int PlosSearch::hit_count(const QJsonObject &reply)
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

QString PlosSearch::article_file_url(const QString &doc_id, const char *type) const
{
    return config.journal_url + QStringLiteral("/plosone/article/file?id=") +
           percent_encode(doc_id) + QStringLiteral("&type=") + QLatin1String(type);
}

PlosSearch::Piece PlosSearch::get_pdf(const QString &clean_doc_id, const QString &doc_id)
{
    const QString path =
        QDir(base_name).filePath(QStringLiteral("pdf/") + clean_doc_id + QStringLiteral(".pdf"));
    // The PDF streams into a temporary file that replaces the old one only
    // when the whole of it arrived.
    // Unbuffered, so that a disk that refuses the data fails the write that
    // hands it over, with its reason.
    FileIO::removeLink(path); // a save file would write through it
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        fail(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    }
    FileIO::setNewFilePermissions(file);
    net::HttpDownload reply;
    try {
        reply = http.download(article_file_url(doc_id, "printable"), file);
    } catch (const std::runtime_error &e) {
        // A disk that refuses the file ends the run; a failed download is a
        // missing piece.
        if (file.error() != QFileDevice::NoError) {
            fail(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
        }
        return {0, mask_key(QStringLiteral("no PDF (%1)").arg(shortReason(e)))};
    }
    if (reply.status != 200) {
        return {0, QStringLiteral("no PDF (status %1)").arg(reply.status)};
    }
    // An error page served with status 200 is no PDF either.
    if (!reply.head.startsWith("%PDF-")) {
        return {0, QStringLiteral("no PDF (the reply is not a PDF)")};
    }
    if (file.error() != QFileDevice::NoError || !file.commit()) {
        fail(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    }
    return {1, QString()};
}

PlosSearch::Piece PlosSearch::get_auto(const QString &clean_doc_id, const QString &doc_id)
{
    net::HttpResponse reply;
    try {
        reply = http.get(article_file_url(doc_id, "manuscript"));
    } catch (const std::runtime_error &e) {
        return {0, mask_key(QStringLiteral("no sections (%1)").arg(shortReason(e)))};
    }
    if (reply.status != 200) {
        return {0, QStringLiteral("no sections (status %1)").arg(reply.status)};
    }
    const std::optional<ManuscriptSections::SectionMap> sections =
        ManuscriptSections::read(reply.body);
    if (!sections) {
        return {0, QStringLiteral("no sections (the manuscript is not well-formed XML)")};
    }
    // The titles are cleaned names already; the empty one files directly in auto.
    const QString autoFolder = QDir(base_name).filePath(QStringLiteral("auto"));
    Piece piece;
    for (const auto &[title, text] : *sections) {
        QString folder = autoFolder;
        if (!title.isEmpty()) {
            const QString name = ArticleNames::fitted(title);
            makeFolder(autoFolder, name);
            folder = QDir(autoFolder).filePath(name);
        }
        FileIO::writeTextAtomic(QDir(folder).filePath(clean_doc_id + QStringLiteral(".txt")),
                                text + QLatin1Char('\n'));
        ++piece.written;
    }
    return piece;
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

void PlosSearch::end_if_stopped() const
{
    if (stop_requested) {
        throw RunStopped();
    }
}

void PlosSearch::main()
{
    if (const std::optional<QString> failure = ExceptionHandler::attempt(
            [this] {
                try {
                    run();
                    end_record(summary.ended_early.isEmpty() ? QStringLiteral("finished")
                                                             : QStringLiteral("ended early"));
                } catch (const RunStopped &) {
                    summary.stopped = true;
                    end_record(QStringLiteral("stopped"));
                } catch (const std::exception &e) {
                    // A reply may echo the request, key and all.
                    const QString message = mask_key(QString::fromUtf8(e.what()));
                    try {
                        end_record(QStringLiteral("failed: ") + message);
                        remove_empty_leftovers();
                    } catch (const std::exception &) {
                        // The run's own failure is the one to report.
                    }
                    throw std::runtime_error(message.toStdString());
                }
                emit signal_summary(summary);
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

bool PlosSearch::collect_article(const QJsonObject &doc, bool collectPdf, bool collectSections)
{
    const QString doc_id = field_text(doc.value(QStringLiteral("id")));
    if (doc_id.isEmpty()) {
        // Nothing could name its files or find it again: said, not hidden.
        ++summary.without_id;
        emit signal_status_row(
            {0, QString(), QStringLiteral("skipped: the search service gave no identifier")});
        return false;
    }
    const ArticleNames::Claim claim = names.claim(doc_id, clean_name(doc_id));
    if (claim.repeated) {
        // The same article again (a page boundary moved): its files are written.
        ++summary.repeated;
        return false;
    }
    const QString &clean_id = claim.name;
    write_article(doc, clean_id);
    ++summary.articles;
    QStringList status{QStringLiteral("created")};
    if (claim.renamed) {
        status << QStringLiteral("named %1, as %2 has the name %3")
                      .arg(clean_id, claim.taken_by, ArticleNames::fitted(clean_name(doc_id)));
    }
    const auto account = [&](const Piece &piece) {
        if (!piece.missing.isEmpty()) {
            status << piece.missing;
            ++summary.missing;
        }
    };
    bool pdfWritten = false;
    int sectionFiles = 0;
    if (collectPdf) {
        const Piece pdf = get_pdf(clean_id, doc_id);
        summary.pdfs += pdf.written;
        pdfWritten = pdf.written > 0;
        account(pdf);
    }
    if (collectSections) {
        const Piece sections = get_auto(clean_id, doc_id);
        summary.section_files += sections.written;
        sectionFiles = sections.written;
        account(sections);
    }
    const QString statusText = status.join(QStringLiteral("; "));
    if (manifest) {
        manifest->append({manifest->size() + 1, doc_id, clean_id, statusText, req_fields,
                          pdfWritten, sectionFiles,
                          QDateTime::currentDateTimeUtc().toString(Qt::ISODate)});
    }
    emit signal_total_hits(summary.articles, summary.total);
    emit signal_status_row({summary.articles, clean_id, statusText});
    return true;
}

bool PlosSearch::same_collection(const QJsonObject &other) const
{
    const auto sorted = [](QStringList list) {
        list.sort();
        return list;
    };
    QStringList otherFields;
    for (const QJsonValue &field : other.value(QStringLiteral("fields")).toArray()) {
        otherFields << field.toString();
    }
    return other.value(QStringLiteral("query")).toString() == custom_query &&
           other.value(QStringLiteral("subjects")).toArray() ==
               QJsonArray::fromStringList(subjects) &&
           other.value(QStringLiteral("search_parameters")).toArray() ==
               parametersJson(search_parameters) &&
           sorted(otherFields) == sorted(asked_fields);
}

bool PlosSearch::holds_other_collection() const
{
    const QJsonObject earlierRecord = CorpusManifest::read_record(base_name);
    return !earlierRecord.isEmpty() && !same_collection(earlierRecord);
}

std::optional<PlosSearch::Unfinished> PlosSearch::unfinished() const
{
    const QJsonObject earlierRecord = CorpusManifest::read_record(base_name);
    if (earlierRecord.isEmpty() || !same_collection(earlierRecord) ||
        earlierRecord.value(QStringLiteral("outcome")).toString() == QLatin1String("finished")) {
        return std::nullopt;
    }
    const int hits = earlierRecord.value(QStringLiteral("hits")).toInt();
    const QJsonValue limit = earlierRecord.value(QStringLiteral("max_hits"));
    const int planned = limit.isDouble() ? std::min(hits, limit.toInt()) : hits;
    return Unfinished{static_cast<int>(CorpusManifest::collected(base_name).size()), planned};
}

std::vector<CorpusManifest::Row> PlosSearch::resumed_rows()
{
    earlier.clear();
    met_again.clear();
    if (!resume) {
        return {};
    }
    if (holds_other_collection()) {
        fail(QStringLiteral("The corpus folder %1 holds a collection of another query, subjects "
                            "or fields; it cannot be resumed with this one")
                 .arg(base_name));
    }
    std::vector<CorpusManifest::Row> kept = CorpusManifest::collected(base_name);
    if (retry_missing) {
        const bool pdfAsked = req_fields.contains(QStringLiteral("pdf"));
        const bool sectionsAsked = req_fields.contains(QStringLiteral("auto"));
        kept.erase(std::remove_if(kept.begin(), kept.end(),
                                  [&](const CorpusManifest::Row &row) {
                                      return (pdfAsked && !row.pdf) ||
                                             (sectionsAsked && row.sections == 0);
                                  }),
                   kept.end());
    }
    for (const CorpusManifest::Row &row : kept) {
        earlier.insert(row.id, row);
        names.adopt(row.id, row.name);
    }
    return kept;
}

void PlosSearch::keep_collected(const QString &doc_id)
{
    if (met_again.contains(doc_id)) {
        ++summary.repeated;
        return;
    }
    met_again.insert(doc_id);
    ++summary.articles;
    ++summary.already;
    // The summary speaks of the folder's whole collection: the pieces the
    // earlier run wrote count, and so do those it could not have.
    const CorpusManifest::Row &row = earlier[doc_id];
    if (summary.pdf_asked) {
        summary.pdfs += row.pdf ? 1 : 0;
        summary.missing += row.pdf ? 0 : 1;
    }
    if (summary.sections_asked) {
        summary.section_files += row.sections;
        summary.missing += row.sections > 0 ? 0 : 1;
    }
    emit signal_status_row(
        {summary.articles, earlier.value(doc_id).name, QStringLiteral("already collected")});
    emit signal_total_hits(summary.articles, summary.total);
}

void PlosSearch::begin_record(int total, int pageSize, const std::vector<CorpusManifest::Row> &kept)
{
    // Starting over: the earlier collection's record and manifest stay, under
    // names of their own (and come back if this run fails before its first
    // article).
    keptEarlier = resume ? CorpusManifest::Kept() : CorpusManifest::keep_earlier(base_name);
    manifest = std::make_unique<CorpusManifest>(base_name, kept);
    const QJsonObject earlierRecord =
        kept.empty() ? QJsonObject() : CorpusManifest::read_record(base_name);
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    record = QJsonObject{
        {QStringLiteral("program"), QStringLiteral("Morvane")},
        {QStringLiteral("version"), QStringLiteral(APP_VERSION)},
        {QStringLiteral("request"),
         mask_key(search_url(custom_query, subjects, search_parameters, QStringLiteral("start=0"),
                             std::max(pageSize, 1)))},
        {QStringLiteral("query"), custom_query},
        {QStringLiteral("subjects"), QJsonArray::fromStringList(subjects)},
        {QStringLiteral("search_parameters"), parametersJson(search_parameters)},
        {QStringLiteral("fields"), QJsonArray::fromStringList(asked_fields)},
        {QStringLiteral("max_hits"), max_hits ? QJsonValue(*max_hits) : QJsonValue()},
        {QStringLiteral("pause_seconds"), sleep_time},
        {QStringLiteral("hits"), total},
        {QStringLiteral("started"), earlierRecord.value(QStringLiteral("started")).toString(now)},
        {QStringLiteral("finished"), QJsonValue()},
    };
    if (!kept.empty()) {
        QJsonArray resumed = earlierRecord.value(QStringLiteral("resumed")).toArray();
        resumed.append(now);
        record.insert(QStringLiteral("resumed"), resumed);
    }
    // The requests of earlier runs and of this one so far, so that a run
    // killed while it waits for the first page leaves them for the next.
    save_search_requests();
}

void PlosSearch::remove_empty_leftovers()
{
    // A run that failed before it wrote an article leaves the folder as it
    // found it, so that the next attempt is not asked about a folder that
    // only looks in use.
    if (summary.articles > 0) {
        return;
    }
    QDir corpus(base_name);
    for (const QString &folder : made_folders) {
        corpus.rmdir(folder); // only when empty
    }
    if (CorpusManifest::read(base_name).empty()) {
        corpus.remove(QLatin1String(CorpusManifest::kManifest));
        corpus.remove(QLatin1String(CorpusManifest::kRecord));
        if (!keptEarlier.record.isEmpty()) {
            corpus.rename(keptEarlier.manifest, QLatin1String(CorpusManifest::kManifest));
            corpus.rename(keptEarlier.record, QLatin1String(CorpusManifest::kRecord));
        }
    }
}

void PlosSearch::save_search_requests()
{
    // Kept with the run, so that a run after a crash still counts them.
    record.insert(QStringLiteral("search_requests"), budget.toJson(clock()));
    CorpusManifest::write_record(base_name, record);
}

void PlosSearch::end_record(const QString &outcome)
{
    if (record.isEmpty()) {
        return;
    }
    record.insert(QStringLiteral("finished"),
                  QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    record.insert(QStringLiteral("articles"), summary.articles);
    record.insert(QStringLiteral("outcome"), outcome);
    record.insert(QStringLiteral("search_requests"), budget.toJson(clock()));
    CorpusManifest::write_record(base_name, record);
    record = QJsonObject();
    manifest.reset();
}

void PlosSearch::run()
{
    stop_requested = false;
    still_running = true;
    names = ArticleNames();
    summary = CollectionSummary();
    // The requests an earlier run into this folder sent still count.
    budget.restore(
        CorpusManifest::read_record(base_name).value(QStringLiteral("search_requests")).toArray(),
        clock());
    record = QJsonObject();
    manifest.reset();
    keptEarlier = CorpusManifest::Kept();
    const std::vector<CorpusManifest::Row> kept = resumed_rows();
    made_folders.clear();
    for (const QString &key : req_fields) {
        if (!QDir(base_name).exists(key)) {
            made_folders << key;
        }
        makeFolder(base_name, key);
    }
    const bool collectPdf = req_fields.removeAll(QStringLiteral("pdf")) > 0;
    const bool collectSections = req_fields.removeAll(QStringLiteral("auto")) > 0;
    summary.pdf_asked = collectPdf;
    summary.sections_asked = collectSections;

    const int total =
        hit_count(plos_search(custom_query, subjects, search_parameters, std::nullopt, 1));
    summary.total = total;
    emit signal_total_hits(0, total);

    const int limit = max_hits ? std::max(0, std::min(*max_hits, total)) : total;
    summary.limit = limit;
    const int pageSize = std::min(limit, kPageSize);
    begin_record(total, pageSize, kept);
    for (int offset = 0; offset < limit; offset += pageSize) {
        end_if_stopped();
        // The last page asks only for the articles still needed.
        const int rows = std::min(pageSize, limit - offset);
        const QJsonObject page = plos_search(custom_query, subjects, search_parameters,
                                             QStringLiteral("start=%1").arg(offset), rows);
        save_search_requests();
        const QJsonValue docs = responseOf(page).value(QStringLiteral("docs"));
        if (!docs.isArray()) {
            fail(QStringLiteral("The search service's reply has no response.docs"));
        }
        if (docs.toArray().isEmpty()) {
            summary.ended_early =
                QStringLiteral("The search service sent no articles from number %1 on, although "
                               "it had reported %2 hits.")
                    .arg(offset + 1)
                    .arg(total);
            return;
        }
        for (const QJsonValue &entry : docs.toArray()) {
            // A service that sends more than it was asked for gets no more
            // articles collected than the limit.
            if (summary.articles >= limit) {
                break;
            }
            // An article the resumed run collected costs no request.
            const QString doc_id = field_text(entry.toObject().value(QStringLiteral("id")));
            if (earlier.contains(doc_id)) {
                keep_collected(doc_id);
                continue;
            }
            if (!collect_article(entry.toObject(), collectPdf, collectSections)) {
                continue;
            }
            if (collectPdf || collectSections) {
                pause(sleep_time / 2);
            }
            // A stop takes effect once the article under way is complete.
            end_if_stopped();
        }
        if (summary.articles < limit) {
            pause(sleep_time);
        }
    }
}
