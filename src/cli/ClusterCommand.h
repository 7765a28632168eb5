// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PartsOfSpeech.h"
#include "Weighting.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace cli {

// The options of the cluster command.
struct ClusterArguments
{
    QString source;
    QString target;
    bool output = false;
    PartsOfSpeech pos = PartsOfSpeech::all();
    int k = 2;
    bool automatic = true;
    int maxFeatures = -1;
    int minFreq = 1;
    QString sentencesFile;
    QString vocabularyFile;
    std::optional<int> maxK;
    std::optional<std::uint64_t> seed;
    QString json;
    QString model;
    Weighting weighting = Weighting::Counts;
    QString report;
    QString exportMatrix;
    QString labelsFile;
    bool spreadsheetSafe = false;
};

// Reads the command line of cluster; a wrong one ends the process with the
// usage and status 2.
ClusterArguments parseCluster(const QCoreApplication &app);
// Runs a clustering on a worker thread, wired as the clustering tab wires it.
int cluster(QCoreApplication &app, const ClusterArguments &args);

} // namespace cli
