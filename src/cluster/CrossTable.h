// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// Clusters against the categories of one grouping of the sentences (their
// section, their article, a collected field of their article): how many of
// each cluster's sentences fall in each category, as a share of the cluster
// and of the category, and the adjusted standardised residual of each cell
// (Haberman's: the count's distance from what independence predicts, in
// standard errors), so that over-represented cells stand out: above about 2
// a cluster holds more of the category than chance would give it.
//
// Only the cells that hold sentences are kept (a thousand clusters by twenty
// thousand articles have twenty million cells, nearly all empty); any other
// cell is worked out when asked for.
class CrossTable
{
public:
    struct Cell
    {
        int cluster = 0; // 0 .. k-1
        int category = 0;
        int count = 0;
        double share_of_cluster = 0;
        double share_of_category = 0;
        double residual = 0;
    };

    // `labels` 0 .. k-1 and `categories` one per sentence; categories in
    // the order of `order` (those not in it after, by name).
    CrossTable(QString by, const std::vector<int> &labels, int k, const QStringList &categories,
               const QStringList &order = {});

    // The table of counts already made (a report's crosstab.csv read back):
    // `counts` holds (cluster 0 .. k-1, category, count) triples, each pair
    // once; throws std::invalid_argument for a cluster or category outside
    // the table, a pair given twice or a negative count.
    struct Count
    {
        int cluster;
        int category;
        int count;
    };
    static CrossTable of_counts(QString by, int k, QStringList categories,
                                std::vector<Count> counts);

    const QString &by() const { return grouping; }
    const QStringList &categories() const { return names; }
    int clusters() const { return k; }
    // The cells that hold sentences, cluster by cluster, categories in order.
    const std::vector<Cell> &filled_cells() const { return filled; }
    // Any pair of cluster and category.
    Cell at(int cluster, int category) const;
    // Every pair of cluster and category, cluster by cluster.
    void for_each_cell(const std::function<void(const Cell &)> &visit) const;
    // Whether crosstab.csv lists every pair (up to kMaxListedCells of them)
    // or only the filled cells.
    bool lists_every_cell() const;
    static constexpr long long kMaxListedCells = 1000000;

    // The rows of crosstab.csv for this grouping (no header), handed to
    // `take` a piece at a time: by, cluster (1..k), category, count,
    // share_of_cluster, share_of_category, residual; categories that begin
    // like a formula get a leading apostrophe when `spreadsheet_safe`.
    void csv_rows(const std::function<void(const QByteArray &)> &take,
                  bool spreadsheet_safe = false) const;
    // The same, whole.
    QByteArray csv_rows(bool spreadsheet_safe = false) const;
    static QByteArray csv_header();

private:
    CrossTable() = default;
    Cell made(int cluster, int category, int count) const;

    QString grouping;
    QStringList names;
    int k = 0;
    double sentences = 0;
    std::vector<double> clusterSize;
    std::vector<double> categorySize;
    std::vector<Cell> filled;
};
