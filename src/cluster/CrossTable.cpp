// SPDX-License-Identifier: GPL-3.0-or-later
#include "CrossTable.h"

#include "CsvTable.h"
#include "NumberText.h"

#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Builds a sparse table of clusters against categories and writes it out as CSV records. Both ways
// of making a table first add up the cluster, category and overall totals and only then make the
// cells, because made() reads those totals for the shares and residuals. The filled cells stay
// sorted by cluster, then category: at() needs that for its binary search and for_each_cell() for
// walking them beside the full grid. A pair that is not stored is worked out on demand with a
// count of zero.
QString number(double value)
{
    return NumberText::shortest(value);
}

} // namespace

CrossTable::CrossTable(QString by, const std::vector<int> &labels, int clusters,
                       const QStringList &categories, const QStringList &order)
    : grouping(std::move(by)), k(clusters)
{
    // Labels and categories are read with one shared index below, so their lengths must agree.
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
    // A QSet yields its members in no fixed order; the sort keeps the columns the same from run to
    // run.
    rest.sort();
    // With the order Methods, Results and the categories Results, Annex present, the names become
    // Results, Annex. Categories are taken from all sentences, so one whose sentences are all set
    // aside still has a column, of zeros.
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
    clusterSize.assign(static_cast<size_t>(k), 0);
    categorySize.assign(static_cast<size_t>(m), 0);
    // One key per sentence, cluster then category, counted in order.
    std::vector<long long> keys;
    keys.reserve(labels.size());
    for (size_t i = 0; i < labels.size(); ++i) {
        const int label = labels[i];
        if (label == -1) {
            continue; // set aside: in no cluster
        }
        if (label < 0 || label >= k) {
            throw std::invalid_argument("cross table: a label is outside 0 .. k-1");
        }
        const int category = index.value(categories[static_cast<int>(i)]);
        // With 4 categories, cluster 2 and category 3 give key 11, which comes apart again as 11 /
        // 4 = 2 and 11 % 4 = 3. Sorted keys therefore run cluster by cluster, categories in order.
        // The product is taken in long long, as it can outgrow an int.
        keys.push_back(static_cast<long long>(label) * m + category);
        ++clusterSize[static_cast<size_t>(label)];
        ++categorySize[static_cast<size_t>(category)];
    }
    // Only sentences in a cluster count here, so those set aside do not weigh on the expected
    // counts.
    sentences = static_cast<double>(keys.size());
    std::sort(keys.begin(), keys.end());
    // Equal keys are neighbours after the sort, so each run of them is one cell: keys 3, 3, 7 give
    // counts of 2 and 1.
    for (size_t at = 0; at < keys.size();) {
        size_t next = at;
        while (next < keys.size() && keys[next] == keys[at]) {
            ++next;
        }
        filled.push_back(made(static_cast<int>(keys[at] / m), static_cast<int>(keys[at] % m),
                              static_cast<int>(next - at)));
        at = next;
    }
}

CrossTable CrossTable::of_counts(QString by, int k, QStringList categories,
                                 std::vector<Count> counts)
{
    CrossTable table;
    table.grouping = std::move(by);
    table.k = k;
    table.names = std::move(categories);
    const int m = static_cast<int>(table.names.size());
    // A negative k would turn into a huge size, so it is held at 0 here; the range check below
    // then rejects any count.
    table.clusterSize.assign(static_cast<size_t>(std::max(k, 0)), 0);
    table.categorySize.assign(static_cast<size_t>(m), 0);
    // The sort gives the cells the order at() and for_each_cell() need, and puts a pair given
    // twice side by side, so the check below compares only with the cell before.
    std::sort(counts.begin(), counts.end(), [](const Count &a, const Count &b) {
        return std::make_pair(a.cluster, a.category) < std::make_pair(b.cluster, b.category);
    });
    for (size_t i = 0; i < counts.size(); ++i) {
        const Count &cell = counts[i];
        if (cell.cluster < 0 || cell.cluster >= k || cell.category < 0 || cell.category >= m ||
            cell.count < 0 ||
            (i > 0 && counts[i - 1].cluster == cell.cluster &&
             counts[i - 1].category == cell.category)) {
            throw std::invalid_argument("cross table: a count outside the table or given twice");
        }
        table.clusterSize[static_cast<size_t>(cell.cluster)] += cell.count;
        table.categorySize[static_cast<size_t>(cell.category)] += cell.count;
        table.sentences += cell.count;
    }
    // A second pass, since made() needs the finished totals. Zero counts are dropped: looking such
    // a pair up gives the same cell.
    for (const Count &cell : counts) {
        if (cell.count > 0) {
            table.filled.push_back(table.made(cell.cluster, cell.category, cell.count));
        }
    }
    return table;
}

