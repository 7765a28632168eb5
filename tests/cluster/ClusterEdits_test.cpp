// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterEdits.h"
#include "ClusterFiles.h"
#include "ClusterProfile.h"
#include "ClusterTree.h"
#include "EditHistory.h"
#include "ReportBasis.h"
#include "ReportReader.h"
#include "Silhouette.h"
#include "TestFiles.h"
#include "ThreeTopics.h"

#include <QtTest>

#include <memory>

// Clusters a small corpus on three topics once, then checks that merging, splitting and renaming
// the clusters gives what a run with those labels would have described. initTestCase runs the
// engine and keeps its result, edit basis, report rows and run record in the members. The tests
// hand these to ClusterEdits, which returns a changed ClusterData and leaves its input alone, so
// the tests can share one run. checkDescribed works out the keywords, silhouettes, sizes and
// cross-table totals again from the edited labels, and two tests take the result through a written
// report and back.
class ClusterEditsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void a_merge_describes_the_clusters_as_a_run_would();
    void a_split_describes_its_parts_as_a_run_would();
    void names_go_with_their_clusters_into_the_report();
    void a_report_opened_again_is_edited_as_its_run();
    void edits_that_cannot_be_are_refused();
    void the_tree_of_the_clusters_proposes_merges();

private:
    // k = 3 of the corpus in dir/src, seeded.
    ClusterFiles::Settings threeClusters(Weighting weighting) const;

    // Holds the corpus in src and the folders the tests write their reports into: report,
    // report-again, opened and topics. Each test uses names of its own, since the folder lasts for
    // the whole class.
    QTemporaryDir dir;
    // The unedited result with k = 3. Only initTestCase sets it; a test that needs names or other
    // labels changes a copy, or the tests after it would start from other clusters.
    ClusterData data;
    // What the edits work from besides the result: the counts, rows and words of the sentences and
    // the labels of the stability runs. Renaming is the one edit here that does without it.
    SharedEditBasis basis;
    ReportSentences rows;
    RunRecord run;
};

