// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HttpClient.h"
#include "PlosConfig.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The journal site's subject taxonomy: the categories below a subject path,
// each with its number of articles.
class TaxonomyClient
{
public:
    struct Entry
    {
        QString subject; // a path such as "/Earth sciences/Geology"; "ROOT" stands for all
        int article_count = 0;
    };

    // A fetch under way is given up (net::Stopped) when `stopping` says so.
    explicit TaxonomyClient(const PlosConfig &config, net::HttpClient::StopTest stopping = {});

    // The top level for an empty path, else the sub-categories of `path`.
    // Throws when the site cannot be reached or its reply is not a list of
    // entries (see parse).
    std::vector<Entry> categories(const QString &path = QString()) const;

    // The request for the categories below `path`: the path, percent-encoded
    // so that blanks, "&" and "#" survive, is the value of c.
    static QString url(const QString &journal_url, const QString &path);
    // The entries of a reply; throws when it is not a JSON list or an entry
    // lacks its subject or its article count.
    static std::vector<Entry> parse(const QByteArray &body, int status);

private:
    const QString journal_url;
    const net::HttpClient http;
};
