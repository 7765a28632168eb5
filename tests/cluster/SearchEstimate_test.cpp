// SPDX-License-Identifier: GPL-3.0-or-later
#include "SearchEstimate.h"
#include "SearchForecast.h"
#include "SearchProgress.h"

#include <QtTest>

class SearchEstimateTest : public QObject
{
    Q_OBJECT

private slots:
    void follows_the_recent_pace();
    void forecast_bounds_a_long_search();
    void a_knee_says_why_it_is_not_the_highest();
};

// The search proposes the knee while its highest score lies further on: the
// words say so, and say nothing when the chosen k scored highest.
void SearchEstimateTest::a_knee_says_why_it_is_not_the_highest()
{
    const std::vector<numeric::KSearch::Point> curve{
        {2, 0.05, 0, 0}, {3, 0.08, 0, 0}, {4, 0.085, 0, 0}, {5, 0.11, 0, 0}};
    QCOMPARE(SearchProgress::choice_reason(curve, 3),
             QStringLiteral("the knee of the curve; the highest score was at k = 5 (0.110)"));
    QCOMPARE(SearchProgress::choice_reason(curve, 5), QString());
    QCOMPARE(SearchProgress::choice_reason({}, 4), QString());
}

// The time of one k rises over the first ks and then holds: the estimate
// goes by the pace of the latest ks, not by the early rise.
void SearchEstimateTest::follows_the_recent_pace()
{
    using namespace std::chrono;
    SearchEstimate estimate(2, 21);
    auto now = SearchEstimate::Clock::time_point();
    const auto secondsFor = [](int k) { return k < 6 ? 0.5 * k : 3.0; };
    for (int k = 2; k <= 13; ++k) {
        estimate.reached(k, now);
        QVERIFY(k < 5 || estimate.left()); // three ks timed by k = 5
        QVERIFY(k >= 5 || !estimate.left());
        if (k == 5) {
            // 1, 1.5 and 2 s so far: 1.5 s for each of k = 5 .. 21.
            QCOMPARE(estimate.left(), std::optional<seconds>(seconds(26)));
        }
        now += duration_cast<SearchEstimate::Clock::duration>(duration<double>(secondsFor(k)));
    }
    estimate.reached(14, now);
    // The latest three of twelve ks took 3 s each: k = 14 .. 21, 8 x 3 s.
    QCOMPARE(estimate.left(), std::optional<seconds>(seconds(24)));
    QCOMPARE(estimate.elapsed(now), seconds(31)); // 1 + 1.5 + 2 + 2.5 + 8 x 3

    QCOMPARE(SearchEstimate::duration(seconds(40)), QStringLiteral("40 s"));
    QCOMPARE(SearchEstimate::duration(seconds(185)), QStringLiteral("3 min 5 s"));
    QCOMPARE(SearchEstimate::duration(seconds(120)), QStringLiteral("2 min"));
    QCOMPARE(SearchEstimate::duration(seconds(9300)), QStringLiteral("2 h 35 min"));
    QCOMPARE(SearchEstimate::duration(seconds(100000)), QStringLiteral("27 h 46 min"));
    QCOMPARE(SearchEstimate::duration(seconds(350000000)), QStringLiteral("4,050 days"));
}

// The forecast tells a search of minutes from one of days, the way the
// measured searches went, and the bound it proposes is the largest k within
// the budget.
void SearchEstimateTest::forecast_bounds_a_long_search()
{
    using std::chrono::minutes;
    const std::chrono::seconds hour = SearchForecast::kBudget;
    // 100,000 sentences scored on a sample of 10,000: k up to 50 took about
    // two to three minutes; every k up to 99,999 is out of the question.
    const SearchForecast sampled(100000, 10000, 0);
    QVERIFY(sampled.of(50) > minutes(1) && sampled.of(50) < minutes(10));
    QVERIFY(sampled.over(99999, hour));
    const int within = sampled.largest_within(hour);
    QVERIFY(!sampled.over(within, hour));
    QVERIFY(sampled.over(within + 1, hour));
    QVERIFY(within > 50 && within < 99999);
    // Scored whole: a thousand sentences are quick, ten thousand are not.
    QVERIFY(!SearchForecast(1000, 10000, 0).over(999, hour));
    QVERIFY(SearchForecast(10000, 10000, 0).over(9999, hour));
    QVERIFY(SearchForecast(100000, 0, 0).over(50, hour));
    // Ten million whose k-means fit a million cost what a million cost.
    QCOMPARE(SearchForecast(10000000, 10000, 1000000).of(40),
             SearchForecast(1000000, 10000, 0).of(40));
    QVERIFY(SearchForecast(10000000, 10000, 0).of(40) > SearchForecast(1000000, 10000, 0).of(40));
    // Never below k = 2, even when k = 2 alone is over the budget.
    QCOMPARE(SearchForecast(100000, 0, 0).largest_within(std::chrono::seconds(0)), 2);
}

QTEST_APPLESS_MAIN(SearchEstimateTest)
#include "SearchEstimate_test.moc"
