// SPDX-License-Identifier: GPL-3.0-or-later
#include "SentenceCorpus.h"
#include "TestFiles.h"

#include <QtTest>

// Checks SentenceCorpus against small files written to temporary folders. One test covers which
// paths a walk below a root returns and in what order; the other follows text from make() through
// take_counts() to the filtered and sorted vocabulary. Each test builds its own folder, so they
// share no state, but the second needs the tagger model at APP_TAGGER_MODEL.
class SentenceCorpusTest : public QObject
{
    Q_OBJECT

private slots:
    void document_walk_rules();
    void vocabulary_order_and_filter();
};

void SentenceCorpusTest::document_walk_rules()
{
    QTemporaryDir dir;
    const QString root = dir.path();
    writeFile(root + "/A.TXT", "a");
    writeFile(root + "/notes.txt.bak", "b");
    writeFile(root + "/.txt", "c");
    writeFile(root + "/.hidden.txt", "d");
    writeFile(root + "/x.Txt", "e");
    writeFile(root + "/sub/inner.txt", "f");
    writeFile(root + "/sub/deeper/deep.txt", "g");
    writeFile(dir.path() + "/../" + QFileInfo(root).fileName() + "-outside/far.txt", "h");
    QVERIFY(QFile::link(root + "-outside", root + "/link"));

    QStringList skipped;
    const QStringList found = SentenceCorpus::documents_below(root, skipped);
    // The three files directly in the root are compared as a set, so their order among themselves
    // is left open.
    QCOMPARE(QSet<QString>(found.begin(), found.begin() + 3),
             (QSet<QString>{root + "/A.TXT", root + "/.hidden.txt", root + "/x.Txt"}));
    // Files of the root come first, then sub, then the folder below it. As mid(3) takes the whole
    // rest of the list, this also proves that the .bak file, the bare ".txt" and far.txt behind
    // the link are absent.
    QCOMPARE(found.mid(3), (QStringList{root + "/sub/inner.txt", root + "/sub/deeper/deep.txt"}));
    QVERIFY(SentenceCorpus::documents_below(root + "/missing", skipped).isEmpty());
    QVERIFY(skipped.isEmpty());
    QDir(root + "-outside").removeRecursively();
}

void SentenceCorpusTest::vocabulary_order_and_filter()
{
    QTemporaryDir dir;
    writeFile(dir.filePath("a.txt"), "Cells grow. Dogs bark at cells.");
    writeFile(dir.filePath("b.txt"),
              "Dogs and cats grow fast; cats sleep and dogs run. Mice sleep.");
    SentenceCorpus corpus(std::make_shared<const PosTagger>(PosTagger::load(APP_TAGGER_MODEL)),
                          PartsOfSpeech::all());
    const SentenceCorpus::Hooks hooks{[](const char *) { return false; }, [] { return true; },
                                      [](int, int) {}};
    QVERIFY(corpus.make({dir.filePath("a.txt"), dir.filePath("b.txt")}, dir.path(), true, hooks));
    const WordCounter counted = corpus.take_counts();
    const auto kept = [&counted](int features, int minFreq) {
        const WordCounter vocabulary = counted.kept(features, minFreq);
        QStringList words;
        for (const auto &[word, count] : vocabulary.items()) {
            words << QStringLiteral("%1:%2").arg(word).arg(count);
        }
        return words;
    };
    // dogs 3; cells, grow, and, cats, sleep 2 each (in first-added order); the rest once.
    const QStringList all{"dogs:3", "cells:2", "grow:2", "and:2", "cats:2", "sleep:2"};
    QCOMPARE(kept(0, 1), all);
    // The limit cuts after sorting, so of the five words with a count of 2 the last added, sleep,
    // drops out.
    QCOMPARE(kept(5, 1), all.mid(0, 5));
    QCOMPARE(kept(3, 1), (QStringList{"dogs:3", "cells:2", "grow:2"}));
    // minFreq is exclusive: a word stays when its count is above it, so 2 leaves just dogs with 3.
    // A features value of 0 sets no limit.
    QCOMPARE(kept(0, 2), QStringList{"dogs:3"});
    QCOMPARE(kept(0, 0), (all + QStringList{"bark:1", "at:1", "fast:1", "run:1", "mice:1"}));
}

QTEST_GUILESS_MAIN(SentenceCorpusTest)
#include "SentenceCorpus_test.moc"
