// SPDX-License-Identifier: GPL-3.0-or-later
#include "RowDots.h"

#include "VectorClones.h"

#include <cstring>
#include <vector>

namespace numeric::detail {

namespace {

// Four lanes of doubles (GCC's vector extensions: one AVX2 register, or two
// SSE2 ones). They never cross a call that is not inlined.
using Lanes = double __attribute__((vector_size(32)));
constexpr Eigen::Index kLanes = 4;

APP_INLINE_INTO_CLONES Lanes lanes_at(const double *at)
{
    Lanes lanes;
    std::memcpy(&lanes, at, sizeof lanes);
    return lanes;
}

APP_INLINE_INTO_CLONES double added(Lanes sums, double tail)
{
    return ((sums[0] + sums[1]) + (sums[2] + sums[3])) + tail;
}

APP_INLINE_INTO_CLONES double dotOf(const double *a, const double *b, Eigen::Index size)
{
    Lanes sums = {0, 0, 0, 0};
    Eigen::Index w = 0;
    for (; w + kLanes <= size; w += kLanes) {
        sums += lanes_at(a + w) * lanes_at(b + w);
    }
    double tail = 0;
    for (; w < size; ++w) {
        tail += a[w] * b[w];
    }
    return added(sums, tail);
}

// Eight lanes of floats: one AVX2 register.
using FloatLanes = float __attribute__((vector_size(32)));
constexpr Eigen::Index kFloatLanes = 8;

APP_INLINE_INTO_CLONES FloatLanes float_lanes_at(const float *at)
{
    FloatLanes lanes;
    std::memcpy(&lanes, at, sizeof lanes);
    return lanes;
}

APP_INLINE_INTO_CLONES double floatAdded(FloatLanes sums, double tail)
{
    double total = 0;
    for (Eigen::Index lane = 0; lane < kFloatLanes; ++lane) {
        total += static_cast<double>(sums[lane]);
    }
    return total + tail;
}

APP_INLINE_INTO_CLONES double floatDotOf(const float *a, const float *b, Eigen::Index size)
{
    FloatLanes sums = {0, 0, 0, 0, 0, 0, 0, 0};
    Eigen::Index w = 0;
    for (; w + kFloatLanes <= size; w += kFloatLanes) {
        sums += float_lanes_at(a + w) * float_lanes_at(b + w);
    }
    double tail = 0;
    for (; w < size; ++w) {
        tail += static_cast<double>(a[w] * b[w]);
    }
    return floatAdded(sums, tail);
}

} // namespace

APP_VECTOR_CLONES double row_dot(const float *a, const float *b, Eigen::Index size)
{
    return floatDotOf(a, b, size);
}

APP_VECTOR_CLONES void row_dots(const float *row, const float *vectors, Eigen::Index count,
                                Eigen::Index size, double *dots)
{
    Eigen::Index j = 0;
    for (; j + 4 <= count; j += 4) {
        const float *v0 = vectors + j * size;
        const float *v1 = v0 + size;
        const float *v2 = v1 + size;
        const float *v3 = v2 + size;
        FloatLanes s0 = {0, 0, 0, 0, 0, 0, 0, 0};
        FloatLanes s1 = s0;
        FloatLanes s2 = s0;
        FloatLanes s3 = s0;
        Eigen::Index w = 0;
        for (; w + kFloatLanes <= size; w += kFloatLanes) {
            const FloatLanes x = float_lanes_at(row + w);
            s0 += x * float_lanes_at(v0 + w);
            s1 += x * float_lanes_at(v1 + w);
            s2 += x * float_lanes_at(v2 + w);
            s3 += x * float_lanes_at(v3 + w);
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
        dots[j] = floatAdded(s0, t0);
        dots[j + 1] = floatAdded(s1, t1);
        dots[j + 2] = floatAdded(s2, t2);
        dots[j + 3] = floatAdded(s3, t3);
    }
    for (; j < count; ++j) {
        dots[j] = floatDotOf(row, vectors + j * size, size);
    }
}

APP_VECTOR_CLONES double row_dot(const double *a, const double *b, Eigen::Index size)
{
    return dotOf(a, b, size);
}

APP_VECTOR_CLONES void row_dots(const double *row, const double *vectors, Eigen::Index count,
                                Eigen::Index size, double *dots)
{
    Eigen::Index j = 0;
    for (; j + 4 <= count; j += 4) {
        const double *v0 = vectors + j * size;
        const double *v1 = v0 + size;
        const double *v2 = v1 + size;
        const double *v3 = v2 + size;
        Lanes s0 = {0, 0, 0, 0};
        Lanes s1 = s0;
        Lanes s2 = s0;
        Lanes s3 = s0;
        Eigen::Index w = 0;
        for (; w + kLanes <= size; w += kLanes) {
            const Lanes x = lanes_at(row + w);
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
            t0 += row[w] * v0[w];
            t1 += row[w] * v1[w];
            t2 += row[w] * v2[w];
            t3 += row[w] * v3[w];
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

namespace {

// A single-precision row as doubles: on the stack for a topic space's few
// hundred columns.
template <class Use>
auto asDoubles(const float *row, Eigen::Index size, const Use &use)
{
    constexpr Eigen::Index kOnStack = 1024;
    if (size <= kOnStack) {
        double values[kOnStack];
        for (Eigen::Index c = 0; c < size; ++c) {
            values[c] = static_cast<double>(row[c]);
        }
        return use(values);
    }
    std::vector<double> values(row, row + size);
    return use(values.data());
}

} // namespace

double row_dot(const float *a, const double *b, Eigen::Index size)
{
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