// The totals must be complete before this is called. With 100 sentences, a cluster of 20, a
// category of 30 and a count of 12, the shares are 0.6 and 0.4, the expected count is 20 * 30 /
// 100 = 6, the spread is sqrt(6 * 0.8 * 0.7), about 1.83, and the residual is 6 / 1.83, about 3.3.
CrossTable::Cell CrossTable::made(int cluster, int category, int count) const
{
    Cell cell;
    cell.cluster = cluster;
    cell.category = category;
    cell.count = count;
    const double n = sentences;
    const double row = clusterSize[static_cast<size_t>(cluster)];
    const double column = categorySize[static_cast<size_t>(category)];
    cell.share_of_cluster = row > 0 ? count / row : 0;
    cell.share_of_category = column > 0 ? count / column : 0;
    const double expected = n > 0 ? row * column / n : 0;
    const double spread = n > 0 ? std::sqrt(expected * (1 - row / n) * (1 - column / n)) : 0;
    // The spread is 0 when the cluster or category is empty or holds all the sentences; the
    // residual is then 0 instead of a division by zero.
    cell.residual = spread > 0 ? (count - expected) / spread : 0;
    return cell;
}

CrossTable::Cell CrossTable::at(int cluster, int category) const
{
    if (cluster < 0 || cluster >= k || category < 0 || category >= names.size()) {
        throw std::out_of_range("cross table: no such cell");
    }
    const auto found =
        std::lower_bound(filled.begin(), filled.end(), std::make_pair(cluster, category),
                         [](const Cell &cell, const std::pair<int, int> &place) {
                             return std::make_pair(cell.cluster, cell.category) < place;
                         });
    if (found != filled.end() && found->cluster == cluster && found->category == category) {
        return *found;
    }
    // An absent pair can still have a residual: where 6 sentences were expected, a count of 0
    // gives a negative one.
    return made(cluster, category, 0);
}

void CrossTable::for_each_cell(const std::function<void(const Cell &)> &visit) const
{
    size_t next = 0; // the next filled cell, in the same order
    for (int c = 0; c < k; ++c) {
        for (int g = 0; g < names.size(); ++g) {
            // The index moves on only at a match, which reaches all filled cells because they are
            // sorted in the order of these two loops.
            if (next < filled.size() && filled[next].cluster == c && filled[next].category == g) {
                visit(filled[next++]);
            } else {
                visit(made(c, g, 0));
            }
        }
    }
}

bool CrossTable::lists_every_cell() const
{
    // Widened before the multiplication, so that a large table cannot overflow an int. The limit
    // itself is included: 1000 clusters by 1000 categories are still listed in full.
    return static_cast<long long>(k) * names.size() <= kMaxListedCells;
}

QByteArray CrossTable::csv_header()
{
    return CsvTable::record({"by", "cluster", "category", "count", "share_of_cluster",
                             "share_of_category", "residual"});
}

void CrossTable::csv_rows(const std::function<void(const QByteArray &)> &take,
                          bool spreadsheet_safe) const
{
    constexpr int kPieceBytes = 1 << 20;
    const QString by = spreadsheet_safe ? CsvTable::spreadsheetText(grouping) : grouping;
    QByteArray rows;
    const auto add = [&](const Cell &cell) {
        const QString &name = names[cell.category];
        rows += CsvTable::record({by, QString::number(cell.cluster + 1),
                                  spreadsheet_safe ? CsvTable::spreadsheetText(name) : name,
                                  QString::number(cell.count), number(cell.share_of_cluster),
                                  number(cell.share_of_category), number(cell.residual)});
        // Checked after a record is added, so a piece ends at a whole record and may run somewhat
        // past the size. The buffer is cleared and used again after `take` returns.
        if (rows.size() >= kPieceBytes) {
            take(rows);
            rows.clear();
        }
    };
    if (lists_every_cell()) {
        for_each_cell(add);
    } else {
        for (const Cell &cell : filled) {
            add(cell);
        }
    }
    // The remainder goes out even when it is empty, so `take` is called at least once and must
    // accept an empty piece.
    take(rows);
}

QByteArray CrossTable::csv_rows(bool spreadsheet_safe) const
{
    QByteArray whole;
    csv_rows([&whole](const QByteArray &piece) { whole += piece; }, spreadsheet_safe);
    return whole;
}
