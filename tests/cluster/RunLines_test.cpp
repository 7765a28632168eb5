// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterFiles.h"
#include "RunLines.h"

#include <QtTest>

// Checks the sentences that RunLines makes from a ClusterData filled in by hand, with no
// clustering run. One object is built up step by step, so a check relies on the fields set before
// it.
class RunLinesTest : public QObject
{
    Q_OBJECT

private slots:
    void fit_and_stability_in_one_wording();
};

// The words the window shows and the command line prints (in lower case):
// the margin and the samples only where there are any.
void RunLinesTest::fit_and_stability_in_one_wording()
{
    ClusterData data;
    // The row counts below are measured against these 50,000 labels: an equal count is worded as
    // the whole, a smaller one as a sample.
    data.kmeans.labels.assign(50000, 0);
    data.final_silhouette.mean = 0.0898;
    data.final_silhouette_rows = 50000;
    QCOMPARE(RunLines::fit(data), QStringLiteral("Silhouette of these clusters: 0.090"));
    // The margin is about two standard errors: 2 x 0.0011 = 0.0022, shown as 0.002. A single one
    // would round to 0.001.
    data.final_silhouette.standard_error = 0.0011;
    data.final_silhouette_rows = 20000;
    QCOMPARE(RunLines::fit(data), QStringLiteral("Silhouette of these clusters: 0.090 \u00b1 "
                                                 "0.002 (a sample of 20,000 sentences)"));
    QCOMPARE(RunLines::stability(data), QString());
    data.stability_rand = 0.6149;
    data.stability_runs = 5;
    data.stability_rows = 50000;
    QCOMPARE(RunLines::stability(data),
             QStringLiteral("Stability: adjusted Rand index 0.61 between the final k-means and 5 "
                            "runs from other seeds"));
    data.stability_rows = ClusterFiles::kStabilitySample;
    QVERIFY(
        RunLines::stability(data).endsWith(QStringLiteral(" (on a sample of 20,000 sentences)")));
    QCOMPARE(RunLines::lowered(RunLines::fit(data)).left(11), QStringLiteral("silhouette "));
    // Empty text has no first letter to lower.
    QCOMPARE(RunLines::lowered(QString()), QString());
}

QTEST_GUILESS_MAIN(RunLinesTest)
#include "RunLines_test.moc"