namespace {

// Gives one label for each scored sentence, in the order of silhouette_rows, which may leave
// sentences out. With labels {1, 0, 2, 0, 0, 1} and scored rows {0, 2, 5} it returns {1, 2, 1}.
std::vector<int> scoredLabels(const ClusterData &data)
{
    std::vector<int> labels;
    for (const int row : data.silhouette_rows) {
        labels.push_back(data.kmeans.labels[static_cast<size_t>(row)]);
    }
    return labels;
}

// The silhouettes as a run would score these labels, every distance taken.
std::vector<double> freshSilhouettes(const ClusterData &data, const EditBasis &basis)
{
    // The rows are picked by the same silhouette_rows that scoredLabels walks, because row i and
    // label i must belong to one sentence for the scores to mean anything.
    const numeric::HeldRows scored =
        numeric::HeldRows::chosen(basis.rows.view(), data.silhouette_rows);
    return numeric::silhouette_samples(scored.view(), scoredLabels(data),
                                       static_cast<int>(data.kmeans.centers.rows()));
}

// Checks an edited result against values worked out afresh from its labels. It fits only results
// that come from the shared run, as it expects that run's single cross-table. A failed check
// returns from this helper alone: the calling test is marked as failed but goes on.
void checkDescribed(const ClusterData &edited, const EditBasis &basis)
{
    // The number of centres is taken as k, and the clusters, plot centres, keywords and
    // cross-table are all held against it, so an edit that forgets to grow or shrink one of them
    // shows up here.
    const int k = static_cast<int>(edited.kmeans.centers.rows());
    QCOMPARE(static_cast<int>(edited.clusters.size()), k);
    QCOMPARE(edited.centers2D.rows(), Eigen::Index(k));
    const std::vector<QStringList> keywords =
        ClusterProfile::keywords(basis.counts, edited.kmeans.labels, k, basis.words,
                                 ClusterProfile::kKeywords, basis.tagged);
    const std::vector<double> fresh = freshSilhouettes(edited, basis);
    // The edit's own way to the scores goes through the sums it carries, not through the
    // distances. Both ways add in a different order and so round differently, hence a tolerance of
    // 1e-9 and no test for equality.
    const std::vector<double> kept =
        numeric::silhouettes_of_sums(edited.silhouette_sums, scoredLabels(edited), k);
    QCOMPARE(kept.size(), fresh.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        QVERIFY(std::abs(kept[i] - fresh[i]) < 1e-9);
    }
    // Sums the sentences that are in a cluster. A label of -1 matches no c, so with sentences set
    // aside the total stays below the number of labels.
    int total = 0;
    for (int c = 0; c < k; ++c) {
        const ClusterData::Cluster &cluster = edited.clusters[static_cast<size_t>(c)];
        QCOMPARE(cluster.size, static_cast<int>(std::count(edited.kmeans.labels.begin(),
                                                           edited.kmeans.labels.end(), c)));
        total += cluster.size;
        QCOMPARE(cluster.keywords, keywords[static_cast<size_t>(c)]);
        for (const int row : cluster.representatives) {
            QCOMPARE(edited.kmeans.labels[static_cast<size_t>(row)], c);
        }
        QVERIFY(cluster.silhouette.has_value());
    }
    QCOMPARE(edited.crosstabs.size(), size_t(1));
    QCOMPARE(edited.crosstabs[0].clusters(), k);
    // Each clustered sentence must fall into one cell of the table, so the cells add up to the
    // cluster sizes. A table still holding the old clusters could pass the check of its width but
    // not the checks of both.
    int crossed = 0;
    for (const CrossTable::Cell &cell : edited.crosstabs[0].filled_cells()) {
        crossed += cell.count;
    }
    QCOMPARE(crossed, total);
}

} // namespace

ClusterFiles::Settings ClusterEditsTest::threeClusters(Weighting weighting) const
{
    ClusterFiles::Settings settings;
    settings.source_folder_path = dir.filePath(QStringLiteral("src"));
    settings.tagger_folder = QStringLiteral(APP_TAGGER_MODEL);
    settings.weighting = weighting;
    // Without this the engine would search for k itself and the fixed 3 would not hold; the tests
    // name clusters 0, 1 and 2 directly.
    settings.auto_custer_size = false;
    settings.no_of_clusters = 3;
    // A fixed seed makes the clusters the same each time, which the tests need as they speak of
    // clusters by number.
    settings.seed = 5;
    return settings;
}

// Qt Test calls this before the tests and skips them if it fails. The members are read straight
// after main() with no event loop in between, so the connections must deliver directly, on this
// thread.
void ClusterEditsTest::initTestCase()
{
    writeThreeTopics(dir.filePath(QStringLiteral("src")));
    ClusterFiles::Settings settings = threeClusters(Weighting::TfIdf);
    // The labels of these extra runs end up in basis->others. An edit measures the stability of a
    // changed cluster against them, so with none there would be nothing to compare the merged
    // cluster with.
    settings.stability_runs = 3;
    settings.crosstabs = QStringList{QStringLiteral("article")};
    settings.scratch_files = false;
    settings.keep_edit_basis = true;
    ClusterFiles engine(settings);
    QStringList failures;
    connect(&engine, &ClusterFiles::signal_failed, this,
            [&failures](const QString &m) { failures << m; });
    connect(&engine, &ClusterFiles::signal_edit_basis, this,
            [this](const SharedEditBasis &made) { basis = made; });
    connect(&engine, &ClusterFiles::signal_cluster_data, this,
            [this](const ClusterData &made) { data = made; });
    connect(&engine, &ClusterFiles::signal_report, this,
            [this](const ReportSentences &made, const RunRecord &record) {
                rows = made;
                run = record;
            });
    engine.main();
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
    QVERIFY(basis);
    QCOMPARE(data.clusters.size(), size_t(3));
    // There is one row of counts for each label, so a sentence's index finds its label and its
    // words alike.
    QCOMPARE(basis->counts.rows(), static_cast<Eigen::Index>(data.kmeans.labels.size()));
    QVERIFY(!basis->others.empty());
    QVERIFY(data.silhouette_sums.size() == 0); // taken by the first edit
    QVERIFY(data.silhouette_rows.size() >= 15);
}

