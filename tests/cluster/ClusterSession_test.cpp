// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterSession.h"

#include <QtTest>

// Checks what a ClusterSession carries from one run to the next: the loaded tagger, the sentence
// files, their origins and the vocabulary, and the seed of a preview. No clustering runs here; the
// tests report finished work by hand, then look at what settings() hands out for the next run.
class ClusterSessionTest : public QObject
{
    Q_OBJECT

private slots:
    void caches_are_handed_until_they_change();
    void create_clusters_takes_the_preview_seed();
};

namespace {

// A fixed k and one source, the common start from which each test changes a single choice at a
// time.
ClusterSession::Choices choices()
{
    ClusterSession::Choices choices;
    choices.source = QStringLiteral("/corpus");
    choices.auto_k = false;
    choices.k = 3;
    return choices;
}

} // namespace

void ClusterSessionTest::caches_are_handed_until_they_change()
{
    ClusterSession session;
    session.set_tagger_folder(APP_TAGGER_MODEL);
    const ClusterFiles::Settings first = session.settings(choices());
    QVERIFY(first.tagger);
    // Nothing has been reported yet, so only the tagger is there.
    QVERIFY(!first.sent_paths && !first.vocabulary && !first.origins);

    WordCounter words;
    words.add(QStringLiteral("cell"), 3);
    session.sentences_made({"/tmp/s/0_0.txt", "/tmp/s/0_1.txt"});
    session.origins_made(SentenceOrigins{{"/corpus/a.txt"}, {{0, 0, 0, 4}, {0, 1, 5, 4}}});
    session.vocabulary_made(words);
    const ClusterFiles::Settings handed = session.settings(choices());
    QCOMPARE(handed.tagger, first.tagger); // loaded once
    QCOMPARE(handed.sent_paths->size(), 2);
    QCOMPARE(handed.origins->documents, QStringList{"/corpus/a.txt"});
    QCOMPARE(*handed.vocabulary, words);

    // Drops the vocabulary alone; the sentence files don't depend on it and stay.
    session.vocabulary_changed();
    QVERIFY(session.settings(choices()).sent_paths);
    QVERIFY(!session.settings(choices()).vocabulary);

    // Put back first, so that its absence below is due to source_changed().
    session.vocabulary_made(words);
    session.source_changed();
    const ClusterFiles::Settings other = session.settings(choices());
    QVERIFY(!other.sent_paths && !other.vocabulary && !other.origins);
}

void ClusterSessionTest::create_clusters_takes_the_preview_seed()
{
    ClusterSession session;
    session.set_tagger_folder(APP_TAGGER_MODEL);
    ClusterSession::Choices preview = choices();
    session.clustered(session.settings(preview), 42);

    ClusterSession::Choices create = preview;
    create.create_output = true;
    create.target = QStringLiteral("/out"); // the target decides nothing about the clusters
    QCOMPARE(session.settings(create).seed, std::optional<std::uint64_t>(42));
    create.k = 4;
    QCOMPARE(session.settings(create).seed, std::nullopt);
    // Restored, so that the weighting is the only difference from the preview.
    create.k = 3;
    create.weighting = Weighting::TfIdf;
    QCOMPARE(session.settings(create).seed, std::nullopt);
    // A Preview never takes a seed, and Create Clusters records none.
    QCOMPARE(session.settings(preview).seed, std::nullopt);
    create.weighting = Weighting::Counts;
    // Reports a finished run that created output, with seed 7. The preview's 42 must still be
    // handed out afterwards.
    session.clustered(session.settings(create), 7);
    QCOMPARE(session.settings(create).seed, std::optional<std::uint64_t>(42));
}

QTEST_GUILESS_MAIN(ClusterSessionTest)
#include "ClusterSession_test.moc"
