// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PlosSearch.h"
#include "PlosTestService.h"
#include "SearchRequests.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <chrono>
#include <memory>
#include <optional>

// A collection engine against the test service, whose pauses are only
// recorded and whose signals are kept in order: the fixture of the
// collection tests.
namespace plostest {

using namespace std::chrono_literals;
using testservice::PlosTestService;

inline const QString kKey = QStringLiteral("TESTKEY_0123456789ab");
// Kept percent-encoded and with its leading ampersand, so it compares with raw request text;
// decoded, the value reads doc_type:full AND article_type_facet:"Research Article".
inline const QString kFilterAsSent =
    QStringLiteral("&fq=doc_type%3Afull%20AND%20article_type_facet%3A%22Research%20Article%22");
inline const QString kGenerated = QStringLiteral("title:\"Generated\"");

// What one engine did: its signals in order and the pauses it asked for.
struct Trace
{
    // Lines such as "total 2 5" (written, then total), "row 0 <id> <status>", "finished" or
    // "failed <message>", in the order the signals arrive.
    QStringList events;
    QList<qint64> pauses;
    // Stays empty until the summary signal comes; the two parts are joined with no separator, and
    // a later summary replaces an earlier one.
    QString summary; // headline and details of the run's summary

    int pausesOf(qint64 ms) const { return static_cast<int>(pauses.count(ms)); }
};

struct Options
{
    QStringList fields = {QStringLiteral("title")};
    QString query;
    QStringList subjects;
    QString base;
    double sleep = 5;
    std::optional<int> maxHits;
    std::chrono::milliseconds timeout = 10s;
    bool resume = false;
    bool retryMissing = false;
};

// Builds and wires an engine but does not start a run. The lambdas hold the trace by reference, so
// it must outlive the engine. The base address is read here, once, so the service must already
// have its final one.
inline std::unique_ptr<PlosSearch> engine(const PlosTestService &service, Trace &trace,
                                          const Options &o)
{
    PlosConfig config;
    config.search_url = QString::fromStdString(service.baseUrl());
    // Both addresses lead to the test service, so article requests go there as well as searches.
    config.journal_url = config.search_url;
    config.api_key = kKey;
    config.timeout = o.timeout;
    // The values are positional: query and base are both strings, so swapping them would still
    // compile.
    auto e = std::make_unique<PlosSearch>(PlosSearch::Settings{
        o.fields, o.query, o.subjects, PlosSearch::SearchParameters(), o.base, o.sleep,
        QStringLiteral("json"), o.maxHits, config, o.resume, o.retryMissing});
    // Notes the length and returns at once, so a pause of 5 s costs no time and is recorded as
    // 5000.
    e->service().setSleeper([&trace](std::chrono::milliseconds d) { trace.pauses << d.count(); });
    QObject::connect(e.get(), &PlosSearch::signal_total_hits, e.get(),
                     [&trace](int written, int total) {
                         trace.events << QStringLiteral("total %1 %2").arg(written).arg(total);
                     });
    QObject::connect(
        e.get(), &PlosSearch::signal_status_row, e.get(), [&trace](const StatusRow &row) {
            // The two-argument arg() fills id and status in one pass, so a percent sign in the id
            // is not taken for a placeholder. An empty id leaves two spaces in a row, as in
            // kNoIdRow.
            trace.events
                << QStringLiteral("row %1 %2 %3").arg(row.index).arg(row.clean_id, row.status);
        });
    QObject::connect(e.get(), &PlosSearch::signal_finished, e.get(),
                     [&trace] { trace.events << QStringLiteral("finished"); });
    // Kept out of the events, so a test can compare their list without the summary's wording.
    QObject::connect(e.get(), &PlosSearch::signal_summary, e.get(),
                     [&trace](const CollectionSummary &summary) {
                         trace.summary = summary.headline() + summary.details();
                     });
    QObject::connect(e.get(), &PlosSearch::signal_failed, e.get(),
                     [&trace](const QString &m) { trace.events << QStringLiteral("failed ") + m; });
    return e;
}

// "start:rows" of every page request (the requests that carry a start).
inline QStringList pages(const PlosTestService &service)
{
    QStringList found;
    for (const QString &target : searchTargets(service)) {
        if (QUrlQuery(QUrl(target).query()).hasQueryItem(QStringLiteral("start"))) {
            found << param(target, QStringLiteral("start")) + QLatin1Char(':') +
                         param(target, QStringLiteral("rows"));
        }
    }
    return found;
}

// A file that cannot be opened gives "<missing>", which keeps it distinct from an empty file, read
// as an empty string.
inline QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll())
                                          : QStringLiteral("<missing>");
}

inline const QString reef = QStringLiteral("_10_1371_journal_pone_0000001");
// The row of the test service's hit without an identifier.
inline const QString kNoIdRow =
    QStringLiteral("row 0  skipped: the search service gave no identifier");
inline const QString heart = QStringLiteral("_10_1371_journal_pone_0000002");
inline const QString broken = QStringLiteral("_10_1371_journal_pbio_0000003");

} // namespace plostest