// Two clusters merged are one numbered as the lower, the one above moves
// down; its keywords, representatives, silhouettes and cross-table are those
// of the labels now; the clusters kept keep their centres and stability,
// the merged one is measured again against the run's stability runs.
void ClusterEditsTest::a_merge_describes_the_clusters_as_a_run_would()
{
    ClusterData named = data;
    named.clusters[0].name = QStringLiteral("Sky");
    named.clusters[2].name = QStringLiteral("Fields");
    // The clusters are given highest first, yet the merged one takes number 0, and both the joined
    // name and the recorded list come out in ascending order: the order of the argument carries no
    // meaning.
    const ClusterEdits::Edited edited = ClusterEdits::merged(named, *basis, {2, 0});
    const ClusterData &merged = edited.data;
    QCOMPARE(merged.kmeans.centers.rows(), Eigen::Index(2));
    for (size_t i = 0; i < data.kmeans.labels.size(); ++i) {
        const int before = data.kmeans.labels[i];
        // Here 2 was the last cluster, so no other number changes: 0 and 1 stay and 2 becomes 0.
        // Had 0 and 1 been merged, cluster 2 would have moved down to 1.
        QCOMPARE(merged.kmeans.labels[i], before == 2 ? 0 : before);
    }
    QCOMPARE(merged.clusters[0].size, data.clusters[0].size + data.clusters[2].size);
    QCOMPARE(merged.clusters[0].name, QStringLiteral("Sky + Fields"));
    QVERIFY(merged.kmeans.centers.row(1).isApprox(data.kmeans.centers.row(1)));
    QCOMPARE(merged.clusters[1].stability, data.clusters[1].stability);
    QVERIFY(merged.clusters[0].stability.has_value());
    checkDescribed(merged, *basis);
    QCOMPARE(edited.edit.value(QStringLiteral("edit")).toString(), QStringLiteral("merge"));
    // The record of an edit counts clusters from 1, as the user sees them, while the code counts
    // from 0: clusters 0 and 2 are written as 1 and 3, and the merged one as 1.
    QCOMPARE(edited.edit.value(QStringLiteral("clusters")).toArray(), (QJsonArray{1, 3}));
    QCOMPARE(edited.edit.value(QStringLiteral("into")).toInt(), 1);
    // The result handed in is as it was: keeping it undoes the merge.
    QCOMPARE(named.kmeans.labels, data.kmeans.labels);
    QCOMPARE(named.clusters.size(), size_t(3));
}

