// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusteredRows.h"

#include <algorithm>
#include <cmath>

// Picks the rows that take part in a clustering and carries labels between those rows and the full
// set. taking_part() returns rising row numbers, and partLabels[i] is then the label of row
// clustered[i]; set_aside() and attached() spread such labels over all rows, the first leaving -1
// for the rest and the second finding them a cluster. set_aside_far() can afterwards take more
// rows out by their distance from the centres. The functions keep no state between calls.
std::vector<int> ClusteredRows::numbered(const std::vector<qint64> &given)
{
    std::vector<qint64> values = given;
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    std::vector<int> labels;
    labels.reserve(given.size());
    for (const qint64 value : given) {
        // A label is the value's place among the distinct sorted values: 7, 3, 7 becomes 1, 0, 1.
        labels.push_back(static_cast<int>(std::lower_bound(values.begin(), values.end(), value) -
                                          values.begin()));
    }
    return labels;
}

std::vector<int> ClusteredRows::placed(const numeric::SparseRows &terms,
                                       const numeric::Rows &vectors, int least_terms)
{
    std::vector<int> found;
    for (Eigen::Index row = 0; row < terms.outerSize(); ++row) {
        // Counts the entries stored for the row, one per different term, not how often a term
        // occurs.
        if (terms.row(row).nonZeros() < least_terms) {
            continue;
        }
        bool away = false; // from the origin
        vectors.each(row, [&away](Eigen::Index, double value) { away = away || value != 0; });
        if (away) {
            found.push_back(static_cast<int>(row));
        }
    }
    return found;
}

// Gives each row without a label that of the next labelled row in its document, else of the
// nearest one before it, else the largest cluster. Within one document, labels -1, 2, -1, 0, -1
// become 2, 2, 0, 0, 0. Each part label must lie in 0 .. k-1, as it indexes `sizes`.
std::vector<int> ClusteredRows::attached(const std::vector<int> &partLabels,
                                         const std::vector<int> &clustered, size_t count,
                                         const SentencePlaces &places, int k)
{
    std::vector<int> labels(count, -1);
    std::vector<int> sizes(static_cast<size_t>(k), 0);
    for (size_t i = 0; i < clustered.size(); ++i) {
        labels[static_cast<size_t>(clustered[i])] = partLabels[i];
        ++sizes[static_cast<size_t>(partLabels[i])];
    }
    // Of equally large clusters the lowest number wins.
    const int largest =
        static_cast<int>(std::max_element(sizes.begin(), sizes.end()) - sizes.begin());
    // Rows beyond the end of `places` get -1, like those of unknown origin, so neighbours among
    // them are searched as one document.
    const auto documentOf = [&places](size_t i) {
        return i < places.size() ? places[i].document : -1;
    };
    // The searches read this copy, so only labels that were given are passed on, not ones filled
    // in on the way.
    std::vector<int> own = labels;
    for (size_t i = 0; i < count; ++i) {
        if (own[i] >= 0) {
            continue;
        }
        int found = -1;
        for (size_t j = i + 1; j < count && documentOf(j) == documentOf(i); ++j) {
            if (own[j] >= 0) {
                found = own[j];
                break;
            }
        }
        // The decrement in the condition makes i - 1 the first row looked at and ends the loop at
        // row 0 without using a wrapped index.
        for (size_t j = i; found < 0 && j-- > 0 && documentOf(j) == documentOf(i);) {
            if (own[j] >= 0) {
                found = own[j];
            }
        }
        labels[i] = found >= 0 ? found : largest;
    }
    return labels;
}

std::vector<int> ClusteredRows::taking_part(const numeric::SparseRows &terms,
                                            const numeric::Rows &vectors, const QStringList &texts,
                                            int least_terms, bool fragments_too,
                                            std::vector<Fragment> &setAside)
{
    const auto count = static_cast<size_t>(vectors.rows());
    // In the topic space a sentence of fewer terms has no place of its own
    // (one caption such as "(TIFF)" sits on another's point, and together they
    // would make a cluster): it takes no part in the search or the k-means.
    std::vector<char> isPlaced(count, least_terms > 0 ? 0 : 1);
    if (least_terms > 0) {
        for (const int row : placed(terms, vectors, least_terms)) {
            isPlaced[static_cast<size_t>(row)] = 1;
        }
    }
    // An empty `setAside` means no reasons are kept. With `fragments_too` it stays empty, even
    // when rows are left out for having too few terms.
    setAside.clear();
    if (!fragments_too) {
        setAside.assign(count, Fragment::None);
        const int rows = static_cast<int>(count);
#pragma omp parallel for schedule(static, 4096)
        // Each pass writes only its own element, so the threads need no lock. `texts` must hold
        // one text per row of `vectors`.
        for (int i = 0; i < rows; ++i) {
            setAside[static_cast<size_t>(i)] = Fragments::of(texts.at(i));
        }
    }
    std::vector<int> clustered;
    for (size_t i = 0; i < count; ++i) {
        // A fragment keeps its own reason; FewTerms goes only to rows that have none yet.
        if (!setAside.empty() && setAside[i] == Fragment::None && !isPlaced[i]) {
            setAside[i] = Fragment::FewTerms;
        }
        if (setAside.empty() ? isPlaced[i] != 0 : setAside[i] == Fragment::None) {
            clustered.push_back(static_cast<int>(i));
        }
    }
    // When every row takes part the list would hold nothing but None, so it is emptied.
    if (clustered.size() == count) {
        setAside.clear();
    }
    return clustered;
}

