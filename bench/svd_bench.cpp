// SPDX-License-Identifier: GPL-3.0-or-later
// The truncated SVD of the topic space on a real-sized matrix, timed.
//
//   svd_bench COUNTS.libsvm DIMS [ROUNDS] [WEIGHTED.libsvm]
//
// Reads a sentence-by-word count matrix as `morvane-cli cluster --weighting
// counts --export-matrix` writes it, weights it as the topic space does
// (sublinear TF-IDF, unit rows) and times the decomposition to DIMS
// directions over ROUNDS rounds. With a fourth argument the weighted matrix
// is written there too, so that reference_svd.py decomposes the very same
// matrix. Prints each round, the median, the leading and the last singular
// values and the energy captured (the sum of the squared values).
#include "BenchFiles.h"
#include "LibsvmFile.h"
#include "TfIdf.h"
#include "TruncatedSvd.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: svd_bench COUNTS.libsvm DIMS [ROUNDS] [WEIGHTED.libsvm]\n");
        return 2;
    }
    try {
        const QString path = QString::fromLocal8Bit(argv[1]);
        const int dims = std::atoi(argv[2]);
        const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
        const numeric::SparseRows counts =
            LibsvmFile::read(path, bench::lineCount(LibsvmFile::vocabularyPath(path)));
        const numeric::SparseRows weighted =
            numeric::tfidf(counts, numeric::TermFrequency::Sublinear);
        if (argc > 4) {
            QStringList columns;
            for (Eigen::Index j = 0; j < weighted.cols(); ++j) {
                columns << QString::number(j + 1);
            }
            LibsvmFile::write(QString::fromLocal8Bit(argv[4]), weighted, columns);
        }
        std::printf("%ld x %ld, %ld stored cells, d = %d\n", long(weighted.rows()),
                    long(weighted.cols()), long(weighted.nonZeros()), dims);
        std::vector<double> times;
        numeric::Vector values;
        for (int round = 0; round < rounds; ++round) {
            const bench::Clock::time_point start = bench::Clock::now();
            const numeric::TruncatedSvd svd(weighted, dims);
            times.push_back(bench::since(start));
            values = svd.singular_values();
            std::printf("round %d: %.3f s\n", round + 1, times.back());
            std::fflush(stdout);
        }
        std::sort(times.begin(), times.end());
        std::printf("median %.3f s; values %.6f %.6f %.6f ... %.6f; energy %.6f\n",
                    times[times.size() / 2], values[0], values[1], values[2],
                    values[values.size() - 1], values.squaredNorm());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