// A cluster split in two keeps its number for the first part and numbers
// the second after the last; every sentence of the parts was in it, and the
// rest are where they were. A split searching for its k makes two or more.
void ClusterEditsTest::a_split_describes_its_parts_as_a_run_would()
{
    // Finds the cluster with the most sentences, so that there is enough to split. The comparison
    // is strict, so the lowest number wins a tie: sizes 6, 9, 9 give cluster 1.
    int largest = 0;
    for (int c = 1; c < 3; ++c) {
        if (data.clusters[static_cast<size_t>(c)].size >
            data.clusters[static_cast<size_t>(largest)].size) {
            largest = c;
        }
    }
    ClusterData named = data;
    named.clusters[static_cast<size_t>(largest)].name = QStringLiteral("Mixed");
    ClusterEdits::SplitOptions options;
    options.parts = 2;
    const ClusterEdits::Edited edited = ClusterEdits::split(named, *basis, largest, options);
    const ClusterData &split = edited.data;
    QCOMPARE(split.kmeans.centers.rows(), Eigen::Index(4));
    int moved = 0;
    for (size_t i = 0; i < data.kmeans.labels.size(); ++i) {
        const int before = data.kmeans.labels[i];
        const int now = split.kmeans.labels[i];
        if (before == largest) {
            QVERIFY(now == largest || now == 3);
            moved += now == 3 ? 1 : 0;
        } else {
            QCOMPARE(now, before);
        }
    }
    // Both bounds are strict: some sentences must have moved to the new cluster and some must have
    // stayed, so neither part is empty.
    QVERIFY(moved > 0 && moved < data.clusters[static_cast<size_t>(largest)].size);
    QCOMPARE(split.clusters[static_cast<size_t>(largest)].name, QStringLiteral("Mixed 1"));
    QCOMPARE(split.clusters[3].name, QStringLiteral("Mixed 2"));
    checkDescribed(split, *basis);
    QCOMPARE(edited.edit.value(QStringLiteral("into")).toArray(), (QJsonArray{largest + 1, 4}));

    // With parts at 0 the split looks for the number of parts itself, up to largest_k. Two
    // clusters are untouched and the split one gives at least two, so four centres are the fewest
    // there can be.
    options.parts = 0;
    options.largest_k = 4;
    const ClusterData searched = ClusterEdits::split(data, *basis, largest, options).data;
    QVERIFY(searched.kmeans.centers.rows() >= 4);
    checkDescribed(searched, *basis);

    // A merge of what was split is the clusters as they were.
    const ClusterData back = ClusterEdits::merged(split, *basis, {largest, 3}).data;
    QCOMPARE(back.kmeans.labels, data.kmeans.labels);
    for (size_t c = 0; c < 3; ++c) {
        QCOMPARE(back.clusters[c].keywords, data.clusters[c].keywords);
        QCOMPARE(back.clusters[c].size, data.clusters[c].size);
        QVERIFY(std::abs(*back.clusters[c].silhouette - *data.clusters[c].silhouette) < 1e-9);
    }
}

// A name is kept with its blanks trimmed; the report written after edits
// reads back with the names and the edited clusters.
void ClusterEditsTest::names_go_with_their_clusters_into_the_report()
{
    // A copy, because record_edit changes the record and the other tests need the run's own
    // without edits.
    RunRecord record = run;
    ClusterEdits::Edited edited =
        ClusterEdits::renamed(data, 1, QStringLiteral("  Bread, baking "));
    QCOMPARE(edited.data.clusters[1].name, QStringLiteral("Bread, baking"));
    // Each edit is recorded with the data it made before the next edit replaces that data; the
    // report then lists the rename first and the merge second.
    record.record_edit(edited.data, edited.edit);
    // Merging 0 and 2 leaves the renamed cluster at number 1, which is why its name is looked for
    // there after reading the report back.
    edited = ClusterEdits::merged(edited.data, *basis, {0, 2});
    record.record_edit(edited.data, edited.edit);
    const QString folder = dir.filePath(QStringLiteral("report"));
    QVERIFY(QDir().mkpath(folder));
    ClusterReport(edited.data, rows, record).write(folder, {});
    const ReportReader::Opened opened = ReportReader::open(folder);
    QCOMPARE(opened.run.k, 2);
    QCOMPARE(opened.run.edits.size(), 2);
    QCOMPARE(opened.run.edits.at(0).toObject().value(QStringLiteral("name")).toString(),
             QStringLiteral("Bread, baking"));
    QCOMPARE(opened.run.summary.final_silhouette.mean, edited.data.final_silhouette.mean);
    QCOMPARE(opened.data.kmeans.labels, edited.data.kmeans.labels);
    QCOMPARE(opened.data.clusters[1].name, QStringLiteral("Bread, baking"));
    QCOMPARE(opened.data.clusters[0].keywords, edited.data.clusters[0].keywords);
    QCOMPARE(opened.data.clusters[0].representatives, edited.data.clusters[0].representatives);
    // Written again from what was read, the edited report is the same file
    // for file (run.json but for its times).
    const QString again = dir.filePath(QStringLiteral("report-again"));
    QVERIFY(QDir().mkpath(again));
    // Only what the reader returned goes into this second report, so anything lost in reading
    // shows as a difference between the two folders.
    ClusterReport(opened.data, opened.sentences, opened.run).write(again, {});
    for (const char *name : {ClusterReport::kSentences, ClusterReport::kClusters}) {
        QCOMPARE(readBytes(again + '/' + QLatin1String(name)),
                 readBytes(folder + '/' + QLatin1String(name)));
    }
    QCOMPARE(lastingRecord(again + QStringLiteral("/run.json")),
             lastingRecord(folder + QStringLiteral("/run.json")));
}

