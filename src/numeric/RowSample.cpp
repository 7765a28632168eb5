// SPDX-License-Identifier: GPL-3.0-or-later
#include "RowSample.h"

#include "Random.h"

#include <algorithm>
#include <numeric>

namespace numeric {

std::vector<int> row_sample(Eigen::Index rows, Eigen::Index size, std::uint64_t seed)
{
    std::vector<int> chosen(static_cast<size_t>(std::max<Eigen::Index>(rows, 0)));
    std::iota(chosen.begin(), chosen.end(), 0);
    // Past this point size < rows, so the draw below always has at least one place left to choose
    // from.
    if (size >= rows) {
        return chosen;
    }
    const size_t taken = static_cast<size_t>(std::max<Eigen::Index>(size, 0));
    Random random(seed);
    for (size_t i = 0; i < taken; ++i) {
        // Place i is swapped with one from i to the end: for 5 rows and size 2, j comes from 0..4,
        // then 1..4.
        const size_t j = i + static_cast<size_t>(random.below(chosen.size() - i));
        std::swap(chosen[i], chosen[j]);
    }
    chosen.resize(taken);
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

} // namespace numeric