// Unlike attached(), leaves rows that took no part at -1, so they belong to no cluster.
std::vector<int> ClusteredRows::set_aside(const std::vector<int> &partLabels,
                                          const std::vector<int> &clustered, size_t count)
{
    std::vector<int> labels(count, -1);
    for (size_t i = 0; i < clustered.size(); ++i) {
        labels[static_cast<size_t>(clustered[i])] = partLabels[i];
    }
    return labels;
}

// Drops the columns without entries in two passes, one numbering the columns in use and one
// copying the cells. Dot products and distances between rows stay the same, but the new column
// numbers cannot be traced back to the old ones, as the mapping is not returned.
std::optional<numeric::SparseRows> ClusteredRows::used_columns(const numeric::SparseRows &rows)
{
    std::vector<int> column(static_cast<size_t>(rows.cols()), -1);
    int used = 0;
    for (Eigen::Index row = 0; row < rows.outerSize(); ++row) {
        for (numeric::SparseRows::InnerIterator cell(rows, row); cell; ++cell) {
            int &to = column[static_cast<size_t>(cell.col())];
            if (to < 0) {
                // Columns are numbered as they are first met: if the first row uses column 7 and
                // the next column 2, they become 0 and 1.
                to = used++;
            }
        }
    }
    // Every column in use (topic vectors): nothing to drop, nothing to copy.
    if (used == rows.cols()) {
        return std::nullopt;
    }
    std::vector<Eigen::Triplet<double>> cells;
    cells.reserve(static_cast<size_t>(rows.nonZeros()));
    for (Eigen::Index row = 0; row < rows.outerSize(); ++row) {
        for (numeric::SparseRows::InnerIterator cell(rows, row); cell; ++cell) {
            cells.emplace_back(static_cast<int>(row), column[static_cast<size_t>(cell.col())],
                               cell.value());
        }
    }
    // Keeps one column even when no row has an entry, so the matrix never has zero width.
    numeric::SparseRows compact(rows.rows(), std::max(used, 1));
    compact.setFromTriplets(cells.begin(), cells.end());
    return compact;
}

// Finds the rows whose cosine to their best matching centre is below `least`, whichever cluster
// they are in. Rows of zero length have no direction and are not reported.
std::vector<int> ClusteredRows::far_from_centers(const numeric::Rows &rows,
                                                 const numeric::DenseRows &centers, double least)
{
    // The centres as directions: a cluster's spread leaves its mean short.
    numeric::DenseRows directions = centers;
    for (Eigen::Index c = 0; c < directions.rows(); ++c) {
        if (const double norm = directions.row(c).norm(); norm > 0) {
            directions.row(c) /= norm;
        }
    }
    // One char per row rather than vector<bool>, whose packed bits the threads could not write
    // side by side.
    std::vector<char> far(static_cast<size_t>(rows.rows()), 0);
#pragma omp parallel for schedule(static)
    for (Eigen::Index row = 0; row < rows.rows(); ++row) {
        Eigen::RowVectorXd dots = Eigen::RowVectorXd::Zero(directions.rows());
        double norm = 0;
        rows.each(row, [&](Eigen::Index col, double value) {
            // Adds up the dot products with all centres at once, one column of the row at a time.
            dots += value * directions.col(col).transpose();
            norm += value * value;
        });
        // The row's length is multiplied in rather than divided out. A row (3, 4) against the
        // directions (1, 0) and (0, 1) has a best dot of 4 and a length of 5: it is far for a
        // `least` of 0.9 (4 < 4.5), but not for 0.7 (4 >= 3.5).
        far[static_cast<size_t>(row)] =
            norm > 0 && dots.maxCoeff() < least * std::sqrt(norm) ? 1 : 0;
    }
    std::vector<int> found;
    for (size_t i = 0; i < far.size(); ++i) {
        if (far[i]) {
            found.push_back(static_cast<int>(i));
        }
    }
    return found;
}

// Takes far rows out of their clusters and returns the rows that remain. With no value returned,
// `labels` and `setAside` are untouched.
std::optional<std::vector<int>> ClusteredRows::set_aside_far(const numeric::Rows &taking,
                                                             const numeric::DenseRows &centers,
                                                             const std::vector<int> &clustered,
                                                             double least, std::vector<int> &labels,
                                                             std::vector<Fragment> &setAside)
{
    if (least <= 0 || centers.rows() < 2) {
        return std::nullopt;
    }
    const std::vector<int> far = far_from_centers(taking, centers, least);
    // If every row were far, nothing would be left to cluster, so then none is taken out.
    if (far.empty() || static_cast<Eigen::Index>(far.size()) == taking.rows()) {
        return std::nullopt;
    }
    const size_t n = labels.size();
    if (setAside.empty()) {
        setAside.assign(n, Fragment::None);
    }
    // When `taking` has a row for every label, its row numbers are used directly and `clustered`
    // is not read. Otherwise they are places in `clustered`: with rows 0, 2, 5 taking part and
    // place 1 far, row 2 gets -1 and 0, 5 are kept.
    const bool all = static_cast<Eigen::Index>(n) == taking.rows();
    std::vector<char> gone(n, 0);
    for (const int part : far) {
        const auto row = static_cast<size_t>(all ? part : clustered[static_cast<size_t>(part)]);
        labels[row] = -1;
        setAside[row] = Fragment::NoTopic;
        gone[row] = 1;
    }
    std::vector<int> kept;
    for (size_t at = 0; at < (all ? n : clustered.size()); ++at) {
        const int row = all ? static_cast<int>(at) : clustered[at];
        if (!gone[static_cast<size_t>(row)]) {
            kept.push_back(row);
        }
    }
    return kept;
}
