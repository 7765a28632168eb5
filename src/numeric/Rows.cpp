// SPDX-License-Identifier: GPL-3.0-or-later
#include "Rows.h"

namespace numeric {

// Builds rows that own their storage, from sparse cells, a dense matrix or a selection of other
// rows. For dense rows the sparse member holds the shape but no cells, the values being in the
// dense member alone.
HeldRows HeldRows::of_sparse(SparseRows rows)
{
    HeldRows held;
    held.sparse.swap(rows);
    return held;
}

HeldRows HeldRows::of_dense(DenseRowsF rows)
{
    HeldRows held;
    held.sparse.resize(rows.rows(), rows.cols());
    held.dense = std::move(rows);
    return held;
}

HeldRows HeldRows::chosen(const Rows &data, const std::vector<int> &chosen)
{
    HeldRows held;
    if (const std::optional<DenseView> dense = data.dense()) {
        held.sparse.resize(static_cast<Eigen::Index>(chosen.size()), dense->cols());
        held.dense.emplace(static_cast<Eigen::Index>(chosen.size()), dense->cols());
#pragma omp parallel for schedule(static)
        for (Eigen::Index i = 0; i < held.dense->rows(); ++i) {
            // Each thread writes only its own rows i. Order and repeats are kept: 5, 2, 5 gives
            // three rows.
            held.dense->row(i) = dense->row(chosen[static_cast<size_t>(i)]);
        }
        return held;
    }
    SparseRows cells = chosen_rows(data.sparse(), chosen);
    held.sparse.swap(cells);
    return held;
}

} // namespace numeric
