// SPDX-License-Identifier: GPL-3.0-or-later
// Create Clusters right after a Preview of the same settings, as the
// clustering tab runs them: the Preview (its k searched, up to MAX_K), then
// Create Clusters handed the Preview's clusters, and side by side the same
// Create Clusters handed only the Preview's sentences, vocabulary and seed
// (which clusters everything again).
//
//   preview_create_bench TAGGER_FOLDER SOURCE_FOLDER TARGET_FOLDER [MAX_K] [ROUNDS]
//
// Prints each round, the medians and the ratio of each pair.
#include "ClusterFiles.h"
#include "ClusterSession.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs one engine as the tab does, telling the session what it sends.
double run(ClusterSession &session, const ClusterChoices &choices, int &sentences)
{
    const ClusterFiles::Settings settings = session.settings(choices);
    ClusterFiles engine(settings);
    QObject::connect(&engine, &ClusterFiles::signal_sent_paths, [&](const QStringList &paths) {
        sentences = paths.size();
        session.sentences_made(paths);
    });
    QObject::connect(&engine, &ClusterFiles::signal_sent_texts,
                     [&session](const QStringList &texts) { session.texts_made(texts); });
    QObject::connect(&engine, &ClusterFiles::signal_sentence_origins,
                     [&session](const SentenceOrigins &o) { session.origins_made(o); });
    QObject::connect(&engine, &ClusterFiles::signal_word_counts,
                     [&session](const WordCounter &w) { session.vocabulary_made(w); });
    QObject::connect(&engine, &ClusterFiles::signal_cluster_data,
                     [&](const ClusterData &data) { session.clustered(settings, data); });
    QObject::connect(&engine, &ClusterFiles::signal_failed, [](const QString &why) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(why));
        std::exit(1);
    });
    Clock::time_point read{};
    QObject::connect(&engine, &ClusterFiles::signal_vocabulary,
                     [&read](const WordCounter &) { read = Clock::now(); });
    const Clock::time_point start = Clock::now();
    engine.main();
    std::printf("  (%s: sentences read in %.2f s)\n", choices.create_output ? "create" : "preview",
                std::chrono::duration<double>(read - start).count());
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: preview_create_bench TAGGER_FOLDER SOURCE_FOLDER "
                             "TARGET_FOLDER [MAX_K] [ROUNDS]\n");
        return 2;
    }
    const QCoreApplication app(argc, argv);
    const int maxK = argc > 4 ? std::atoi(argv[4]) : 30;
    const int rounds = argc > 5 ? std::atoi(argv[5]) : 3;
    std::vector<double> previews;
    std::vector<double> handed;
    std::vector<double> again;
    int sentences = 0;
    for (int round = 0; round < rounds; ++round) {
        ClusterSession session;
        session.set_tagger_folder(QString::fromLocal8Bit(argv[1]));
        ClusterChoices choices;
        choices.source_folder_path = QString::fromLocal8Bit(argv[2]);
        choices.target_folder_path = QString::fromLocal8Bit(argv[3]);
        choices.max_k = maxK;
        previews.push_back(run(session, choices, sentences));
        ClusterChoices create = choices;
        create.create_output = true;
        QDir(create.target_folder_path).removeRecursively();
        handed.push_back(run(session, create, sentences));
        // The same Create Clusters without the clusters: only the seed.
        ClusterFiles::Settings seedOnly = session.settings(create);
        seedOnly.previewed.reset();
        QDir(create.target_folder_path).removeRecursively();
        ClusterFiles engine(seedOnly);
        const Clock::time_point start = Clock::now();
        engine.main();
        again.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        std::printf("round %d: preview %.2f s, create handed the clusters %.2f s, create "
                    "clustering again %.2f s (ratio %.1f)\n",
                    round + 1, previews.back(), handed.back(), again.back(),
                    again.back() / handed.back());
        std::fflush(stdout);
    }
    std::printf("%d sentences, Max k %d, medians of %d: preview %.2f s, create handed the "
                "clusters %.2f s, create clustering again %.2f s\n",
                sentences, maxK, rounds, median(previews), median(handed), median(again));
    return 0;
}
