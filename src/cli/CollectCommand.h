// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Arguments.h"
#include "PlosConfig.h"

#include <QCoreApplication>

namespace cli {

// Runs a collection on a worker thread, wired as the collection tab wires it.
int collect(QCoreApplication &app, const Arguments &args, const PlosConfig &config);

} // namespace cli
