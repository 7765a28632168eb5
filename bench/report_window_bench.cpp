// SPDX-License-Identifier: GPL-3.0-or-later
// Opens a report folder in the clustering tab as File > Open Report does
// (read on its own thread, then the plot, the tables and the find list
// made), offscreen, and says when the tab showed it and the peak memory:
//   QT_QPA_PLATFORM=offscreen report_window_bench REPORT_FOLDER
#include "ClusterPlot.h"
#include "ClusterResultView.h"
#include "ClusterTable.h"
#include "WidgetClusterViewer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <sys/resource.h>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: report_window_bench REPORT_FOLDER\n");
        return 2;
    }
    WidgetClusterViewer viewer;
    viewer.resize(1280, 800);
    viewer.show();
    QElapsedTimer clock;
    clock.start();
    viewer.show_opened_report(QString::fromLocal8Bit(argv[1]));
    // Shown once the result is in the table and the tab takes clicks again.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (viewer.results->shown() && viewer.pushButtonPreview->isEnabled()) {
            viewer.results->canvas->repaint();
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            std::printf("%zu sentences, %d clusters shown in %.2f s, peak %ld MiB\n",
                        viewer.results->shown()->rows.size(),
                        viewer.results->clusterTable->rowCount(), clock.elapsed() / 1000.0,
                        usage.ru_maxrss / 1024);
            app.quit();
        }
    });
    poll.start(10);
    return app.exec();
}
