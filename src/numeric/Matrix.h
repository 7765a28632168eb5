// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <Eigen/Dense>
#include <Eigen/Sparse>

#include <optional>
#include <vector>

namespace numeric {

// One row per sentence, one column per vocabulary word. Count matrices are
// sparse and row-major: a sentence holds a few dozen of thousands of words.
using SparseRows = Eigen::SparseMatrix<double, Eigen::RowMajor, int>;
// Dense row-major matrices: cluster centres, projections, distances.
using DenseRows = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
using Vector = Eigen::VectorXd;
// Single-precision tables: squared distances of count vectors are whole
// numbers, exact in float up to 2^24, at half the memory traffic.
using DenseRowsF = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

// |a - b|^2 from |a|^2, |b|^2 and a.b: the one way rows and centres are
// compared. Rounding can leave a tiny negative value for equal vectors;
// callers that need a distance clamp at 0 (k-means assignment compares first).
inline double squared_distance(double squaredNormA, double squaredNormB, double dot)
{
    return squaredNormA + squaredNormB - 2 * dot;
}

// |row|^2 of every row.
inline Vector squared_row_norms(const SparseRows &data)
{
    return data.cwiseProduct(data) * Vector::Ones(data.cols());
}

// Rows that hold a value in most of a few hundred columns (the vectors of a
// topic space) multiply many times faster as a dense matrix: such a copy of
// them, or none for word rows.
inline std::optional<DenseRows> dense_copy(const SparseRows &data)
{
    constexpr Eigen::Index kMostColumns = 1024;
    if (data.cols() == 0 || data.cols() > kMostColumns ||
        data.nonZeros() * 2 < data.rows() * data.cols()) {
        return std::nullopt;
    }
    return DenseRows(data);
}

// The rows of `data` at the places `chosen` lists, in that order.
inline SparseRows chosen_rows(const SparseRows &data, const std::vector<int> &chosen)
{
    SparseRows picked(static_cast<Eigen::Index>(chosen.size()), data.cols());
    std::vector<int> sizes;
    sizes.reserve(chosen.size());
    for (const int row : chosen) {
        sizes.push_back(static_cast<int>(data.row(row).nonZeros()));
    }
    picked.reserve(sizes);
    for (size_t i = 0; i < chosen.size(); ++i) {
        for (SparseRows::InnerIterator cell(data, chosen[i]); cell; ++cell) {
            picked.insert(static_cast<Eigen::Index>(i), cell.col()) = cell.value();
        }
    }
    picked.makeCompressed();
    return picked;
}

} // namespace numeric
