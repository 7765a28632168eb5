// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlosEngine.h"
#include "PlosService.h"
#include "PlosTestService.h"
#include "SearchBudget.h"
#include "SearchRequests.h"

#include <QJsonArray>
#include <QtTest>

#include <stdexcept>

using plostest::kFilterAsSent;
using plostest::kKey;
using testservice::PlosTestService;

namespace {

// A client of the test service whose pauses are only recorded.
std::unique_ptr<PlosService> clientOf(const PlosTestService &service, QList<qint64> &pauses,
                                      double pause = 5)
{
    PlosConfig config;
    config.search_url = QString::fromStdString(service.baseUrl());
    config.journal_url = config.search_url;
    config.api_key = kKey;
    auto client = std::make_unique<PlosService>(config, pause);
    client->setSleeper([&pauses](std::chrono::milliseconds d) { pauses << d.count(); });
    return client;
}

} // namespace

class PlosServiceTest : public QObject
{
    Q_OBJECT

private slots:
    void worked_request_examples();
    void query_edge_cases();
    void throttled_service_is_retried_then_given_up();
    void search_requests_are_spaced();
    void search_budget_holds_every_window_data();
    void search_budget_holds_every_window();
    void access_key_is_masked_in_messages();
};

void PlosServiceTest::worked_request_examples()
{
    PlosTestService service;
    service.start();
    QList<qint64> pauses;
    const auto client = clientOf(service, pauses);
    PlosService::Query query;
    query.fields = QStringList{"id", "title", "abstract", "abstract_primary_display"};
    query.text = QStringLiteral("(title:\"Results\")");
    const QString tail =
        QStringLiteral("&fl=id,title,abstract,abstract_primary_display&wt=json&rows=%1&api_key=") +
        kKey;

    // 1: a hit count with a custom query.
    client->search(query, std::nullopt, 1);
    // 2: a page with subjects only.
    client->search({QString(), {"/Earth sciences/Geology", "/Medicine"}, {}, query.fields},
                   QStringLiteral("start=100"), 100);
    // 3: a page with both: the query joins the subject clause with AND.
    client->search({query.text, {"/Medicine"}, {}, query.fields}, QStringLiteral("start=0"), 100);

    const QStringList targets = searchTargets(service);
    QCOMPARE(targets.size(), 3);
    QCOMPARE(targets[0],
             QStringLiteral("/search?q=%28title%3A%22Results%22%29") + kFilterAsSent + tail.arg(1));
    QCOMPARE(
        targets[1],
        QStringLiteral("/search?q=subject:(%22/Earth%20sciences/Geology%22%20OR%20%22/Medicine%22)"
                       "&start=100") +
            kFilterAsSent + tail.arg(100));
    QCOMPARE(
        targets[2],
        QStringLiteral("/search?q=(%28title%3A%22Results%22%29)%20AND%20subject:(%22/Medicine%22)"
                       "&start=0") +
            kFilterAsSent + tail.arg(100));

    QCOMPARE(param(targets[0], "q"), QStringLiteral("(title:\"Results\")"));
    QCOMPARE(param(targets[1], "q"),
             QStringLiteral("subject:(\"/Earth sciences/Geology\" OR \"/Medicine\")"));
    QCOMPARE(param(targets[2], "q"),
             QStringLiteral("((title:\"Results\")) AND subject:(\"/Medicine\")"));
    QCOMPARE(param(targets[2], "start"), QStringLiteral("0"));
    QCOMPARE(param(targets[2], "fq"),
             QStringLiteral("doc_type:full AND article_type_facet:\"Research Article\""));
    QCOMPARE(QUrlQuery(QUrl(targets[2]).query()).queryItems().size(), 7);
    QCOMPARE(service.searchContentTypes(), (std::vector<std::string>(3, "application/json")));
}