// A report opened again holds neither the words nor the rows: made again
// from its sentences, they give the merge and the split its run would have
// made.
void ClusterEditsTest::a_report_opened_again_is_edited_as_its_run()
{
    const QString folder = dir.filePath(QStringLiteral("opened"));
    QVERIFY(QDir().mkpath(folder));
    ClusterReport(data, rows, run).write(folder, {});
    ReportReader::Opened opened = ReportReader::open(folder);
    const SharedEditBasis again = ReportBasis::make(
        ReportBasis::settings(opened.data, opened.sentences, opened.run,
                              ClusterFiles::load_tagger(QStringLiteral(APP_TAGGER_MODEL))));
    // Completes the opened data from the new basis. The edits come after this step, once the data
    // has its three centres.
    ReportBasis::adopt(opened.data, *again);
    QCOMPARE(opened.data.kmeans.centers.rows(), Eigen::Index(3));
    QCOMPARE(again->counts.rows(), basis->counts.rows());

    const ClusterData mergedThen = ClusterEdits::merged(data, *basis, {0, 2}).data;
    const ClusterData mergedNow = ClusterEdits::merged(opened.data, *again, {0, 2}).data;
    QCOMPARE(mergedNow.kmeans.labels, mergedThen.kmeans.labels);
    ClusterEdits::SplitOptions options;
    options.parts = 2;
    const ClusterData splitThen = ClusterEdits::split(data, *basis, 1, options).data;
    const ClusterData splitNow = ClusterEdits::split(opened.data, *again, 1, options).data;
    QCOMPARE(splitNow.kmeans.labels, splitThen.kmeans.labels);
    // Holds pointers, so the large results are not copied. The first pair fixes the element type,
    // which lets the second be written in plain braces.
    for (const auto &[now, then] : {std::pair(&mergedNow, &mergedThen), {&splitNow, &splitThen}}) {
        for (size_t c = 0; c < then->clusters.size(); ++c) {
            QCOMPARE(now->clusters[c].keywords, then->clusters[c].keywords);
            QCOMPARE(now->clusters[c].representatives, then->clusters[c].representatives);
            QVERIFY(std::abs(*now->clusters[c].silhouette - *then->clusters[c].silhouette) < 1e-9);
        }
    }
    // Topics: the sentences the run set aside as of no topic stay aside.
    ClusterFiles::Settings topics = threeClusters(Weighting::Topics);
    topics.no_topic_below = 0.8;
    topics.scratch_files = false;
    topics.report_folder_path = dir.filePath(QStringLiteral("topics"));
    topics.stability_runs = 3;
    // Right after the run too: the stability runs compared sentences now of
    // no topic.
    topics.keep_edit_basis = true;
    ClusterFiles topicRun(topics);
    SharedEditBasis runBasis;
    std::optional<ClusterData> runData;
    connect(&topicRun, &ClusterFiles::signal_edit_basis, this,
            [&runBasis](const SharedEditBasis &made) { runBasis = made; });
    connect(&topicRun, &ClusterFiles::signal_cluster_data, this,
            [&runData](const ClusterData &made) { runData = made; });
    topicRun.main();
    ReportReader::Opened topical = ReportReader::open(topics.report_folder_path);
    // Makes sure the case is there at all: with no sentence set aside as of no topic, the
    // comparisons of labels further down would prove nothing about them.
    QVERIFY(std::count(topical.data.set_aside.begin(), topical.data.set_aside.end(),
                       Fragment::NoTopic) > 0);
    const SharedEditBasis topicBasis = ReportBasis::make(
        ReportBasis::settings(topical.data, topical.sentences, topical.run,
                              ClusterFiles::load_tagger(QStringLiteral(APP_TAGGER_MODEL))));
    ReportBasis::adopt(topical.data, *topicBasis);
    const ClusterData topicMerge = ClusterEdits::merged(topical.data, *topicBasis, {0, 1}).data;
    QVERIFY(runBasis && runData && !runBasis->others.empty());
    const ClusterData runMerge = ClusterEdits::merged(*runData, *runBasis, {0, 1}).data;
    QVERIFY(runMerge.clusters[0].stability.has_value());
    QCOMPARE(runMerge.kmeans.labels, topicMerge.kmeans.labels);
    for (size_t i = 0; i < topicMerge.kmeans.labels.size(); ++i) {
        // A merge renumbers clusters but may not bring a sentence back: a label is below 0 after
        // the merge just where it was before.
        QCOMPARE(topicMerge.kmeans.labels[i] < 0, topical.data.kmeans.labels[i] < 0);
    }

    // Sentences whose words no longer give the report's clusters are refused.
    ClusterData other = opened.data;
    other.kmeans.labels[0] = -1;
    QVERIFY_EXCEPTION_THROWN(ReportBasis::make(ReportBasis::settings(
                                 other, opened.sentences, opened.run,
                                 ClusterFiles::load_tagger(QStringLiteral(APP_TAGGER_MODEL)))),
                             std::runtime_error);
}

