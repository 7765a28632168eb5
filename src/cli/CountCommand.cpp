// SPDX-License-Identifier: GPL-3.0-or-later
#include "CountCommand.h"

#include "Console.h"
#include "PlosSearch.h"

namespace cli {

int count(const Arguments &args, const PlosConfig &config)
{
    PlosSearch::Settings settings;
    settings.req_fields = args.fields;
    settings.custom_query = args.query;
    settings.subjects = args.subjects;
    settings.base_name = QString();
    settings.config = config;
    PlosSearch engine(std::move(settings));
    print(stdout, QStringLiteral("%1\n").arg(engine.get_total_hits()));
    return 0;
}

} // namespace cli
