// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClusterData.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <variant>
#include <vector>

// The columns of the report's tables, whatever writes them: clusters.csv,
// k_search.csv, the command line's JSON and the window's cluster table read
// these definitions, each writing a value in its own form.
class ReportColumns
{
public:
    // A cell before a format writes it: nothing, a whole number, a number, a
    // text, a list of words, or sentences (by their place in the report).
    using Value =
        std::variant<std::monostate, qint64, double, QString, QStringList, std::vector<int>>;

    struct ClusterColumn
    {
        const char *key;   // the CSV header and the JSON key
        const char *title; // the window's header; empty: not shown there
        int decimals;      // the window shows a number rounded so; 0: as it is
        // Sentences are spread over this many CSV columns, named
        // spread_name with 1, 2, ... (their texts); 0: one column.
        int spread;
        const char *spread_name;
        Value (*of)(const ClusterData::Cluster &cluster, int label);
    };

    struct SearchColumn
    {
        const char *key;
        Value (*of)(const ClusterData::SearchPoint &point);
    };

    // cluster, size, silhouette, keywords, representatives, stability, name.
    static const std::vector<ClusterColumn> &clusters();
    // The column of that key; it must be one.
    static const ClusterColumn &cluster(const char *key);
    // k, silhouette, inertia, and a sampled search's standard_error.
    static std::vector<SearchColumn> search(bool sampled);
};