void ClusterEditsTest::edits_that_cannot_be_are_refused()
{
    // Returns the message of the refusal, or a null string when the edit goes through, which then
    // fails the comparison with the expected text. An exception of another type is not caught and
    // fails the test.
    const auto refused = [](const std::function<void()> &edit) {
        try {
            edit();
        } catch (const std::runtime_error &error) {
            return QString::fromUtf8(error.what());
        }
        return QString();
    };
    // Naming a cluster twice does not make two clusters, so {1, 1} is refused like a choice of
    // one.
    QCOMPARE(refused([this] {
                 ClusterEdits::merged(data, *basis, {1, 1});
             }),
             QStringLiteral("Choose two or more clusters to merge"));
    // Index 3 is one past the last of three clusters. The message counts from 1, so it speaks of
    // cluster 4, and index -1 further down becomes cluster 0.
    QCOMPARE(refused([this] {
                 ClusterEdits::merged(data, *basis, {0, 3});
             }),
             QStringLiteral("There is no cluster 4: the clusters are 1 to 3"));
    QCOMPARE(refused([this] { ClusterEdits::renamed(data, -1, QString()); }),
             QStringLiteral("There is no cluster 0: the clusters are 1 to 3"));
    ClusterEdits::SplitOptions one;
    one.parts = 1;
    QCOMPARE(refused([this, &one] { ClusterEdits::split(data, *basis, 0, one); }),
             QStringLiteral("A cluster is split in two parts or more"));
    ClusterEdits::SplitOptions stopped;
    stopped.parts = 0;
    // A stop that says yes from the first question: the search must leave by throwing
    // numeric::Stopped, and not return a half-made split.
    stopped.stop = [] { return true; };
    QVERIFY_EXCEPTION_THROWN(ClusterEdits::split(data, *basis, 0, stopped), numeric::Stopped);
}

