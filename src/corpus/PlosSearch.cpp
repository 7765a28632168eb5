// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlosSearch.h"

#include "ArticleFields.h"
#include "AtomicFile.h"
#include "CorpusNames.h"
#include "ExceptionHandler.h"
#include "Fail.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Runs one collection from the search service into a folder tree, one folder per field and one
// text file per article. Control goes from main to run, which counts the hits, opens the record
// and walks the pages; each hit then goes either to keep_collected, when a resumed run already has
// it, or to collect_article. Both count into the shared summary, whose article count doubles as
// row number and as the test against the limit. Stops and failures leave run as exceptions, and
// main turns them into the record's outcome and the closing signals.
constexpr int kPageSize = 100;

// Field keys become folder names, so a key such as "../x" must not pass. The code limit is needed
// because isLetterOrNumber also accepts letters beyond ASCII, and the empty key needs its own test
// because all_of is true for it.
bool isPlainName(const QString &key)
{
    if (key.isEmpty()) {
        return false;
    }
    return std::all_of(key.begin(), key.end(), [](QChar c) {
        return c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_'));
    });
}

// Each key is checked before the list is used. {"title", "pdf"} becomes {"id", "title", "pdf"}; a
// list that already has "id" keeps its order.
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

} // namespace

// Members are initialised in the order the class declares them: settings, asked_fields, client,
// identity, req_fields. Since asked_fields reads settings, and identity and req_fields read
// asked_fields, moving a declaration could make one read another that is not yet built.
PlosSearch::PlosSearch(Settings given)
    : settings(std::move(given))
    , asked_fields(withId(settings.req_fields))
    , client(settings.config, settings.sleep_time)
    , identity{settings.custom_query, settings.subjects, settings.search_parameters, asked_fields}
    , req_fields(asked_fields)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // too; infinity passes the first test and falls to the second.
    if (!(settings.sleep_time >= 0) || !std::isfinite(settings.sleep_time)) {
        throw std::invalid_argument("The pause between requests must be zero or more seconds");
    }
    client.setStopTest([this] { return bool(stop_requested); });
    client.setWaitingNotice([this](const QString &text) { emit signal_waiting(text); });
    // The run's signals cross from the worker thread to the GUI thread, and Qt can queue such
    // arguments only for registered types.
    qRegisterMetaType<StatusRow>();
    qRegisterMetaType<CollectionSummary>();
}

PlosSearch::~PlosSearch() = default;

QString PlosSearch::clean_name(const QString &dirty)
{
    return corpus::clean_name(dirty);
}

QString PlosSearch::percent_encode(const QString &text)
{
    return corpus::percent_encode(text);
}

