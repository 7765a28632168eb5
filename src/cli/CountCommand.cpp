// SPDX-License-Identifier: GPL-3.0-or-later
#include "CountCommand.h"

#include "Console.h"
#include "PlosSearch.h"

namespace cli {

// Builds a search engine from the arguments and configuration and prints its hit total; exceptions
// pass to the caller.
int count(const Arguments &args, const PlosConfig &config)
{
    PlosSearch engine(searchSettings(args, config));
    print(stdout, QStringLiteral("%1\n").arg(engine.get_total_hits()));
    return 0;
}

} // namespace cli
