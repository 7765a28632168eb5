// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <Eigen/Core>

// Dot products of dense rows, for the k-means of a topic space: a row with
// one centre, and a row with every centre (or every candidate of a seeding
// round). Both sum in one fixed order, four running sums a product added up
// at the end, so a row's dot with a centre is the same number whichever of
// the two gives it, and the same on every processor (the AVX2 version of
// these loops adds in the same order as the plain one).
namespace numeric::detail {

// The dot product of a and b, of `size` values each.
double row_dot(const double *a, const double *b, Eigen::Index size);

// dots[j] = row_dot(row, vectors + j * size, size) for j in 0 .. count-1:
// `vectors` holds `count` rows of `size` values, one after the other. The
// row is read once for four of them.
void row_dots(const double *row, const double *vectors, Eigen::Index count, Eigen::Index size,
              double *dots);

// The same of a row held in single precision: its values as doubles, then as
// above.
double row_dot(const float *a, const double *b, Eigen::Index size);
void row_dots(const float *row, const double *vectors, Eigen::Index count, Eigen::Index size,
              double *dots);

// Both in single precision, a row and centres held so: eight running sums,
// added up in double at the end. The k-means of rows held in single
// precision reads its centres so too, twice as many products a step.
double row_dot(const float *a, const float *b, Eigen::Index size);
void row_dots(const float *row, const float *vectors, Eigen::Index count, Eigen::Index size,
              double *dots);

} // namespace numeric::detail
