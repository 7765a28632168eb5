// SPDX-License-Identifier: GPL-3.0-or-later
#include "SquaredDistances.h"

#include <cmath>
#include <limits>

namespace numeric {

namespace {
constexpr Eigen::Index kMaxNarrowRows = 32768;
}

SquaredDistances::SquaredDistances(const DenseRows &table, bool wholeNumbers, Input input)
{
    const Eigen::Index n = table.rows();
    const bool squared = input == Input::Squares;
    const auto square = [&table, wholeNumbers, squared](Eigen::Index i, Eigen::Index j) {
        const double d = table(i, j);
        const double s = squared ? d : d * d;
        return wholeNumbers ? std::nearbyint(s) : s;
    };
    // A row's sum over a cluster must fit in 32 bits as well.
    isNarrow = wholeNumbers && n <= kMaxNarrowRows;
    for (Eigen::Index i = 0; isNarrow && i < n; ++i) {
        for (Eigen::Index j = 0; j < n; ++j) {
            isNarrow = isNarrow && square(i, j) <= std::numeric_limits<std::uint16_t>::max();
        }
    }
    if (isNarrow) {
        narrow.resize(n, n);
    } else {
        wide.resize(n, n);
    }
#pragma omp parallel for schedule(static)
    for (Eigen::Index i = 0; i < n; ++i) {
        for (Eigen::Index j = 0; j < n; ++j) {
            if (isNarrow) {
                narrow(i, j) = static_cast<std::uint16_t>(square(i, j));
            } else {
                wide(i, j) = static_cast<float>(square(i, j));
            }
        }
    }
}

} // namespace numeric
