// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PlosConfig.h"
#include "PlosSearch.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <optional>

namespace cli {

// The options of count, collect and tag: the search and collection settings,
// and what the commands do around the run.
struct Arguments
{
    QString command;
    PlosSearch::Settings search; // without the service's configuration
    bool verbose = false;
    bool strict = false;
    bool pretokenized = false;
    bool penn = false;
    QString model;
};

// The engine settings of count and collect: the search, the corpus folder
// and the run's options (the folder is empty for a count).
PlosSearch::Settings searchSettings(const Arguments &args, const PlosConfig &config);

// Reads the command line of count, collect or tag; a wrong one ends the
// process with the usage and status 2.
Arguments parse(const QCoreApplication &app);

} // namespace cli
