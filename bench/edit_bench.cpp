// SPDX-License-Identifier: GPL-3.0-or-later
// Merges and splits the clusters of a report as the clustering tab does, and
// says how long each took (the median of `repeats`) and the peak memory:
//   edit_bench REPORT_FOLDER TAGGER_FOLDER [repeats]
// First the report is opened and what its clusters were made of is made
// again from its sentences (what the first edit of a reopened report waits
// for); then the two largest clusters are merged, the largest is split in two,
// and split in as many parts as the silhouette search finds.
#include "ClusterEdits.h"
#include "ReportBasis.h"
#include "ReportReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <vector>

namespace {

double medianSeconds(int repeats, const std::function<void()> &work)
{
    std::vector<double> seconds;
    for (int r = 0; r < repeats; ++r) {
        QElapsedTimer clock;
        clock.start();
        work();
        seconds.push_back(clock.elapsed() / 1000.0);
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

long peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: edit_bench REPORT_FOLDER TAGGER_FOLDER [repeats]\n");
        return 2;
    }
    const int repeats = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    QElapsedTimer clock;
    clock.start();
    ReportReader::Opened opened = ReportReader::open(QString::fromLocal8Bit(argv[1]));
    std::printf("opened %zu sentences, %zu clusters in %.2f s (peak %ld MiB)\n",
                opened.sentences.size(), opened.data.clusters.size(), clock.elapsed() / 1000.0,
                peakMiB());
    clock.restart();
    const SharedEditBasis basis = ReportBasis::make(
        ReportBasis::settings(opened.data, opened.sentences, opened.run,
                              ClusterFiles::load_tagger(QString::fromLocal8Bit(argv[2]))));
    ReportBasis::adopt(opened.data, *basis);
    std::printf("words read again in %.2f s (peak %ld MiB)\n", clock.elapsed() / 1000.0, peakMiB());

    std::vector<int> bySize(opened.data.clusters.size());
    for (size_t c = 0; c < bySize.size(); ++c) {
        bySize[c] = static_cast<int>(c);
    }
    std::sort(bySize.begin(), bySize.end(), [&opened](int a, int b) {
        return opened.data.clusters[static_cast<size_t>(a)].size >
               opened.data.clusters[static_cast<size_t>(b)].size;
    });
    const double merge = medianSeconds(repeats, [&] {
        ClusterEdits::merged(opened.data, *basis, {bySize[0], bySize[1]});
    });
    std::printf("merge of clusters %d (%d) and %d (%d): %.2f s\n", bySize[0] + 1,
                opened.data.clusters[static_cast<size_t>(bySize[0])].size, bySize[1] + 1,
                opened.data.clusters[static_cast<size_t>(bySize[1])].size, merge);
    for (const int parts : {2, 0}) {
        ClusterEdits::SplitOptions options;
        options.parts = parts;
        int made = 0;
        const double split = medianSeconds(repeats, [&] {
            made = static_cast<int>(
                ClusterEdits::split(opened.data, *basis, bySize[0], options).data.clusters.size() -
                opened.data.clusters.size() + 1);
        });
        std::printf("split of cluster %d %s: %d parts in %.2f s\n", bySize[0] + 1,
                    parts ? "in two" : "by the search", made, split);
    }
    std::printf("peak %ld MiB\n", peakMiB());
    return 0;
}
