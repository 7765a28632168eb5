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
// numbers, exact in float up to 2^24, at half the memory traffic. Topic
// vectors are held so too: unit vectors need no more digits, and ten
// million of them take 4 GB instead of 8.
using DenseRowsF = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
// Dense rows held elsewhere, in single precision: a whole matrix, or the
// first rows of one. Whatever is computed of them is computed in double.
using DenseView = Eigen::Map<const DenseRowsF>;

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

// The rows of a dense matrix as sparse rows, without their zeros (what
// Eigen's sparseView gives, built directly: a million topic vectors in a
// fraction of the time).
SparseRows sparse_rows(const DenseRows &dense);

// The rows of `data` at the places `chosen` lists, in that order.
SparseRows chosen_rows(const SparseRows &data, const std::vector<int> &chosen);

} // namespace numeric
