// SPDX-License-Identifier: GPL-3.0-or-later
//
// plot_bench [POINTS] [ROUNDS] [CLUSTERS]
//
// Draws a clustering result of POINTS sentences (default 50,000) in CLUSTERS
// clusters (default 10) on the cluster plot, offscreen, clears it, redraws
// it (the whole result, and zoomed in to a view of a few thousand points),
// and pans it once; finds the point
// under the pointer (the hover lookup, at 200 places over the panel), and
// redraws with one cluster highlighted and with 500 sentences marked (the
// cluster table's and the find field's highlight). Prints the median time
// of each over ROUNDS rounds (default 9).

#include "ClusterPlot.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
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
    const int k = argc > 3 ? std::max(1, std::atoi(argv[3])) : 10;

    std::mt19937_64 random(7);
    std::normal_distribution<double> spread(0, 1);
    numeric::DenseRows centers(k, 2);
    for (int c = 0; c < k; ++c) {
        // On a spiral, so that many clusters spread over the panel.
        const double radius = 6 * std::sqrt(1.0 + c / 10.0);
        centers(c, 0) = radius * std::cos(c);
        centers(c, 1) = radius * std::sin(c);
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
    std::vector<double> clear;
    std::vector<double> redraw;
    std::vector<double> redrawClose;
    bool densityAtHome = false;
    std::vector<double> pan;
    std::vector<double> hover;
    std::vector<double> highlight;
    std::vector<double> mark;
    std::vector<int> marked;
    for (int i = 0; i < points; i += std::max(1, points / 500)) {
        marked.push_back(i);
    }
    std::uniform_real_distribution<double> unit(0, 1);
    plot.show_clusters(labels, data, centers);
    for (int round = 0; round < rounds; ++round) {
        clear.push_back(millisecondsOf([&] {
            plot.clear_plot();
            plot.replot();
        }));
        draw.push_back(millisecondsOf([&] { plot.show_clusters(labels, data, centers); }));
        redraw.push_back(millisecondsOf([&] { plot.replot(); }));
        densityAtHome = plot.density_shown();
        // Zoomed in on one cluster's middle: a few thousand points in view.
        const QCPRange wholeX = plot.xAxis->range();
        const QCPRange wholeY = plot.yAxis->range();
        const double share = std::sqrt(std::min(1.0, 4000.0 * k / points) / 40.0);
        plot.xAxis->setRange(centers(0, 0), wholeX.size() * share, Qt::AlignCenter);
        plot.yAxis->setRange(centers(0, 1), wholeY.size() * share, Qt::AlignCenter);
        plot.replot();
        redrawClose.push_back(millisecondsOf([&] { plot.replot(); }));
        plot.home();
        pan.push_back(millisecondsOf([&] {
            plot.xAxis->moveRange(0.7);
            plot.yAxis->moveRange(-0.4);
            plot.replot();
        }));
        const QRect panel = plot.axisRect()->rect();
        std::vector<double> lookups;
        int found = 0;
        for (int probe = 0; probe < 200; ++probe) {
            const QPointF at(panel.left() + unit(random) * panel.width(),
                             panel.top() + unit(random) * panel.height());
            lookups.push_back(millisecondsOf([&] { found += plot.sentence_near(at) >= 0; }));
        }
        hover.push_back(median(lookups));
        highlight.push_back(millisecondsOf([&] { plot.highlight_clusters({round % k}); }));
        mark.push_back(millisecondsOf([&] { plot.mark_sentences(marked, marked.front()); }));
        plot.mark_sentences({});
        if (round == 0) {
            std::printf("  (%d of 200 hover places near a point)\n", found);
        }
    }
    std::printf("cluster plot, %d points in %d clusters, median of %d rounds:\n", points, k,
                rounds);
    std::printf("  clear a result %8.1f ms\n", median(clear));
    std::printf("  draw a result  %8.1f ms\n", median(draw));
    std::printf("  redraw, whole  %8.1f ms (%s)\n", median(redraw),
                densityAtHome ? "density image" : "points");
    std::printf("  redraw, close  %8.1f ms\n", median(redrawClose));
    std::printf("  one pan        %8.1f ms\n", median(pan));
    std::printf("  hover lookup   %8.3f ms\n", median(hover));
    std::printf("  highlight      %8.1f ms\n", median(highlight));
    std::printf("  mark sentences %8.1f ms\n", median(mark));
    return 0;
}
