// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <chrono>

// Where the PLOS services are and how to talk to them. Read once from the
// environment at start-up:
//   MORVANE_SEARCH_URL    search service base address (default https://api.plos.org)
//   MORVANE_JOURNAL_URL   journal site base address (default https://journals.plos.org)
//   MORVANE_API_KEY       search service access key (empty when unset)
//   MORVANE_HTTP_TIMEOUT  seconds allowed per request (default 60)
struct PlosConfig
{
    QString search_url = QStringLiteral("https://api.plos.org");
    QString journal_url = QStringLiteral("https://journals.plos.org");
    QString api_key;
    std::chrono::milliseconds timeout = std::chrono::seconds(60);

    // Throws std::invalid_argument naming the variable when a value is unusable.
    static PlosConfig fromEnvironment();
};