void PlosServiceTest::query_edge_cases()
{
    PlosTestService service;
    service.start();
    QList<qint64> pauses;
    const auto client = clientOf(service, pauses);
    // The fields of an engine that has not run: "pdf" and "auto" still in.
    const QStringList fields{"id", "title", "pdf", "auto"};
    client->search({QStringLiteral("   "), {"/Medicine"}, {}, fields}, std::nullopt, 1);
    client->search({QString(), {}, {}, fields}, std::nullopt, 1);
    client->search({QString(), {"/Arts & crafts", "/A \"quoted\" path"}, {}, fields}, std::nullopt,
                   1);
    client->search({QStringLiteral("Results & Discussion #1 + 100%"), {}, {}, fields}, std::nullopt,
                   1);

    const QStringList t = searchTargets(service);
    QCOMPARE(param(t[0], "q"), QStringLiteral("subject:(\"/Medicine\")"));
    QVERIFY(t[1].startsWith(QStringLiteral("/search?q=&fq=")));
    QCOMPARE(param(t[1], "q"), QString());
    QVERIFY(t[2].contains(QStringLiteral("%22/Arts%20%26%20crafts%22")));
    QCOMPARE(param(t[2], "q"),
             QStringLiteral("subject:(\"/Arts & crafts\" OR \"/A \"quoted\" path\")"));
    QCOMPARE(param(t[3], "q"), QStringLiteral("Results & Discussion #1 + 100%"));
    for (const QString &target : t) {
        QCOMPARE(QUrlQuery(QUrl(target).query()).queryItems().size(), 6);
        // A hit count made before a run still asks for the two extra keys.
        QCOMPARE(param(target, "fl"), QStringLiteral("id,title,pdf,auto"));
    }
}

void PlosServiceTest::throttled_service_is_retried_then_given_up()
{
    PlosTestService service;
    service.start();
    QList<qint64> pauses;
    const auto client = clientOf(service, pauses);
    const auto count = [&client] {
        return PlosService::hit_count(client->search({}, std::nullopt, 1));
    };
    service.throttle(2);
    QCOMPARE(count(), 4);
    QCOMPARE(searchTargets(service).size(), 3);
    QVERIFY(pauses.count(6000) >= 1 && pauses.count(12000) == 1);

    service.clearRequests();
    service.throttle(5);
    try {
        count();
        QFAIL("a service that keeps throttling must fail");
    } catch (const std::runtime_error &ex) {
        QVERIFY2(QString::fromUtf8(ex.what()).contains(QStringLiteral("too frequent (status 503)")),
                 ex.what());
    }
    QCOMPARE(searchTargets(service).size(), 5);
    QCOMPARE(pauses.count(48000), 1);
}

void PlosServiceTest::search_requests_are_spaced()
{
    PlosTestService service;
    service.start();
    QList<qint64> pauses;
    const auto client = clientOf(service, pauses);
    client->search({}, std::nullopt, 1);
    QVERIFY(pauses.isEmpty());
    client->search({}, std::nullopt, 1);
    QCOMPARE(pauses.size(), 1);
    QVERIFY(pauses.front() > 0 && pauses.front() <= 6000);

    QList<qint64> quick;
    const auto noWait = clientOf(service, quick, 0);
    noWait->search({}, std::nullopt, 1);
    noWait->search({}, std::nullopt, 1);
    QVERIFY(quick.isEmpty());
}

void PlosServiceTest::search_budget_holds_every_window_data()
{
    QTest::addColumn<int>("spacing");  // seconds between wished requests
    QTest::addColumn<int>("requests"); // how many
    QTest::addColumn<int>("window");   // seconds of the window to check
    QTest::addColumn<int>("most");     // at most this many in any such window
    QTest::addColumn<int>("lastAt");   // when the last request may go
    // Ten at once, then the eleventh waits for the first to be a minute old.
    QTest::newRow("per minute") << 0 << 11 << 60 << 10 << 60;
    // One every 6 s would be 600 an hour: the 301st waits for the hour's end.
    QTest::newRow("hourly") << 6 << 301 << 3600 << 300 << 3600;
    QTest::newRow("hourly, second hour") << 6 << 601 << 3600 << 300 << 7200;
    // A day at the hourly pace meets the daily limit after 24 hours of 300.
    QTest::newRow("daily") << 12 << 7201 << 86400 << 7200 << 86400;
}

