// SPDX-License-Identifier: GPL-3.0-or-later
#include "SquaredDistances.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace numeric {

// Squares distances into a full table of 16-bit or float entries, chosen by whether every value
// fits. The constructor starts from finished distances and tests them all before it sizes a table.
// between_rows() starts from vectors: fill() derives each square from two squared norms and a dot
// product, first into 16 bits, then again into floats if a value was too large. isNarrow records
// the outcome and tells readers which table to use.
SquaredDistances::SquaredDistances(const DenseRows &table, bool wholeNumbers)
{
    const Eigen::Index n = table.rows();
    const auto square = [&table, wholeNumbers](Eigen::Index i, Eigen::Index j) {
        const double d = table(i, j);
        return wholeNumbers ? std::nearbyint(d * d) : d * d;
    };
    // A row's sum over a cluster must fit in 32 bits as well.
    isNarrow = wholeNumbers && n <= kMaxNarrowRows;
    for (Eigen::Index i = 0; isNarrow && i < n; ++i) {
        for (Eigen::Index j = 0; j < n; ++j) {
            // A distance of 255 still fits, as 65,025; 256 gives 65,536, one too many.
            isNarrow = isNarrow && square(i, j) <= std::numeric_limits<std::uint16_t>::max();
        }
    }
    if (isNarrow) {
        narrow.resize(n, n);
    } else {
        wide.resize(n, n);
    }
#pragma omp parallel for schedule(static)
    for (Eigen::Index i = 0; i < n; ++i) {
        for (Eigen::Index j = 0; j < n; ++j) {
            if (isNarrow) {
                narrow(i, j) = static_cast<std::uint16_t>(square(i, j));
            } else {
                wide(i, j) = static_cast<float>(square(i, j));
            }
        }
    }
}

template <class Table>
bool SquaredDistances::fill(Table &table, const Rows &rows, bool wholeNumbers,
                            const StopCheck &stop)
{
    using Entry = typename Table::Scalar;
    const SparseRows &counts = rows.sparse();
    const Eigen::Index n = counts.rows();
    table.resize(n, n);
    const Vector norms = rows.squared_norms();
    // A sparse product of full rows spends its time on bookkeeping.
    // The few rows a table is made of, in double.
    const std::optional<DenseView> held = rows.dense();
    const std::optional<DenseRows> dense =
        held ? std::optional<DenseRows>(held->cast<double>()) : std::nullopt;
    const bool full = dense.has_value();
    const Eigen::SparseMatrix<double, Eigen::ColMajor, int> columns =
        full ? Eigen::SparseMatrix<double, Eigen::ColMajor, int>() : counts.transpose();
    constexpr Eigen::Index block = 64;
    const auto largest = static_cast<double>(std::numeric_limits<Entry>::max());
    std::atomic<bool> fits{true};
    std::atomic<bool> stopped{false};
#pragma omp parallel for schedule(dynamic, 1)
    for (Eigen::Index first = 0; first < n; first += block) {
        // An OpenMP loop can be left neither by break nor by an exception, so the remaining blocks
        // are skipped here and Stopped is thrown after the loop.
        if (stopped || (stop && stop())) {
            stopped = true;
            continue;
        }
        // The last block may be short: 150 rows give blocks of 64, 64 and 22.
        const Eigen::Index count = std::min(block, n - first);
        const DenseRows dots = full
                                   ? DenseRows(dense->middleRows(first, count) * dense->transpose())
                                   : DenseRows(counts.middleRows(first, count) * columns);
        for (Eigen::Index i = 0; i < count && fits; ++i) {
            const Eigen::Index row = first + i;
            for (Eigen::Index j = 0; j < n; ++j) {
                const double exact = squared_distance(norms[row], norms[j], dots(i, j));
                // Rounding in the norms and dot product can leave a tiny negative value, which an
                // unsigned entry cannot hold, hence the floor at 0. A row's distance to itself is
                // set to exactly 0.
                const double square =
                    j == row ? 0.0 : std::max(0.0, wholeNumbers ? std::nearbyint(exact) : exact);
                // Checked before the cast, which would not keep a larger value. The table is then
                // left partly filled, and the caller must discard it.
                if (square > largest) {
                    fits = false;
                    break;
                }
                table(row, j) = static_cast<Entry>(square);
            }
        }
    }
    if (stopped) {
        throw Stopped();
    }
    return fits;
}

SquaredDistances SquaredDistances::between_rows(const Rows &rows, bool wholeNumbers,
                                                const StopCheck &stop)
{
    SquaredDistances squares;
    // The row limit is tested before fill(), so a table with too many rows is never tried in 16
    // bits.
    squares.isNarrow =
        wholeNumbers && rows.rows() <= kMaxNarrowRows && fill(squares.narrow, rows, true, stop);
    if (!squares.isNarrow) {
        // Frees the abandoned 16-bit table before the wide one is allocated.
        squares.narrow.resize(0, 0);
        fill(squares.wide, rows, wholeNumbers, stop);
    }
    return squares;
}

} // namespace numeric
