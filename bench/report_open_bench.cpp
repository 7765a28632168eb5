// SPDX-License-Identifier: GPL-3.0-or-later
// Opens a report folder as the clustering tab does and says how long it took:
//   report_open_bench REPORT_FOLDER
#include "ReportReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: report_open_bench REPORT_FOLDER\n");
        return 2;
    }
    QElapsedTimer clock;
    clock.start();
    const ReportReader::Opened opened = ReportReader::open(QString::fromLocal8Bit(argv[1]));
    std::printf("%zu sentences, %zu clusters in %.2f s\n", opened.sentences.size(),
                opened.data.clusters.size(), clock.elapsed() / 1000.0);
    return 0;
}
