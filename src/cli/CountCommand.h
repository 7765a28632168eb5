// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Arguments.h"
#include "PlosConfig.h"

namespace cli {

// Prints the number of matching research articles.
int count(const Arguments &args, const PlosConfig &config);

} // namespace cli
