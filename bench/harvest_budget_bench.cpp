// SPDX-License-Identifier: GPL-3.0-or-later
//
// harvest_budget_bench [ARTICLES]
//
// A fields-only collection of ARTICLES generated articles (default 40,000)
// from the local test service, on a simulated clock: every pause moves the
// clock on instead of sleeping, so hours of polite pauses take seconds. Runs
// once with the service's published limits and once without them, and
// prints for each the most search requests in any minute, hour and day, the
// simulated length of the run and its requests per hour.

#include "PlosSearch.h"
#include "PlosTestService.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QTemporaryDir>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = SearchBudget::Clock;

int mostInWindow(const std::vector<Clock::time_point> &sent, std::chrono::seconds window)
{
    int most = 0;
    size_t first = 0;
    for (size_t last = 0; last < sent.size(); ++last) {
        while (sent[last] - sent[first] >= window) {
            ++first;
        }
        most = std::max(most, static_cast<int>(last - first + 1));
    }
    return most;
}

void run(const testservice::PlosTestService &service, bool limited)
{
    const QTemporaryDir corpus;
    PlosConfig config;
    config.search_url = QString::fromStdString(service.baseUrl());
    config.journal_url = config.search_url;
    PlosSearch::Settings settings;
    settings.req_fields = QStringList{QStringLiteral("id")};
    settings.custom_query = QStringLiteral("title:\"Generated\"");
    settings.base_name = corpus.path();
    settings.config = config;
    PlosSearch engine(settings);
    const Clock::time_point start = Clock::now();
    Clock::time_point now = start;
    engine.service().setClock([&now] { return now; });
    engine.service().setSleeper([&now](std::chrono::milliseconds pause) { now += pause; });
    if (!limited) {
        // A day's log that never holds a request back.
        engine.service().setSearchLimits(
            {{std::chrono::hours(24), INT_MAX, QStringLiteral("none")}});
    }
    engine.main();
    // The send time of every request of the last day, as the corpus keeps them.
    std::vector<Clock::time_point> sent;
    const QJsonArray kept =
        CorpusManifest::read_record(corpus.path()).value("search_requests").toArray();
    for (const QJsonValue &value : kept) {
        const QDateTime at = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
        sent.push_back(Clock::time_point(std::chrono::milliseconds(at.toMSecsSinceEpoch())));
    }
    const double hours = std::chrono::duration<double>(now - start).count() / 3600;
    std::printf("%-22s %5zu requests in %6.2f h: most in a minute %3d, in an hour %4d, in a day "
                "%5d; %6.1f per hour\n",
                limited ? "with the limits" : "without the limits", sent.size(), hours,
                mostInWindow(sent, std::chrono::minutes(1)),
                mostInWindow(sent, std::chrono::hours(1)),
                mostInWindow(sent, std::chrono::hours(24)), sent.size() / hours);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int articles = argc > 1 ? std::atoi(argv[1]) : 40000;
    testservice::PlosTestService service(articles);
    service.start();
    std::printf("fields-only collection of %d articles, pause 5 s after each page, simulated "
                "clock:\n",
                articles);
    run(service, false);
    run(service, true);
    return 0;
}
