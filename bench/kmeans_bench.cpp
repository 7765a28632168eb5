// SPDX-License-Identifier: GPL-3.0-or-later
// The final k-means of a run on a real-sized matrix, timed restart by
// restart.
//
//   kmeans_bench MATRIX.libsvm K [RESTARTS] [SEED]
//
// Reads a matrix as `morvane-cli cluster --export-matrix` writes it (TF-IDF
// rows, topic vectors, counts) and runs RESTARTS (default 10) single-restart
// k-means from the seeds SEED, SEED + 1, ..., one after the other on every
// thread, then the run's own k-means of RESTARTS restarts from SEED. Prints
// each restart's iterations, seconds and inertia, the seconds per iteration,
// and the whole k-means's time and inertia.
#include "BenchFiles.h"
#include "KMeans.h"
#include "LibsvmFile.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: kmeans_bench MATRIX.libsvm K [RESTARTS] [SEED]\n");
        return 2;
    }
    try {
        const QString path = QString::fromLocal8Bit(argv[1]);
        const int k = std::atoi(argv[2]);
        const int restarts = argc > 3 ? std::atoi(argv[3]) : 10;
        const std::uint64_t seed = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 1;
        bench::Clock::time_point start = bench::Clock::now();
        const numeric::SparseRows rows =
            LibsvmFile::read(path, bench::lineCount(LibsvmFile::vocabularyPath(path)));
        std::printf("%ld x %ld, %ld stored cells, read in %.1f s\n", long(rows.rows()),
                    long(rows.cols()), long(rows.nonZeros()), bench::since(start));
        std::fflush(stdout);
        numeric::KMeansOptions one;
        one.seeding.restarts = 1;
        int iterations = 0;
        double iterating = 0;
        for (int r = 0; r < restarts; ++r) {
            start = bench::Clock::now();
            const numeric::KMeansResult result =
                numeric::kmeans(rows, k, seed + static_cast<std::uint64_t>(r), one);
            const double seconds = bench::since(start);
            iterations += result.iterations;
            iterating += seconds;
            std::printf("seed %llu: %d iterations, %.2f s, inertia %.6g\n",
                        static_cast<unsigned long long>(seed) + static_cast<unsigned>(r),
                        result.iterations, seconds, result.inertia);
            std::fflush(stdout);
        }
        std::printf("single restarts: %d iterations in %.1f s (%.3f s a restart's iteration, "
                    "seeding included)\n",
                    iterations, iterating, iterations > 0 ? iterating / iterations : 0.0);
        numeric::KMeansOptions all;
        all.seeding.restarts = restarts;
        start = bench::Clock::now();
        const numeric::KMeansResult best = numeric::kmeans(rows, k, seed, all);
        std::printf("k-means of %d restarts: %.1f s, inertia %.6g (%d iterations)\n", restarts,
                    bench::since(start), best.inertia, best.iterations);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
