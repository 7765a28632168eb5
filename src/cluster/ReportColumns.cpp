// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportColumns.h"

#include <cstring>
#include <stdexcept>

namespace {

// Describes the columns of the report's cluster and search tables as data: each entry pairs a key
// with a function that turns one cluster or one search point into a Value. A score that a cluster
// lacks becomes the empty alternative through optional(), so a writer can tell it from 0. The
// cluster columns are one shared list, looked up by key, while the search columns are put together
// on each call because they depend on whether the search was sampled.
ReportColumns::Value optional(const std::optional<double> &value)
{
    return value ? ReportColumns::Value(*value) : ReportColumns::Value();
}

} // namespace

const std::vector<ReportColumns::ClusterColumn> &ReportColumns::clusters()
{
    using Cluster = ClusterData::Cluster;
    // Built on the first call and kept until the program ends, so the references handed out by
    // clusters() and cluster() stay valid. The lambdas capture nothing, which lets them convert to
    // the plain function pointer `of`. Labels count from 0 and the column from 1: label 2 is
    // written as 3.
    static const std::vector<ClusterColumn> columns{
        {"cluster", "Cluster", 0, 0, nullptr,
         [](const Cluster &, int label) { return Value(qint64(label) + 1); }},
        {"size", "Size", 0, 0, nullptr,
         [](const Cluster &cluster, int) { return Value(qint64(cluster.size)); }},
        {"silhouette", "Silhouette", 3, 0, nullptr,
         [](const Cluster &cluster, int) { return optional(cluster.silhouette); }},
        {"keywords", "Keywords", 0, 0, nullptr,
         [](const Cluster &cluster, int) { return Value(cluster.keywords); }},
        {"representatives", "", 0, 3, "representative_",
         [](const Cluster &cluster, int) { return Value(cluster.representatives); }},
        {"stability", "Stability", 2, 0, nullptr,
         [](const Cluster &cluster, int) { return optional(cluster.stability); }},
        // Last, so that a script reading the columns by place reads the
        // others where they always were.
        {"name", "Name", 0, 0, nullptr,
         [](const Cluster &cluster, int) { return Value(cluster.name); }},
    };
    return columns;
}

const ReportColumns::ClusterColumn &ReportColumns::cluster(const char *key)
{
    for (const ClusterColumn &column : clusters()) {
        // Compares the characters: equal literals need not share one address.
        if (std::strcmp(column.key, key) == 0) {
            return column;
        }
    }
    throw std::logic_error("no such column of the cluster table");
}

std::vector<ReportColumns::SearchColumn> ReportColumns::search(bool sampled)
{
    using Point = ClusterData::SearchPoint;
    std::vector<SearchColumn> columns{
        {"k", [](const Point &point) { return Value(qint64(point.k)); }},
        {"silhouette", [](const Point &point) { return Value(point.silhouette); }},
        {"inertia", [](const Point &point) { return Value(point.inertia); }},
    };
    // A sampled search gives each score's standard error.
    if (sampled) {
        columns.push_back(
            {"standard_error", [](const Point &point) { return Value(point.error); }});
    }
    return columns;
}
