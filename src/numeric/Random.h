// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <random>

namespace numeric {

// The generator every random choice goes through, owned by its caller. Draws
// are made from the raw engine output, so a seed gives the same numbers with
// every standard library.
class Random
{
public:
    explicit Random(std::uint64_t seed) : engine(seed) {}

    // Uniform in [0, 1).
    double uniform() { return static_cast<double>(engine() >> 11) * (1.0 / 9007199254740992.0); }
    // Uniform in [0, n), n > 0.
    std::uint64_t below(std::uint64_t n) { return engine() % n; }
    std::uint64_t next() { return engine(); }

private:
    std::mt19937_64 engine;
};

} // namespace numeric
