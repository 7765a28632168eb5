// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Matrix.h"
#include "RowDots.h"
#include "SquaredDistances.h"

#include <algorithm>
#include <cstdint>
#include <omp.h>
#include <vector>

namespace numeric::detail {

// Squared distances between rows, computed or read from a given table.
class RowDistances
{
public:
    // `denseRows`, when given, is `x` as a dense matrix (dense_copy).
    RowDistances(const SparseRows &x, const Vector &norms, const SquaredDistances *squaredTable,
                 const DenseView *denseRows = nullptr)
        : data(x), rowNorms(norms), squares(squaredTable), dense(denseRows)
    {}

    // The squared distance of every row to row `r`; `scratch` holds them when
    // they must be computed.
    const double *to_row(Eigen::Index r, std::vector<double> &scratch) const
    {
        if (squares && squares->is_narrow()) {
            const std::uint16_t *row = squares->narrow_table().row(r).data();
            scratch.assign(row, row + squares->size());
            return scratch.data();
        }
        if (squares) {
            const float *row = squares->wide_table().row(r).data();
            scratch.assign(row, row + squares->size());
            return scratch.data();
        }
        Eigen::MatrixXd column;
        to_rows({r}, column);
        scratch.assign(column.data(), column.data() + column.size());
        return scratch.data();
    }

    // The squared distances of every row to each of `rows`, one column each.
    void to_rows(const std::vector<Eigen::Index> &rows, Eigen::MatrixXd &block) const
    {
        const Eigen::Index n = data.rows();
        const Eigen::Index count = static_cast<Eigen::Index>(rows.size());
        DenseRows picked(count, data.cols());
        for (Eigen::Index t = 0; t < count; ++t) {
            picked.row(t) = dense
                                ? DenseRows(dense->row(rows[static_cast<size_t>(t)]).cast<double>())
                                : DenseRows(data.row(rows[static_cast<size_t>(t)]));
        }
        if (dense) {
            // Row by row, each row read once for all of them: a product of
            // the whole matrix first copies every row into the product's own
            // layout, which for a few columns costs more than the product.
            block.resize(n, count);
            // A row's dots, one place for each thread.
            std::vector<double> dots(static_cast<size_t>(count * omp_get_max_threads()));
#pragma omp parallel for schedule(static)
            for (Eigen::Index i = 0; i < n; ++i) {
                double *own = dots.data() + count * omp_get_thread_num();
                row_dots(dense->row(i).data(), picked.data(), count, picked.cols(), own);
                for (Eigen::Index t = 0; t < count; ++t) {
                    block(i, t) = own[t];
                }
            }
        } else {
            block = data * DenseRows(picked.transpose());
        }
        for (Eigen::Index t = 0; t < count; ++t) {
            const double own = rowNorms[rows[static_cast<size_t>(t)]];
            double *column = block.col(t).data();
            for (Eigen::Index i = 0; i < n; ++i) {
                column[i] = std::max(0.0, squared_distance(rowNorms[i], own, column[i]));
            }
        }
    }

    bool has_table() const
    {
        return squares != nullptr;
    }

    // Sets out[i] to the smaller of row[i] and closest[i], and returns the
    // sum of out.
    template <class Value>
    static double fold(const Value *row, const std::vector<double> &closest,
                       std::vector<double> &out)
    {
        // Eight running sums break the chain of dependent additions.
        constexpr size_t lanes = 8;
        double sums[lanes] = {};
        const size_t n = out.size();
        size_t i = 0;
        for (; i + lanes <= n; i += lanes) {
            for (size_t lane = 0; lane < lanes; ++lane) {
                const double d = std::min(static_cast<double>(row[i + lane]), closest[i + lane]);
                out[i + lane] = d;
                sums[lane] += d;
            }
        }
        for (; i < n; ++i) {
            const double d = std::min(static_cast<double>(row[i]), closest[i]);
            out[i] = d;
            sums[0] += d;
        }
        double sum = 0;
        for (const double part : sums) {
            sum += part;
        }
        return sum;
    }

    // Sets out[i] to the smaller of row r's distance to row i and closest[i],
    // and returns the sum of out. Reads a table's row in place.
    double nearer(Eigen::Index r, const std::vector<double> &closest, std::vector<double> &out,
                  std::vector<double> &scratch) const
    {
        if (squares && squares->is_narrow()) {
            return fold(squares->narrow_table().row(r).data(), closest, out);
        }
        if (squares) {
            return fold(squares->wide_table().row(r).data(), closest, out);
        }
        return fold(to_row(r, scratch), closest, out);
    }

    // The table of whole 16-bit squared distances, when there is one.
    const SquaredDistances::Narrow *narrow_table() const
    {
        return squares && squares->is_narrow() ? &squares->narrow_table() : nullptr;
    }

private:
    const SparseRows &data;
    const Vector &rowNorms;
    const SquaredDistances *squares;
    const DenseView *dense;
};

} // namespace numeric::detail
