// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Matrix.h"

#include <optional>
#include <vector>

namespace numeric {

// The rows a clustering works on, in the form their maker holds them: word
// rows sparse; rows that fill their few columns (the vectors of a topic
// space) dense in single precision, which multiply many times faster and
// take a sixth of the memory. Dense rows come with a sparse matrix of their shape that holds no
// values (or, from older callers and tests, the same values): whoever reads
// values asks dense() first. A view: the matrices outlive it.
class Rows
{
public:
    // Sparse rows alone; implicit, as most rows come.
    Rows(const SparseRows &sparse) : cells(&sparse) {}
    // Dense rows: `sparse` gives their shape (its values, if any, are
    // `dense`'s and never read).
    Rows(const SparseRows &sparse, const DenseRowsF &dense)
        : Rows(sparse, DenseView(dense.data(), dense.rows(), dense.cols()))
    {}
    // Dense rows that lie elsewhere (the first rows of a larger matrix, say),
    // as many as `sparse`, their shape, has.
    Rows(const SparseRows &sparse, const DenseView &dense)
        : cells(&sparse), values(dense.data()), columns(dense.cols())
    {}

    // Word rows; for dense rows only their shape.
    const SparseRows &sparse() const { return *cells; }
    // None when the rows come sparse alone.
    std::optional<DenseView> dense() const
    {
        return values ? std::optional<DenseView>(DenseView(values, rows(), columns)) : std::nullopt;
    }
    Eigen::Index rows() const { return cells->rows(); }
    Eigen::Index cols() const { return cells->cols(); }

    // f(column, value) for each value of `row`: every column of a dense row,
    // the stored cells of a sparse one, in column order; as doubles.
    template <class F>
    void each(Eigen::Index row, F &&f) const
    {
        if (values) {
            const float *at = values + row * columns;
            for (Eigen::Index c = 0; c < columns; ++c) {
                f(c, static_cast<double>(at[c]));
            }
            return;
        }
        for (SparseRows::InnerIterator cell(*cells, row); cell; ++cell) {
            f(cell.col(), cell.value());
        }
    }
    // |row|^2 of every row, each summed in column order (as the sparse
    // product sums a sparse row's cells).
    Vector squared_norms() const
    {
        if (!values) {
            return squared_row_norms(*cells);
        }
        Vector norms(rows());
        for (Eigen::Index i = 0; i < rows(); ++i) {
            double sum = 0;
            each(i, [&sum](Eigen::Index, double v) { sum += v * v; });
            norms[i] = sum;
        }
        return norms;
    }
    // The row as a dense vector.
    Eigen::RowVectorXd row(Eigen::Index i) const
    {
        return values
                   ? Eigen::RowVectorXd(DenseView(values + i * columns, 1, columns).cast<double>())
                   : Eigen::RowVectorXd(cells->row(i));
    }

private:
    const SparseRows *cells;
    const float *values = nullptr; // dense rows, one after another
    Eigen::Index columns = 0;
};

// Rows held in the forms Rows views: what a weighting makes, or a choice of
// another's rows.
struct HeldRows
{
    SparseRows sparse;
    std::optional<DenseRowsF> dense;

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
    // Rows that fill their columns, held dense alone (the sparse form holds
    // their shape).
    static HeldRows of_dense(DenseRowsF rows);
    // The rows of `data` at the places `chosen` lists, in that order, in the
    // forms `data` has.
    static HeldRows chosen(const Rows &data, const std::vector<int> &chosen);

    Rows view() const { return dense ? Rows(sparse, *dense) : Rows(sparse); }
};

} // namespace numeric
