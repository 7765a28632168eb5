// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <stdexcept>

namespace numeric {

// What a long computation asks now and then (between iterations, between
// products): whether it should give up. Empty: never. It may be asked from
// any thread of the computation.
using StopCheck = std::function<bool()>;

// Thrown out of a computation whose StopCheck said yes; it leaves nothing
// half-made behind.
class Stopped : public std::runtime_error
{
public:
    Stopped() : std::runtime_error("The computation was stopped") {}
};

inline void throw_if_stopped(const StopCheck &stop)
{
    if (stop && stop()) {
        throw Stopped();
    }
}

} // namespace numeric
