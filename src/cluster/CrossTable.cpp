// SPDX-License-Identifier: GPL-3.0-or-later
#include "CrossTable.h"

#include "CsvTable.h"

#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

QString number(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

CrossTable::CrossTable(QString by, const std::vector<int> &labels, int clusters,
                       const QStringList &categories, const QStringList &order)
    : grouping(std::move(by)), k(clusters)
{
    if (static_cast<int>(labels.size()) != categories.size()) {
        throw std::invalid_argument("cross table: one category per sentence is needed");
    }
    // The categories present: those of `order` first, in its order, then
    // the others by name.
    // A set: a million sentences of tens of thousands of articles.
    const QSet<QString> present(categories.begin(), categories.end());
    QStringList rest;
    for (const QString &category : present) {
        if (!order.contains(category)) {
            rest << category;
        }
    }
    rest.sort();
    for (const QString &category : order) {
        if (present.contains(category)) {
            names << category;
        }
    }
    names << rest;
    QHash<QString, int> index;
    for (int c = 0; c < names.size(); ++c) {
        index.insert(names[c], c);
    }
    const int m = static_cast<int>(names.size());
    std::vector<int> counts(static_cast<size_t>(k) * static_cast<size_t>(m));
    std::vector<double> clusterSize(static_cast<size_t>(k));
    std::vector<double> categorySize(static_cast<size_t>(m));
    for (size_t i = 0; i < labels.size(); ++i) {
        const int label = labels[i];
        if (label == -1) {
            continue; // set aside: in no cluster
        }
        if (label < 0 || label >= k) {
            throw std::invalid_argument("cross table: a label is outside 0 .. k-1");
        }
        const int category = index.value(categories[static_cast<int>(i)]);
        ++counts[static_cast<size_t>(label) * static_cast<size_t>(m) +
                 static_cast<size_t>(category)];
        ++clusterSize[static_cast<size_t>(label)];
        ++categorySize[static_cast<size_t>(category)];
    }
    const double n = static_cast<double>(
        std::count_if(labels.begin(), labels.end(), [](int l) { return l >= 0; }));
    for (int c = 0; c < k; ++c) {
        for (int g = 0; g < m; ++g) {
            Cell cell;
            cell.cluster = c;
            cell.category = g;
            cell.count =
                counts[static_cast<size_t>(c) * static_cast<size_t>(m) + static_cast<size_t>(g)];
            const double row = clusterSize[static_cast<size_t>(c)];
            const double column = categorySize[static_cast<size_t>(g)];
            cell.share_of_cluster = row > 0 ? cell.count / row : 0;
            cell.share_of_category = column > 0 ? cell.count / column : 0;
            const double expected = n > 0 ? row * column / n : 0;
            const double spread =
                n > 0 ? std::sqrt(expected * (1 - row / n) * (1 - column / n)) : 0;
            cell.residual = spread > 0 ? (cell.count - expected) / spread : 0;
            table.push_back(cell);
        }
    }
}

const CrossTable::Cell &CrossTable::at(int cluster, int category) const
{
    return table.at(static_cast<size_t>(cluster) * static_cast<size_t>(names.size()) +
                    static_cast<size_t>(category));
}

QByteArray CrossTable::csv_header()
{
    return CsvTable::record({"by", "cluster", "category", "count", "share_of_cluster",
                             "share_of_category", "residual"});
}

QByteArray CrossTable::csv_rows(bool spreadsheet_safe) const
{
    QByteArray rows;
    for (const Cell &cell : table) {
        const QString &name = names[cell.category];
        rows += CsvTable::record({spreadsheet_safe ? CsvTable::spreadsheetText(grouping) : grouping,
                                  QString::number(cell.cluster + 1),
                                  spreadsheet_safe ? CsvTable::spreadsheetText(name) : name,
                                  QString::number(cell.count), number(cell.share_of_cluster),
                                  number(cell.share_of_category), number(cell.residual)});
    }
    return rows;
}
