// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Matrix.h"

#include <optional>
#include <vector>

namespace numeric {

// The rows a clustering works on, in the forms their maker holds them: always
// sparse, and for rows that fill their few columns (the vectors of a topic
// space) dense as well, which multiply many times faster. Word rows come
// sparse alone. A view: the matrices outlive it.
class Rows
{
public:
    // Sparse rows alone; implicit, as most rows come.
    Rows(const SparseRows &sparse) : cells(&sparse) {}
    // The same rows in both forms: `dense` must hold `sparse`'s values.
    Rows(const SparseRows &sparse, const DenseRows &dense) : cells(&sparse), full(&dense) {}

    const SparseRows &sparse() const { return *cells; }
    // Null when the rows come sparse alone.
    const DenseRows *dense() const { return full; }
    Eigen::Index rows() const { return cells->rows(); }
    Eigen::Index cols() const { return cells->cols(); }

private:
    const SparseRows *cells;
    const DenseRows *full = nullptr;
};

// Rows held in the forms Rows views: what a weighting makes, or a choice of
// another's rows.
struct HeldRows
{
    SparseRows sparse;
    std::optional<DenseRows> dense;

    HeldRows() = default;
    HeldRows(const HeldRows &) = default;
    HeldRows &operator=(const HeldRows &) = default;
    // Eigen's sparse matrices copy when moved: these swap instead.
    HeldRows(HeldRows &&other) noexcept : dense(std::move(other.dense))
    {
        sparse.swap(other.sparse);
    }
    HeldRows &operator=(HeldRows &&other) noexcept
    {
        sparse.swap(other.sparse);
        dense = std::move(other.dense);
        return *this;
    }

    // Word rows.
    static HeldRows of_sparse(SparseRows rows);
    // Rows that fill their columns: the sparse form is made from them.
    static HeldRows of_dense(DenseRows rows);
    // The rows of `data` at the places `chosen` lists, in that order, in the
    // forms `data` has.
    static HeldRows chosen(const Rows &data, const std::vector<int> &chosen);

    Rows view() const { return dense ? Rows(sparse, *dense) : Rows(sparse); }
};

} // namespace numeric
