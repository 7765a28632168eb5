// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <Eigen/Core>

#include <cstdint>
#include <vector>

namespace numeric {

// A simple random sample of `size` of the rows 0 .. rows-1, without
// replacement, in rising order: the first `size` places of a shuffle drawn
// from `seed`. Every row when size >= rows. The same arguments give the same
// rows.
std::vector<int> row_sample(Eigen::Index rows, Eigen::Index size, std::uint64_t seed);

} // namespace numeric
