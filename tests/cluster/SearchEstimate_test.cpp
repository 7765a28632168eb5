// SPDX-License-Identifier: GPL-3.0-or-later
#include "SearchEstimate.h"

#include <QtTest>

class SearchEstimateTest : public QObject
{
    Q_OBJECT

private slots:
    void follows_the_recent_pace();
};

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
}

QTEST_APPLESS_MAIN(SearchEstimateTest)
#include "SearchEstimate_test.moc"