// Ward's tree of four centres in two pairs: each pair first, at the height
// scipy gives (sqrt(2 x the rise of the squared spread)), the pairs last; a
// cut into two proposes the pairs, and the merges it proposes are made at
// once as one edit.
void ClusterEditsTest::the_tree_of_the_clusters_proposes_merges()
{
    numeric::DenseRows line(4, 1);
    // Rows 0 and 2 lie at 0 and 1, rows 1 and 3 at 10 and 11. Both pairs are 1 apart; on this tie
    // the pair with the lower row is merged first.
    line << 0, 10, 1, 11;
    const ClusterTree tree(line, {1, 1, 1, 1});
    QCOMPARE(tree.merges().size(), size_t(3));
    QCOMPARE(tree.merges()[0].left, 0);
    QCOMPARE(tree.merges()[0].right, 2);
    // Points 0 and 1 have their centre at 0.5, so the squared spread rises by 0.25 + 0.25 = 0.5,
    // and sqrt(2 x 0.5) = 1.
    QVERIFY(std::abs(tree.merges()[0].height - 1.0) < 1e-12);
    // The pairs have their centres at 0.5 and 10.5 with two points each: the rise is 2 x 2 / 4 x
    // 10² = 100, which gives a height of sqrt(200), about 14.14.
    QVERIFY(std::abs(tree.merges()[2].height - std::sqrt(200.0)) < 1e-9);
    QCOMPARE(tree.merges()[2].size, 4);
    QCOMPARE(tree.leaf_order(), (std::vector<int>{0, 2, 1, 3}));
    // Leaves are numbered 0 to 3 and the merges follow as 4, 5 and 6, so node 5 is the second
    // merge, the pair of 1 and 3.
    QCOMPARE(tree.leaves_under(5), (std::vector<int>{1, 3}));
    QCOMPARE(tree.cut(2), (std::vector<std::vector<int>>{{0, 2}, {1, 3}}));
    // A cut returns only groups of two or more, as a single cluster needs no merge. Cut into three
    // the groups are {0, 2}, {1} and {3}, so one is left; cut into four, none.
    QCOMPARE(tree.cut(3), (std::vector<std::vector<int>>{{0, 2}}));
    QCOMPARE(tree.cut(1), (std::vector<std::vector<int>>{{0, 1, 2, 3}}));
    QVERIFY(tree.cut(4).empty());
    // Sizes weigh: a large cluster between two small ones pulls less.
    const ClusterTree weighed(line, {1, 1, 50, 1});
    QCOMPARE(weighed.merges()[0].left, 1);
    QCOMPARE(weighed.merges()[0].right, 3);

    const ClusterTree ofRun(data.kmeans.centers,
                            {data.clusters[0].size, data.clusters[1].size, data.clusters[2].size});
    // Three clusters cut into two groups are always one pair and one single, so there is one
    // proposal and it has the two members read below.
    const std::vector<std::vector<int>> proposed = ofRun.cut(2);
    QCOMPARE(proposed.size(), size_t(1));
    const ClusterEdits::Edited both = ClusterEdits::merged_groups(data, *basis, proposed);
    QCOMPARE(both.data.kmeans.labels,
             ClusterEdits::merged(data, *basis, proposed[0]).data.kmeans.labels);
    QCOMPARE(EditHistory::what(both.edit), QStringLiteral("the merges of clusters %1 and %2")
                                               .arg(proposed[0][0] + 1)
                                               .arg(proposed[0][1] + 1));
    // Cluster 1 stands in both groups, so the groups do not say which cluster it should go to, and
    // the whole edit is refused.
    QVERIFY_EXCEPTION_THROWN(ClusterEdits::merged_groups(data, *basis, {{0, 1}, {1, 2}}),
                             std::runtime_error);
}

QTEST_GUILESS_MAIN(ClusterEditsTest)
#include "ClusterEdits_test.moc"