void PlosServiceTest::search_budget_holds_every_window()
{
    QFETCH(int, spacing);
    QFETCH(int, requests);
    QFETCH(int, window);
    QFETCH(int, most);
    QFETCH(int, lastAt);
    using Clock = SearchBudget::Clock;
    SearchBudget budget;
    const Clock::time_point start{std::chrono::hours(24 * 365 * 50)};
    Clock::time_point now = start;
    std::vector<Clock::time_point> sent;
    for (int i = 0; i < requests; ++i) {
        now = std::max(now, start + std::chrono::seconds(spacing * i));
        if (const std::optional<SearchBudget::Wait> wait = budget.wait(now)) {
            QVERIFY(wait->until > now);
            now = wait->until;
        }
        budget.record(now);
        sent.push_back(now);
    }
    for (size_t i = 0; i < sent.size(); ++i) {
        const auto inWindow = std::count_if(
            sent.begin() + static_cast<std::ptrdiff_t>(i), sent.end(),
            [&](Clock::time_point t) { return t < sent[i] + std::chrono::seconds(window); });
        QVERIFY(inWindow <= most);
    }
    QCOMPARE(std::chrono::duration_cast<std::chrono::seconds>(sent.back() - start).count(),
             qint64(lastAt));
    // Kept as text and read back, the log still holds the requests back.
    SearchBudget restored;
    restored.restore(budget.toJson(now), now);
    const Clock::time_point next = now + std::chrono::seconds(1);
    QCOMPARE(restored.wait(next).has_value(), budget.wait(next).has_value());
    if (budget.wait(next)) {
        QCOMPARE(restored.wait(next)->until, budget.wait(next)->until);
    }
    // A day later nothing is left to wait for.
    SearchBudget later;
    later.restore(budget.toJson(now), now + std::chrono::hours(25));
    QVERIFY(!later.wait(now + std::chrono::hours(25)));
    // Times far after now (a tampered record) are no requests: they hold
    // nothing back, so no run waits a window for them. Seconds after now
    // (another clock) count as now.
    QJsonArray future;
    for (int i = 0; i < 10; ++i) {
        future.append(QStringLiteral("2100-01-01T00:00:0%1.000Z").arg(i));
    }
    SearchBudget poisoned;
    poisoned.restore(future, now);
    QVERIFY(!poisoned.wait(now));
    QCOMPARE(poisoned.toJson(now).size(), 0);
    QJsonArray skewed;
    const QDateTime soon =
        QDateTime::fromMSecsSinceEpoch(
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count(),
            Qt::UTC)
            .addSecs(20);
    for (int i = 0; i < 10; ++i) {
        skewed.append(soon.toString(Qt::ISODateWithMs));
    }
    SearchBudget near;
    near.restore(skewed, now);
    const std::optional<SearchBudget::Wait> wait = near.wait(now);
    QVERIFY(wait && wait->until <= now + std::chrono::minutes(1));
}

void PlosServiceTest::access_key_is_masked_in_messages()
{
    PlosTestService service;
    QList<qint64> pauses;
    const auto client = clientOf(service, pauses);
    // In a message the words after a masked address stay.
    QCOMPARE(client->mask_key(QStringLiteral("Cannot reach http://h/search?q=a&api_key=%1: "
                                             "Connection refused")
                                  .arg(kKey)),
             QStringLiteral("Cannot reach http://h/search?q=a&api_key=***: Connection refused"));
}

QTEST_GUILESS_MAIN(PlosServiceTest)
#include "PlosService_test.moc"
