// SPDX-License-Identifier: GPL-3.0-or-later
// Our k-means against FAISS's (libfaiss-dev) on the same dense vectors, such
// as the topic vectors `morvane-cli cluster DIR --weighting topics
// --export-matrix FILE` writes: both with ten restarts, FAISS on every row
// (its subsampling to 256 rows per centroid turned off) for ITERATIONS
// iterations, ours to convergence. Prints the time and the inertia of each,
// the inertia computed afresh from the centres.
//
//   faiss_bench VECTORS.libsvm DIMENSIONS K [ITERATIONS]
//
// Built only where FAISS is installed. Its speed depends on the BLAS that
// libblas.so.3 points to: Debian's reference BLAS is several times slower
// than OpenBLAS (libopenblas0-openmp).
#include "KMeans.h"
#include "LibsvmFile.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <faiss/Clustering.h>
#include <faiss/IndexFlat.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double inertiaOf(const numeric::DenseRows &rows, const numeric::DenseRows &centers)
{
    double total = 0;
    for (Eigen::Index i = 0; i < rows.rows(); ++i) {
        total += (centers.rowwise() - rows.row(i)).rowwise().squaredNorm().minCoeff();
    }
    return total;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: faiss_bench VECTORS.libsvm DIMENSIONS K [ITERATIONS]\n");
        return 2;
    }
    const Eigen::Index dims = std::atoi(argv[2]);
    const int k = std::atoi(argv[3]);
    const int iterations = argc > 4 ? std::atoi(argv[4]) : 25;
    const numeric::SparseRows sparse = LibsvmFile::read(QString::fromLocal8Bit(argv[1]), dims);
    const numeric::DenseRows rows(sparse);
    const Eigen::Index n = rows.rows();
    std::printf("%lld rows of %lld dimensions, k = %d\n", static_cast<long long>(n),
                static_cast<long long>(dims), k);

    const Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor> single =
        rows.cast<float>();
    faiss::ClusteringParameters parameters;
    parameters.niter = iterations;
    parameters.nredo = 10;
    parameters.max_points_per_centroid = 1 << 30; // every row, no subsample
    parameters.seed = 1;
    faiss::Clustering clustering(static_cast<int>(dims), static_cast<size_t>(k), parameters);
    faiss::IndexFlatL2 index(dims);
    Clock::time_point start = Clock::now();
    clustering.train(n, single.data(), index);
    const double faissSeconds = secondsSince(start);
    const numeric::DenseRows faissCenters =
        Eigen::Map<const Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>>(
            clustering.centroids.data(), k, dims)
            .cast<double>();
    std::printf("FAISS, %d iterations, 10 restarts: %.2f s, inertia %.3f\n", iterations,
                faissSeconds, inertiaOf(rows, faissCenters));

    start = Clock::now();
    const numeric::KMeansResult ours = numeric::kmeans(sparse, k, 1);
    const double ourSeconds = secondsSince(start);
    std::printf("ours, to convergence (%d iterations), 10 restarts: %.2f s, inertia %.3f\n",
                ours.iterations, ourSeconds, inertiaOf(rows, ours.centers));
    return 0;
}