// A list gives one line per item, so ["A", "B"] becomes "A", a newline and "B". A list inside a
// list is not unfolded again but written as JSON.
QString PlosSearch::field_text(const QJsonValue &value)
{
    const auto one = [](const QJsonValue &v) {
        if (v.isString()) {
            // A control character (an escape that would steer a terminal
            // showing the file) is no text of an article's.
            QString text = v.toString();
            for (QChar &c : text) {
                const ushort code = c.unicode();
                // Newline, tab and carriage return stay; the other codes below 0x20 and those from
                // 0x7f to 0x9f are replaced one for one, so the text keeps its length.
                if ((code < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\t') &&
                     c != QLatin1Char('\r')) ||
                    (code >= 0x7f && code < 0xa0)) {
                    c = QChar(QChar::ReplacementCharacter);
                }
            }
            return text;
        }
        if (v.isNull() || v.isUndefined()) {
            return QString();
        }
        // A lone value has no JSON document of its own: wrap it, then unwrap.
        const QByteArray wrapped = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
        // Cuts the array's brackets off again: the number 3 is wrapped as [3] and comes back as 3.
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

PlosService::Query PlosSearch::query(const QStringList &fields) const
{
    return {settings.custom_query, settings.subjects, settings.search_parameters, fields,
            settings.request_format};
}

QString PlosSearch::search_url(const std::optional<QString> &start_parameter, int rows) const
{
    return client.search_url(query(req_fields), start_parameter, rows);
}

// Asks for a single row, as only the hit count of the reply is used. No record is opened and no
// file written.
int PlosSearch::get_total_hits()
{
    try {
        return PlosService::hit_count(client.search(query(req_fields), std::nullopt, 1));
    } catch (const std::exception &e) {
        // A reply may echo the request, key and all.
        fail(client.mask_key(QString::fromUtf8(e.what())));
    }
}

// Looks at the folder through a CollectionRecord of its own, so it works before any run and leaves
// the run's record alone.
std::optional<PlosSearch::Unfinished> PlosSearch::unfinished() const
{
    return CollectionRecord(settings.base_name, identity).unfinished();
}

bool PlosSearch::holds_other_collection() const
{
    return CollectionRecord(settings.base_name, identity).holds_other();
}

// Only sets the atomic flag and returns at once. The worker sees it through the client's stop
// test, and the run then ends by the Stopped exception that main catches.
void PlosSearch::stop_running()
{
    stop_requested = true;
}

void PlosSearch::main()
{
    // Whatever leaves the inner handlers is caught by attempt and comes back as text, so a failed
    // run emits signal_failed and neither the summary nor signal_finished.
    if (const std::optional<QString> failure = ExceptionHandler::attempt(
            [this] {
                try {
                    run();
                    // An empty page makes run return normally with ended_early set, so the outcome
                    // has to be read from the summary here.
                    end_record(summary.ended_early.isEmpty() ? QStringLiteral("finished")
                                                             : QStringLiteral("ended early"));
                } catch (const PlosService::Stopped &) {
                    summary.stopped = true;
                    end_record(QStringLiteral("stopped"));
                } catch (const std::exception &e) {
                    // A reply may echo the request, key and all.
                    const QString message = client.mask_key(QString::fromUtf8(e.what()));
                    // Closing the record can fail as well, for instance on a full disk. That
                    // second error is swallowed so that it can't replace the message passed to
                    // fail below.
                    try {
                        end_record(QStringLiteral("failed: ") + message);
                        // The record is null when run failed before making one. Folders are
                        // considered for removal only when no article was counted, and only those
                        // this run created.
                        if (record && summary.articles == 0) {
                            record->remove_empty_leftovers(made_folders);
                        }
                    } catch (const std::exception &) {
                        // The run's own failure is the one to report.
                    }
                    fail(message);
                }
                emit signal_summary(summary);
                emit signal_finished();
            },
            QStringLiteral("a collection run"))) {
        emit signal_failed(*failure);
    }
}

// Relies on run having made the field folders and taken "pdf" and "auto" out of req_fields. Null
// and undefined values count as absent, while an empty string still gets a file, holding just the
// newline, and counts as written.
QStringList PlosSearch::write_article(const QJsonObject &doc, const QString &clean_id,
                                      QStringList &absent)
{
    const QDir corpus(settings.base_name);
    QStringList written;
    for (const QString &key : req_fields) {
        const QString path =
            corpus.filePath(key + QLatin1Char('/') + clean_id + QStringLiteral(".txt"));
        const QJsonValue value = doc.value(key);
        if (value.isUndefined() || value.isNull()) {
            // No file for what the service did not give; one an earlier run
            // wrote for the article is no longer its value.
            absent << key;
            // isFile follows a symbolic link to its target, so links are excluded separately and
            // left in place.
            if (QFileInfo(path).isFile() && !QFileInfo(path).isSymLink()) {
                QFile::remove(path);
            }
            continue;
        }
        AtomicFile::write_text(path, field_text(value) + QLatin1Char('\n'));
        written << key;
    }
    return written;
}

// The order matters: claim a name, write the fields, fetch the PDF and sections, and only then
// append the manifest row. A run killed midway thus leaves files without a row, never a row ahead
// of its files.
bool PlosSearch::collect_article(const QJsonObject &doc, bool collectPdf, bool collectSections)
{
    const QString doc_id = field_text(doc.value(QStringLiteral("id")));
    if (doc_id.isEmpty()) {
        // Nothing could name its files or find it again: said, not hidden.
        ++summary.without_id;
        emit signal_status_row({0, QString(),
                                QStringLiteral("skipped: the search service gave no identifier"),
                                StatusRow::Kind::Skipped});
        return false;
    }
    // The claim is made on the raw identifier together with its cleaned form, because two
    // identifiers can clean to the same name.
    const ArticleNames::Claim claim = names.claim(doc_id, clean_name(doc_id));
    if (claim.repeated) {
        // The same article again (a page boundary moved): its files are written.
        ++summary.repeated;
        return false;
    }
    const QString &clean_id = claim.name;
    QStringList absent;
    const QStringList written = write_article(doc, clean_id, absent);
    // Counted before the row and the signals below, which use the new value as the article's
    // number, so the first article is 1.
    ++summary.articles;
    QStringList status{QStringLiteral("created")};
    if (claim.renamed) {
        status << QStringLiteral("named %1, as %2 has the name %3")
                      .arg(clean_id, claim.taken_by, ArticleNames::fitted(clean_name(doc_id)));
    }
    for (const QString &key : absent) {
        status << QStringLiteral("no %1: the service gave none").arg(key);
        ++summary.missing;
    }
    // Adds a piece's explanation to the status and counts one missing item, however many files the
    // piece might have had.
    const auto account = [&](const Piece &piece) {
        if (!piece.missing.isEmpty()) {
            status << piece.missing;
            ++summary.missing;
        }
    };
    bool pdfWritten = false;
    int sectionFiles = 0;
    const ArticleFetcher fetcher(client, settings.base_name);
    if (collectPdf) {
        const Piece pdf = fetcher.get_pdf(clean_id, doc_id);
        summary.pdfs += pdf.written;
        pdfWritten = pdf.written > 0;
        account(pdf);
    }
    if (collectSections) {
        const Piece sections = fetcher.get_auto(clean_id, doc_id);
        summary.section_files += sections.written;
        sectionFiles = sections.written;
        account(sections);
    }
    const QString statusText = status.join(QStringLiteral("; "));
    if (record) {
        // Its place among the run's articles, as the hits come: a resumed
        // run counts those collected before, so an article fetched again
        // keeps the number it had.
        record->append({summary.articles, doc_id, clean_id, statusText, written, pdfWritten,
                        sectionFiles, QDateTime::currentDateTimeUtc().toString(Qt::ISODate)});
    }
    emit signal_total_hits(summary.articles, summary.total);
    emit signal_status_row({summary.articles, clean_id, statusText, StatusRow::Kind::Created});
    return true;
}

// Fills the lookup that run consults for each hit and adopts the old file names, so that names
// claimed for new articles take them into account. Needs the record to exist, and must come before
// the first page is handled.
std::vector<CorpusManifest::Row> PlosSearch::resumed_rows()
{
    earlier.clear();
    met_again.clear();
    if (!settings.resume) {
        return {};
    }
    std::vector<CorpusManifest::Row> kept = record->resumable(settings.retry_missing);
    for (const CorpusManifest::Row &row : kept) {
        earlier.insert(row.id, row);
        names.adopt(row.id, row.name);
    }
    return kept;
}

// The caller has checked that the identifier is in earlier; the subscript used below would
// otherwise insert an empty row. Nothing is fetched and no manifest row is appended, as begin was
// already given the kept rows.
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
    // With both pieces asked for, a row with a PDF but 0 section files adds one to pdfs and one to
    // missing.
    if (summary.pdf_asked) {
        summary.pdfs += row.pdf ? 1 : 0;
        summary.missing += row.pdf ? 0 : 1;
    }
    if (summary.sections_asked) {
        summary.section_files += row.sections;
        summary.missing += row.sections > 0 ? 0 : 1;
    }
    emit signal_status_row({summary.articles, earlier.value(doc_id).name,
                            QStringLiteral("already collected"),
                            StatusRow::Kind::AlreadyCollected});
    emit signal_total_hits(summary.articles, summary.total);
}

// Does nothing while there is no record, which lets main call it even after a failure at the very
// start of run.
void PlosSearch::end_record(const QString &outcome)
{
    if (record) {
        record->end(outcome, summary.articles, client.requests_log());
    }
}

// Resets the state of any run before, then works in a fixed order: record, request log, kept rows,
// folders, hit count, begin, pages. The log is restored ahead of the first search so that earlier
// requests are already counted when it is sent.
void PlosSearch::run()
{
    stop_requested = false;
    names = ArticleNames();
    summary = CollectionSummary();
    record = std::make_unique<CollectionRecord>(settings.base_name, identity);
    // The requests an earlier run into this folder sent still count.
    client.restore_requests_log(record->logged_requests());
    const std::vector<CorpusManifest::Row> kept = resumed_rows();
    // Starts from the full list again, since a run removes "pdf" and "auto" from it further down.
    req_fields = asked_fields;
    made_folders.clear();
    for (const QString &key : req_fields) {
        // Tested before make_folder, as afterwards nothing would tell a new folder from one that
        // was there. main uses the list to clean up after a failed run.
        if (!QDir(settings.base_name).exists(key)) {
            made_folders << key;
        }
        ArticleFetcher::make_folder(settings.base_name, key);
    }
    // removeAll both strips the key and tells whether it was asked for. This follows the folder
    // loop because these two keys need folders too, but must precede the search, which sends only
    // the remaining fields.
    const bool collectPdf = req_fields.removeAll(QLatin1String(ArticleFields::kPdf)) > 0;
    const bool collectSections = req_fields.removeAll(QLatin1String(ArticleFields::kSections)) > 0;
    summary.pdf_asked = collectPdf;
    summary.sections_asked = collectSections;

    const int total = PlosService::hit_count(client.search(query(req_fields), std::nullopt, 1));
    summary.total = total;
    emit signal_total_hits(0, total);

    const std::optional<int> &max_hits = settings.max_hits;
    // With 1000 hits, a maximum of 250 gives 250, a negative one gives 0, and none gives all 1000.
    const int limit = max_hits ? std::max(0, std::min(*max_hits, total)) : total;
    summary.limit = limit;
    // A limit of 250 makes pages of 100 from offsets 0, 100 and 200, the last asking for 50 rows.
    // A limit of 0 makes the page size 0 too, but the loop is then never entered, so the step of 0
    // does no harm.
    const int pageSize = std::min(limit, kPageSize);
    // The URL is masked because it is written for the record, and asks for at least one row even
    // when the limit is 0.
    record->begin({client.mask_key(search_url(QStringLiteral("start=0"), std::max(pageSize, 1))),
                   max_hits, settings.sleep_time, total, settings.resume},
                  kept, client.requests_log());
    for (int offset = 0; offset < limit; offset += pageSize) {
        client.end_if_stopped();
        // The last page asks only for the articles still needed.
        const int rows = std::min(pageSize, limit - offset);
        const QJsonObject page =
            client.search(query(req_fields), QStringLiteral("start=%1").arg(offset), rows);
        // Saved after each search rather than at the end, so that a killed run still leaves its
        // requests for the next one to restore.
        record->save_requests(client.requests_log());
        const QJsonArray docs = PlosService::docs(page);
        if (docs.isEmpty()) {
            summary.ended_early =
                QStringLiteral("The search service sent no articles from number %1 on, although "
                               "it had reported %2 hits.")
                    .arg(offset + 1)
                    .arg(total);
            return;
        }
        for (const QJsonValue &entry : docs) {
            // A service that sends more than it was asked for gets no more
            // articles collected than the limit.
            if (summary.articles >= limit) {
                break;
            }
            // An article the resumed run collected costs no request.
            const QString doc_id = field_text(entry.toObject().value(QStringLiteral("id")));
            // Tested ahead of collect_article, which would write the fields and fetch the pieces
            // again.
            if (earlier.contains(doc_id)) {
                keep_collected(doc_id);
                continue;
            }
            if (!collect_article(entry.toObject(), collectPdf, collectSections)) {
                continue;
            }
            if (collectPdf || collectSections) {
                // Half the page pause after an article that had pieces fetched: 2.5 seconds for a
                // setting of 5. Runs for fields alone skip it.
                client.pause(settings.sleep_time / 2);
            }
            // A stop takes effect once the article under way is complete.
            client.end_if_stopped();
        }
        // Once the limit is reached no request follows, so the run ends without a last wait.
        if (summary.articles < limit) {
            client.pause(settings.sleep_time);
        }
    }
}
