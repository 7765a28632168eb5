// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Matrix.h"
#include "Rows.h"

#include <optional>
#include <vector>

namespace numeric {

// Some of a matrix's rows, for a computation on them alone. Dense rows are
// not copied (a million topic vectors would take most of a gigabyte again):
// the chosen ones move to the front of their own matrix, in order, the
// others wait in a small matrix of their own, and every row goes back to its
// place when this goes. Until then the matrix holds the chosen rows first
// and the rest in no order: only view() may be read. Sparse rows are copied.
class TakenRows
{
public:
    // `chosen`: rising row numbers of `held`.
    TakenRows(HeldRows &held, const std::vector<int> &chosen);
    ~TakenRows();
    TakenRows(const TakenRows &) = delete;
    TakenRows &operator=(const TakenRows &) = delete;

    Rows view() const;

private:
    HeldRows &held;
    const std::vector<int> chosen;
    // Dense rows: the shape of the chosen ones, and the others, in order.
    SparseRows shape;
    DenseRowsF others;
    std::vector<int> otherRows;
    // Sparse rows: the chosen ones, copied.
    std::optional<HeldRows> copy;
};

} // namespace numeric
