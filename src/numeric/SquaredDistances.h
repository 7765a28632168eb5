// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Matrix.h"
#include "Rows.h"
#include "Stop.h"

#include <cstdint>

namespace numeric {

// The squared Euclidean distances between every two rows of a matrix
// (rows x rows, symmetric), kept in the narrowest exact form. Count vectors
// have whole squared distances, small ones as a rule: they are then held as
// 16-bit numbers, at half the memory traffic of single precision.
class SquaredDistances
{
public:
    using Narrow = Eigen::Matrix<std::uint16_t, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
    // The most rows a narrow table holds: their whole 16-bit distances, summed
    // over all of them, stay exact in 32 bits.
    static constexpr Eigen::Index kMaxNarrowRows = 32768;

    // From the Euclidean distances themselves. With `wholeNumbers` the
    // squares are rounded to the nearest whole number, which undoes a square
    // root's last bit (right for count vectors).
    SquaredDistances(const DenseRows &table, bool wholeNumbers);

    // Between the rows of a matrix, built a block of rows at a time: no table
    // wider than the result is ever held. With `wholeNumbers` (a count
    // matrix) each square is rounded to its whole number; otherwise (weighted
    // rows) it is kept in single precision. Rows that come dense as well (a
    // topic space) are multiplied in that form. Throws Stopped when `stop`,
    // asked before each block, says so.
    static SquaredDistances between_rows(const Rows &rows, bool wholeNumbers = true,
                                         const StopCheck &stop = {});

    Eigen::Index size() const { return isNarrow ? narrow.rows() : wide.rows(); }
    bool is_narrow() const { return isNarrow; }
    const Narrow &narrow_table() const { return narrow; }
    const DenseRowsF &wide_table() const { return wide; }

private:
    SquaredDistances() = default;
    // Fills the table of type Table from blocks of rows; false when a value
    // does not fit.
    template <class Table>
    static bool fill(Table &table, const Rows &rows, bool wholeNumbers, const StopCheck &stop);

    bool isNarrow = false;
    Narrow narrow;
    DenseRowsF wide;
};

} // namespace numeric
