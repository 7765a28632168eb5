// SPDX-License-Identifier: GPL-3.0-or-later
#include "TakenRows.h"

#include <algorithm>
#include <stdexcept>

namespace numeric {

TakenRows::TakenRows(HeldRows &rows, const std::vector<int> &taken) : held(rows), chosen(taken)
{
    if (!std::is_sorted(chosen.begin(), chosen.end()) ||
        std::adjacent_find(chosen.begin(), chosen.end()) != chosen.end() ||
        (!chosen.empty() && (chosen.front() < 0 || chosen.back() >= held.sparse.rows()))) {
        throw std::invalid_argument("taken rows: rising row numbers of the rows are needed");
    }
    if (!held.dense) {
        copy = HeldRows::chosen(held.view(), chosen);
        return;
    }
    DenseRowsF &dense = *held.dense;
    const auto n = static_cast<int>(dense.rows());
    otherRows.reserve(static_cast<size_t>(n) - chosen.size());
    for (int row = 0, next = 0; row < n; ++row) {
        if (next < static_cast<int>(chosen.size()) && chosen[static_cast<size_t>(next)] == row) {
            ++next;
        } else {
            otherRows.push_back(row);
        }
    }
    others.resize(static_cast<Eigen::Index>(otherRows.size()), dense.cols());
    for (size_t i = 0; i < otherRows.size(); ++i) {
        others.row(static_cast<Eigen::Index>(i)) = dense.row(otherRows[i]);
    }
    // Forward: each chosen row moves to a place at or before its own, which
    // holds no row still to move.
    for (size_t i = 0; i < chosen.size(); ++i) {
        if (chosen[i] != static_cast<int>(i)) {
            dense.row(static_cast<Eigen::Index>(i)) = dense.row(chosen[i]);
        }
    }
    shape.resize(static_cast<Eigen::Index>(chosen.size()), dense.cols());
}

TakenRows::~TakenRows()
{
    if (!held.dense) {
        return;
    }
    DenseRowsF &dense = *held.dense;
    // Backward: each chosen row goes back to a place at or after the one it
    // holds, whose row has gone back already.
    for (size_t i = chosen.size(); i-- > 0;) {
        if (chosen[i] != static_cast<int>(i)) {
            dense.row(chosen[i]) = dense.row(static_cast<Eigen::Index>(i));
        }
    }
    for (size_t i = 0; i < otherRows.size(); ++i) {
        dense.row(otherRows[i]) = others.row(static_cast<Eigen::Index>(i));
    }
}

Rows TakenRows::view() const
{
    if (copy) {
        return copy->view();
    }
    return Rows(shape, DenseView(held.dense->data(), static_cast<Eigen::Index>(chosen.size()),
                                 held.dense->cols()));
}

} // namespace numeric
