// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterSession.h"

#include <QtTest>

// Checks what a session hands to a clustering run through settings(): the tagger, the sentence
// files, origins and vocabulary recorded so far, and the seed and clusters of the last Preview.
// Each test makes its own session, reports finished steps to it with calls such as
// sentences_made() and clustered(), and reads their effect from a new settings() value. The order
// of the calls matters, because vocabulary_changed() and source_changed() drop what earlier calls
// recorded.
class ClusterSessionTest : public QObject
{
    Q_OBJECT

private slots:
    void caches_are_handed_until_they_change();
    void create_clusters_takes_the_previewed_clusters();
};

namespace {

// Base choices for both tests, with k given as 3, so that a test has to set only the fields it is
// about.
ClusterChoices choices()
{
    ClusterChoices choices;
    choices.source_folder_path = QStringLiteral("/corpus");
    choices.auto_custer_size = false;
    choices.no_of_clusters = 3;
    return choices;
}

} // namespace

void ClusterSessionTest::caches_are_handed_until_they_change()
{
    ClusterSession session;
    session.set_tagger_folder(APP_TAGGER_MODEL);
    const ClusterFiles::Settings first = session.settings(choices());
    QVERIFY(first.tagger);
    QVERIFY(!first.sent_paths && !first.vocabulary && !first.origins);

    WordCounter words;
    words.add(QStringLiteral("cell"), 3);
    session.sentences_made({"/tmp/s/0_0.txt", "/tmp/s/0_1.txt"});
    // One place for each of the two sentence files: both lie in document 0, the first 4 characters
    // long from 0, the second 4 long from 5.
    session.origins_made(SentenceOrigins{{"/corpus/a.txt"}, {{0, 0, 0, 4}, {0, 1, 5, 4}}});
    session.vocabulary_made(words);
    const ClusterFiles::Settings handed = session.settings(choices());
    QCOMPARE(handed.tagger, first.tagger); // loaded once
    QCOMPARE(handed.sent_paths->size(), 2);
    QCOMPARE(handed.origins->documents, QStringList{"/corpus/a.txt"});
    QCOMPARE(*handed.vocabulary, words);

    session.vocabulary_changed();
    // A change of vocabulary drops the word counts alone; the sentence files do not depend on them
    // and are still handed.
    QVERIFY(session.settings(choices()).sent_paths);
    QVERIFY(!session.settings(choices()).vocabulary);

    // Recorded again first, so that the check below shows source_changed() clearing the vocabulary
    // and does not just find it already gone.
    session.vocabulary_made(words);
    session.source_changed();
    const ClusterFiles::Settings other = session.settings(choices());
    QVERIFY(!other.sent_paths && !other.vocabulary && !other.origins);
}

// Create Clusters with the settings of the last Preview writes that
// Preview's clusters (handed whole, with its seed); any setting that decides
// the clusters (k, weighting, Max k, stability runs) makes it cluster anew.
void ClusterSessionTest::create_clusters_takes_the_previewed_clusters()
{
    ClusterSession session;
    session.set_tagger_folder(APP_TAGGER_MODEL);
    session.sentences_made({"/tmp/s/0_0.txt", "/tmp/s/0_1.txt"});
    ClusterChoices preview = choices();
    ClusterData shown;
    shown.kmeans.labels = {0, 1};
    shown.kmeans.seed = 42;
    session.clustered(session.settings(preview), shown);

    ClusterChoices create = preview;
    create.create_output = true;
    create.target_folder_path =
        QStringLiteral("/out"); // the target decides nothing about the clusters
    const ClusterFiles::Settings same = session.settings(create);
    QCOMPARE(same.seed, std::optional<std::uint64_t>(42));
    QVERIFY(same.previewed);
    QCOMPARE(same.previewed->kmeans.labels, (std::vector<int>{0, 1}));
    // Makes one change to a copy of the Create Clusters choices, so the fields are tested one at a
    // time. True means that neither seed nor clusters were handed.
    const auto changed = [&](const std::function<void(ClusterChoices &)> &change) {
        ClusterChoices other = create;
        change(other);
        const ClusterFiles::Settings settings = session.settings(other);
        return !settings.seed && !settings.previewed;
    };
    QVERIFY(changed([](ClusterChoices &c) { c.no_of_clusters = 4; }));
    QVERIFY(changed([](ClusterChoices &c) { c.weighting = Weighting::TfIdf; }));
    QVERIFY(changed([](ClusterChoices &c) { c.max_k = 9; }));
    QVERIFY(changed([](ClusterChoices &c) { c.stability_runs = 0; }));
    // A Preview never takes them, and Create Clusters records none.
    QVERIFY(!session.settings(preview).seed && !session.settings(preview).previewed);
    // The seed differs from the Preview's, so the one read back tells which result the session
    // holds: 42 means that the record was not replaced.
    ClusterData written = shown;
    written.kmeans.seed = 7;
    session.clustered(session.settings(create), written);
    QCOMPARE(session.settings(create).seed, std::optional<std::uint64_t>(42));
    // Another source folder: the Preview is of other sentences.
    session.source_changed();
    QVERIFY(!session.settings(create).previewed && !session.settings(create).seed);
}

QTEST_GUILESS_MAIN(ClusterSessionTest)
#include "ClusterSession_test.moc"
