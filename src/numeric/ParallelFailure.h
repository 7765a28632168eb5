// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <exception>

namespace numeric {

// Carries an exception out of an OpenMP parallel region, where a throw that
// leaves a thread's work would end the whole process. Each piece of work runs
// through run(); after the region, rethrow() throws the first exception any
// thread met. Once one piece failed, the pieces still to come are skipped.
class ParallelFailure
{
public:
    template <class Work>
    void run(Work &&work) noexcept
    {
        if (failed.load(std::memory_order_relaxed)) {
            return;
        }
        try {
            work();
        } catch (...) {
            bool expected = false;
            if (failed.compare_exchange_strong(expected, true)) {
                first = std::current_exception();
            }
        }
    }

    // Called after the region (its closing barrier orders the writes before it).
    void rethrow() const
    {
        if (first) {
            std::rethrow_exception(first);
        }
    }

private:
    std::atomic<bool> failed{false};
    std::exception_ptr first;
};

} // namespace numeric
