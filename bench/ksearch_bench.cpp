// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of one k of the k search, at chosen values of k: the k-means of
// the search (its seed, its restarts and seedings, on the table of squared
// distances) and
// the silhouette of its labels, each on one thread, as a thread of the search
// runs them.
//
//   ksearch_bench SENTENCE_LIST VOCABULARY K[,K...] [ROUNDS]
//
// SENTENCE_LIST names one sentence file a line, VOCABULARY has a word a line
// (a tab and anything after it is ignored): the files `morvane-cli cluster
// --sentences/--vocabulary` take. Prints the median of ROUNDS for every k.
#include "BenchFiles.h"
#include "KMeans.h"
#include "Seedings.h"
#include "Silhouette.h"
#include "Vectorizer.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <omp.h>
#include <vector>

namespace {

using bench::Clock;
using bench::firstColumn;
using bench::median;
using bench::since;

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: ksearch_bench SENTENCE_LIST VOCABULARY K[,K...] [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 3;
    const numeric::SparseRows x =
        Vectorizer(firstColumn(argv[2])).count_files(firstColumn(argv[1]));
    Clock::time_point start = Clock::now();
    const numeric::SquaredDistances table = numeric::SquaredDistances::between_rows(x);
    std::printf("%lld sentences, %lld words; table %.3f s (%s)\n", static_cast<long long>(x.rows()),
                static_cast<long long>(x.cols()), since(start),
                table.is_narrow() ? "16-bit" : "single precision");
    // The search's options: labels only, a fixed number of seeding candidates.
    numeric::KMeansOptions options;
    options.on_table.centers = false;
    options.seeding.candidates = 2 + static_cast<int>(std::log(static_cast<double>(x.rows())));
    start = Clock::now();
    const numeric::Seedings seedings(table, static_cast<int>(x.rows()) - 1, 10, options);
    std::printf("seedings to k = %lld: %.3f s (%d threads)\n", static_cast<long long>(x.rows()) - 1,
                since(start), omp_get_max_threads());
    omp_set_num_threads(1);
    for (const QString &value : QString::fromLocal8Bit(argv[3]).split(',')) {
        const int k = value.toInt();
        if (k < 2 || k >= x.rows()) {
            std::fprintf(stderr, "k %d is outside 2 .. %lld\n", k,
                         static_cast<long long>(x.rows()) - 1);
            return 2;
        }
        std::vector<double> kmeansTimes;
        std::vector<double> silhouetteTimes;
        for (int round = 0; round < rounds; ++round) {
            start = Clock::now();
            const numeric::KMeansResult result = numeric::kmeans(x, k, seedings, options);
            kmeansTimes.push_back(since(start));
            start = Clock::now();
            const double score = numeric::silhouette_score(table, result.labels, k);
            silhouetteTimes.push_back(since(start));
            if (round == 0) {
                std::printf("k %5d: silhouette %.6f, inertia %.1f\n", k, score, result.inertia);
            }
        }
        std::printf("k %5d: k-means %.4f s, silhouette %.4f s (medians of %d, one thread)\n", k,
                    median(kmeansTimes), median(silhouetteTimes), rounds);
        std::fflush(stdout);
    }
    return 0;
}
