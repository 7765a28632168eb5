// SPDX-License-Identifier: GPL-3.0-or-later
// The two halves of a clustering run on a folder of documents, timed apart:
// the text part (read, split, tag, write the sentence files, count the
// vocabulary and the count matrix) and the numeric part (k-means with the
// given k, the projection). The text part ends where the engine asks for a
// stop after the count matrix.
//
//   pipeline_bench TAGGER_FOLDER SOURCE_FOLDER [K] [ROUNDS]
//
// Prints each round and the medians, and the peak resident size.
#include "ClusterFiles.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: pipeline_bench TAGGER_FOLDER SOURCE_FOLDER [K] [ROUNDS]\n");
        return 2;
    }
    const QCoreApplication app(argc, argv);
    const int k = argc > 3 ? std::atoi(argv[3]) : 10;
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 3;
    std::vector<double> text;
    std::vector<double> numeric;
    int sentences = 0;
    for (int round = 0; round < rounds; ++round) {
        ClusterFiles::Settings settings;
        settings.source_folder_path = QString::fromLocal8Bit(argv[2]);
        settings.no_of_clusters = k;
        settings.auto_custer_size = false;
        settings.tagger_folder = QString::fromLocal8Bit(argv[1]);
        settings.seed = 1;
        ClusterFiles engine(settings);
        Clock::time_point counted{};
        engine.set_stop_test_hook([&counted](const char *where) {
            if (std::strcmp(where, "after the count matrix") == 0) {
                counted = Clock::now();
            }
        });
        QObject::connect(&engine, &ClusterFiles::signal_sent_paths,
                         [&sentences](const QStringList &paths) { sentences = paths.size(); });
        bool failed = false;
        QObject::connect(&engine, &ClusterFiles::signal_failed, [&failed](const QString &why) {
            std::fprintf(stderr, "failed: %s\n", qPrintable(why));
            failed = true;
        });
        const Clock::time_point start = Clock::now();
        engine.main();
        const Clock::time_point end = Clock::now();
        if (failed || counted == Clock::time_point{}) {
            return 1;
        }
        text.push_back(seconds(start, counted));
        numeric.push_back(seconds(counted, end));
        std::printf("round %d: text %.2f s, numeric %.2f s\n", round + 1, text.back(),
                    numeric.back());
        std::fflush(stdout);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%d sentences, k = %d: text part %.2f s, numeric part %.2f s (medians of %d), "
                "peak %ld MiB\n",
                sentences, k, median(text), median(numeric), rounds, usage.ru_maxrss / 1024);
    return 0;
}
