// SPDX-License-Identifier: GPL-3.0-or-later
//
// plot_bench [POINTS] [ROUNDS]
//
// Draws a clustering result of POINTS sentences (default 50,000) in ten
// clusters on the cluster plot, offscreen, and pans it once; prints the
// median time of each over ROUNDS rounds (default 9).

#include "ClusterPlot.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <class Work>
double millisecondsOf(const Work &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    const int points = argc > 1 ? std::atoi(argv[1]) : 50000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 9;
    constexpr int k = 10;

    std::mt19937_64 random(7);
    std::normal_distribution<double> spread(0, 1);
    numeric::DenseRows centers(k, 2);
    for (int c = 0; c < k; ++c) {
        centers(c, 0) = 6 * std::cos(c);
        centers(c, 1) = 6 * std::sin(c);
    }
    std::vector<int> labels(static_cast<size_t>(points));
    numeric::DenseRows data(points, 2);
    for (int i = 0; i < points; ++i) {
        const int c = i % k;
        labels[static_cast<size_t>(i)] = c;
        data(i, 0) = centers(c, 0) + spread(random);
        data(i, 1) = centers(c, 1) + spread(random);
    }

    ClusterPlot plot;
    plot.resize(1300, 560);
    plot.show();
    std::vector<double> draw;
    std::vector<double> pan;
    for (int round = 0; round < rounds; ++round) {
        draw.push_back(millisecondsOf([&] { plot.show_clusters(labels, data, centers); }));
        pan.push_back(millisecondsOf([&] {
            plot.xAxis->moveRange(0.7);
            plot.yAxis->moveRange(-0.4);
            plot.replot();
        }));
    }
    std::printf("cluster plot, %d points in %d clusters, median of %d rounds:\n", points, k,
                rounds);
    std::printf("  draw a result  %8.1f ms\n", median(draw));
    std::printf("  one pan        %8.1f ms\n", median(pan));
    return 0;
}
