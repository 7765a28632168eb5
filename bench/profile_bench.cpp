// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of describing the clusters of a run: the keywords (class-based
// TF-IDF), the sentences nearest the centres and the silhouettes (of every
// sentence, or of the clusters from a sample above 20,000 sentences), and the
// final k-means they follow, on the sentences and vocabulary of a run.
//
//   profile_bench SENTENCE_LIST VOCABULARY K[,K...] [ROUNDS]
//
// The files are those `morvane-cli cluster --sentences/--vocabulary` take.
// Prints the median of ROUNDS for every k.
#include "BenchFiles.h"
#include "ClusterProfile.h"
#include "KMeans.h"
#include "Vectorizer.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using bench::Clock;
using bench::firstColumn;
using bench::median;
using bench::since;

template <class Work>
double timed(int rounds, Work work)
{
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        const Clock::time_point start = Clock::now();
        work();
        times.push_back(since(start));
    }
    return median(times);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: profile_bench SENTENCE_LIST VOCABULARY K[,K...] [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 3;
    const QStringList words = firstColumn(argv[2]);
    const numeric::SparseRows x = Vectorizer(words).count_files(firstColumn(argv[1]));
    std::printf("%lld sentences, %lld words\n", static_cast<long long>(x.rows()),
                static_cast<long long>(x.cols()));
    for (const QString &value : QString::fromLocal8Bit(argv[3]).split(',')) {
        const int k = value.toInt();
        if (k < 1 || k > x.rows()) {
            std::fprintf(stderr, "k %d is outside 1 .. %lld\n", k,
                         static_cast<long long>(x.rows()));
            return 2;
        }
        numeric::KMeansResult result;
        const double kmeans = timed(1, [&] { result = numeric::kmeans(x, k, 1); });
        const double keywords =
            timed(rounds, [&] { ClusterProfile::keywords(x, result.labels, k, words); });
        const double nearest = timed(
            rounds, [&] { ClusterProfile::representatives(x, result.labels, result.centers); });
        const double silhouettes =
            timed(rounds, [&] { ClusterProfile::silhouettes(x, result.labels, k); });
        std::printf("k %4d: k-means %.3f s (once); keywords %.3f s, representatives %.3f s, "
                    "silhouettes %.3f s (medians of %d)\n",
                    k, kmeans, keywords, nearest, silhouettes, rounds);
        std::fflush(stdout);
    }
    return 0;
}
