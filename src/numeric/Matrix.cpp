// SPDX-License-Identifier: GPL-3.0-or-later
#include "Matrix.h"

#include <algorithm>

namespace numeric {

namespace {

// A compressed matrix of `rows` rows whose row i holds sizes[i] cells, to be
// filled in place: its row starts are set, its cells are not.
SparseRows withRowSizes(Eigen::Index rows, Eigen::Index cols, const std::vector<int> &sizes)
{
    SparseRows matrix(rows, cols);
    // Running sum of the sizes: sizes 2, 0, 3 give the starts 0, 2, 2, 5. An empty row shares its
    // start with the next one, and the extra last entry is the total.
    Eigen::Index total = 0;
    int *starts = matrix.outerIndexPtr();
    for (Eigen::Index row = 0; row < rows; ++row) {
        starts[row] = static_cast<int>(total);
        total += sizes[static_cast<size_t>(row)];
    }
    starts[rows] = static_cast<int>(total);
    // Makes room for the columns and values without setting them, so the caller must write exactly
    // sizes[i] cells in each row i.
    matrix.resizeNonZeros(total);
    return matrix;
}

} // namespace

// Works in two passes, counting the cells of each row and then writing them. Knowing every row's
// start beforehand is what lets the threads fill the rows independently.
SparseRows sparse_rows(const DenseRows &dense)
{
    const Eigen::Index rows = dense.rows();
    const Eigen::Index cols = dense.cols();
    std::vector<int> sizes(static_cast<size_t>(rows));
#pragma omp parallel for schedule(static)
    for (Eigen::Index row = 0; row < rows; ++row) {
        const double *values = dense.row(row).data();
        sizes[static_cast<size_t>(row)] =
            static_cast<int>(std::count_if(values, values + cols, [](double v) { return v != 0; }));
    }
    SparseRows sparse = withRowSizes(rows, cols, sizes);
    const int *starts = sparse.outerIndexPtr();
    int *columns = sparse.innerIndexPtr();
    double *cells = sparse.valuePtr();
#pragma omp parallel for schedule(static)
    for (Eigen::Index row = 0; row < rows; ++row) {
        const double *values = dense.row(row).data();
        // Each row writes only from its own start up to the next row's, so the threads need no
        // lock. The test for zero must stay the same as in the count above, or a row would spill
        // into its neighbour or leave cells unset.
        int at = starts[row];
        // Going through the columns in rising order keeps each row's cells sorted, as Eigen
        // expects of a compressed matrix.
        for (Eigen::Index col = 0; col < cols; ++col) {
            if (values[col] != 0) {
                columns[at] = static_cast<int>(col);
                cells[at] = values[col];
                ++at;
            }
        }
    }
    return sparse;
}

// `chosen` may be in any order and may repeat a row, which is then copied each time; every entry
// must be a valid row of `data`. An empty list gives a matrix of no rows with the same columns.
SparseRows chosen_rows(const SparseRows &data, const std::vector<int> &chosen)
{
    const Eigen::Index rows = static_cast<Eigen::Index>(chosen.size());
    std::vector<int> sizes(chosen.size());
    for (size_t i = 0; i < chosen.size(); ++i) {
        // Counts the stored cells, including a zero stored explicitly; the iterator below visits
        // the same cells, so the sizes fit.
        sizes[i] = static_cast<int>(data.row(chosen[i]).nonZeros());
    }
    SparseRows picked = withRowSizes(rows, data.cols(), sizes);
    const int *starts = picked.outerIndexPtr();
    int *columns = picked.innerIndexPtr();
    double *cells = picked.valuePtr();
#pragma omp parallel for schedule(static)
    for (Eigen::Index i = 0; i < rows; ++i) {
        int at = starts[i];
        for (SparseRows::InnerIterator cell(data, chosen[static_cast<size_t>(i)]); cell; ++cell) {
            columns[at] = static_cast<int>(cell.col());
            cells[at] = cell.value();
            ++at;
        }
    }
    return picked;
}

} // namespace numeric
