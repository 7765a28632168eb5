// SPDX-License-Identifier: GPL-3.0-or-later
#include "RowDots.h"

#include "VectorClones.h"

#include <cstring>
#include <vector>

namespace numeric::detail {

namespace {

// A register of lanes (GCC's vector extensions: one AVX2 register, or two
// SSE2 ones): four doubles or eight floats. They never cross a call that is
// not inlined.
template <class Scalar>
struct LaneRegister;
template <>
struct LaneRegister<double>
{
    using type = double __attribute__((vector_size(32)));
};
template <>
struct LaneRegister<float>
{
    using type = float __attribute__((vector_size(32)));
};
template <class Scalar>
using Lanes = typename LaneRegister<Scalar>::type;
// A register is 32 bytes, so 32 / 8 = 4 doubles or 32 / 4 = 8 floats.
template <class Scalar>
constexpr Eigen::Index kLanes = 32 / sizeof(Scalar);

template <class Scalar>
APP_INLINE_INTO_CLONES Lanes<Scalar> lanes_at(const Scalar *at)
{
    Lanes<Scalar> lanes;
    // Copying the bytes lets `at` have any alignment; reading through a pointer to the register
    // type would require a multiple of 32 bytes, which a + w need not be.
    std::memcpy(&lanes, at, sizeof lanes);
    return lanes;
}

// The lanes' sum and the tail's, in double.
APP_INLINE_INTO_CLONES double added(Lanes<double> sums, double tail)
{
    // The grouping is part of the result: floating-point addition is not associative, so another
    // order could change the last bits.
    return ((sums[0] + sums[1]) + (sums[2] + sums[3])) + tail;
}

// Each of the eight float sums is widened before it is added, so this last step rounds in double
// and not in single precision.
APP_INLINE_INTO_CLONES double added(Lanes<float> sums, double tail)
{
    double total = 0;
    for (Eigen::Index lane = 0; lane < kLanes<float>; ++lane) {
        total += static_cast<double>(sums[lane]);
    }
    return total + tail;
}

// Whole registers first, then the leftover values one by one. With 10 doubles, two steps take
// places 0 to 7 and the tail takes 8 and 9; with 10 floats, one step takes 0 to 7. A size of 0
// gives 0.
template <class Scalar>
APP_INLINE_INTO_CLONES double dotOf(const Scalar *a, const Scalar *b, Eigen::Index size)
{
    Lanes<Scalar> sums = {};
    Eigen::Index w = 0;
    for (; w + kLanes<Scalar> <= size; w += kLanes<Scalar>) {
        sums += lanes_at(a + w) * lanes_at(b + w);
    }
    double tail = 0;
    for (; w < size; ++w) {
        // The product is formed in Scalar and only then widened, so a float product rounds as it
        // does in the lanes. The tail in dotsOf must do the same, or the two would give different
        // dots.
        tail += static_cast<double>(a[w] * b[w]);
    }
    return added(sums, tail);
}

// Four vectors advance together, each with its own register of sums and its own tail, so each goes
// through the same additions in the same order as in dotOf. With a count of 6, vectors 0 to 3
// share one pass and 4 and 5 go through dotOf.
template <class Scalar>
APP_INLINE_INTO_CLONES void dotsOf(const Scalar *row, const Scalar *vectors, Eigen::Index count,
                                   Eigen::Index size, double *dots)
{
    constexpr Eigen::Index lanes = kLanes<Scalar>;
    Eigen::Index j = 0;
    for (; j + 4 <= count; j += 4) {
        const Scalar *v0 = vectors + j * size;
        const Scalar *v1 = v0 + size;
        const Scalar *v2 = v1 + size;
        const Scalar *v3 = v2 + size;
        Lanes<Scalar> s0 = {};
        Lanes<Scalar> s1 = s0;
        Lanes<Scalar> s2 = s0;
        Lanes<Scalar> s3 = s0;
        Eigen::Index w = 0;
        for (; w + lanes <= size; w += lanes) {
            const Lanes<Scalar> x = lanes_at(row + w);
            s0 += x * lanes_at(v0 + w);
            s1 += x * lanes_at(v1 + w);
            s2 += x * lanes_at(v2 + w);
            s3 += x * lanes_at(v3 + w);
        }
        double t0 = 0;
        double t1 = 0;
        double t2 = 0;
        double t3 = 0;
        for (; w < size; ++w) {
            t0 += static_cast<double>(row[w] * v0[w]);
            t1 += static_cast<double>(row[w] * v1[w]);
            t2 += static_cast<double>(row[w] * v2[w]);
            t3 += static_cast<double>(row[w] * v3[w]);
        }
        dots[j] = added(s0, t0);
        dots[j + 1] = added(s1, t1);
        dots[j + 2] = added(s2, t2);
        dots[j + 3] = added(s3, t3);
    }
    for (; j < count; ++j) {
        dots[j] = dotOf(row, vectors + j * size, size);
    }
}

} // namespace

APP_VECTOR_CLONES double row_dot(const double *a, const double *b, Eigen::Index size)
{
    return dotOf(a, b, size);
}

APP_VECTOR_CLONES void row_dots(const double *row, const double *vectors, Eigen::Index count,
                                Eigen::Index size, double *dots)
{
    dotsOf(row, vectors, count, size, dots);
}

APP_VECTOR_CLONES double row_dot(const float *a, const float *b, Eigen::Index size)
{
    return dotOf(a, b, size);
}

APP_VECTOR_CLONES void row_dots(const float *row, const float *vectors, Eigen::Index count,
                                Eigen::Index size, double *dots)
{
    dotsOf(row, vectors, count, size, dots);
}

namespace {

// A single-precision row as doubles: on the stack for a topic space's few
// hundred columns.
template <class Use>
auto asDoubles(const float *row, Eigen::Index size, const Use &use)
{
    constexpr Eigen::Index kOnStack = 1024;
    // A row of exactly 1024 values still fits the array, which takes 8 KiB of stack; 1025 values
    // go to the heap. Only the first `size` places are filled, so `use` must read no further.
    if (size <= kOnStack) {
        double values[kOnStack];
        for (Eigen::Index c = 0; c < size; ++c) {
            values[c] = static_cast<double>(row[c]);
        }
        return use(values);
    }
    // The copy dies when this function returns, so `use` must not keep the pointer.
    std::vector<double> values(row, row + size);
    return use(values.data());
}

} // namespace

double row_dot(const float *a, const double *b, Eigen::Index size)
{
    // The widened values select the overload for two double rows. Widening a float is exact, so
    // only the double products and sums round.
    return asDoubles(a, size, [&](const double *values) { return row_dot(values, b, size); });
}

void row_dots(const float *row, const double *vectors, Eigen::Index count, Eigen::Index size,
              double *dots)
{
    asDoubles(row, size, [&](const double *values) {
        row_dots(values, vectors, count, size, dots);
        return 0;
    });
}

} // namespace numeric::detail
