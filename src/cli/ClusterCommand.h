// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClusterFiles.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace cli {

// The options of the cluster command: the engine's settings, and the files
// the command reads or writes around the run.
struct ClusterArguments
{
    ClusterFiles::Settings settings;
    QString sentencesFile;
    QString vocabularyFile;
    QString json;
    QString labelsFile;
};

// Reads the command line of cluster; a wrong one ends the process with the
// usage and status 2.
ClusterArguments parseCluster(const QCoreApplication &app);
// Runs a clustering on a worker thread, wired as the clustering tab wires it.
int cluster(QCoreApplication &app, const ClusterArguments &args);

} // namespace cli
