// SPDX-License-Identifier: MPL-2.0
//
// Spectra's Lanczos factorisation (Spectra/LinAlg/Lanczos.h, Copyright (C)
// 2018-2022 Yixuan Qiu, under the Mozilla Public License 2.0), specialised for
// GramProduct so that the products by the Lanczos basis run on the threads.
// The steps, their order and their tests are Spectra's; what differs is where
// the basis is multiplied:
//  - V'f (the reorthogonalisation's projections): one column's product whole
//    on one thread;
//  - f - V h: by blocks of rows, each block projected again while it is at
//    hand (Spectra reads the basis a second time for that);
//  - V Q at a restart: one product of matrices by blocks of rows, where
//    Spectra forms each column with its own product by a vector.
// At a hundred directions of a hundred thousand terms these products are
// nearly half of the decomposition's time, and the library runs them on one
// thread while the others wait. Each result comes whole from one thread, so
// the numbers do not depend on how many there are.
#pragma once

#include "GramProduct.h"

#include <Spectra/LinAlg/Lanczos.h>
#include <Spectra/LinAlg/UpperHessenbergQR.h>
#include <Spectra/MatOp/internal/ArnoldiOp.h>
#include <Spectra/Util/Version.h>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace numeric::gram_lanczos {

using Index = Eigen::Index;
using Basis = Eigen::Map<const Eigen::MatrixXd>;

// Rows of the basis one thread multiplies at a time: 4,096 rows of 201
// columns are 6.6 MB.
constexpr Index kRowBlock = 4096;

inline Index row_blocks(Index rows)
{
    return (rows + kRowBlock - 1) / kRowBlock;
}

// out = V'f.
inline void project(const Basis &V, const Vector &f, Eigen::Ref<Vector> out)
{
    const Index columns = V.cols();
#pragma omp parallel for schedule(static)
    for (Index j = 0; j < columns; ++j) {
        out[j] = V.col(j).dot(f);
    }
}

// f -= V h, then out = V'f, in one pass over the basis: each block of rows
// is projected while it is still in the core's cache (512 rows of 201
// columns are 0.8 MB), and the blocks' parts are summed in their order.
inline void subtract_and_project(Vector &f, const Basis &V, const Eigen::Ref<const Vector> &h,
                                 Eigen::Ref<Vector> out)
{
    constexpr Index kBlock = 512;
    const Index blocks = (V.rows() + kBlock - 1) / kBlock;
    Eigen::MatrixXd parts(V.cols(), blocks);
#pragma omp parallel for schedule(static)
    for (Index b = 0; b < blocks; ++b) {
        const Index first = b * kBlock;
        const Index count = std::min(kBlock, V.rows() - first);
        f.segment(first, count).noalias() -= V.middleRows(first, count) * h;
        parts.col(b).noalias() = V.middleRows(first, count).transpose() * f.segment(first, count);
    }
    out = parts.rowwise().sum();
}

// out = V Q.
inline void multiply(const Eigen::MatrixXd &V, const Eigen::Ref<const Eigen::MatrixXd> &Q,
                     Eigen::MatrixXd &out)
{
    out.resize(V.rows(), Q.cols());
    const Index blocks = row_blocks(V.rows());
#pragma omp parallel for schedule(static)
    for (Index b = 0; b < blocks; ++b) {
        const Index first = b * kRowBlock;
        const Index count = std::min(kRowBlock, V.rows() - first);
        out.middleRows(first, count).noalias() = V.middleRows(first, count) * Q;
    }
}

} // namespace numeric::gram_lanczos

// Written for Spectra 1.0 (the build checks the version too).
static_assert(SPECTRA_MAJOR_VERSION == 1 && SPECTRA_MINOR_VERSION == 0,
              "GramLanczos specialises a class of Spectra 1.0");

namespace Spectra {

// Like Spectra's own, the class has virtual functions and its base a
// non-virtual destructor: the solver holds it by value, never through a
// pointer to the base.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
template <>
class Lanczos<double, ArnoldiOp<double, numeric::GramProduct, IdentityBOp>>
    : public Arnoldi<double, ArnoldiOp<double, numeric::GramProduct, IdentityBOp>>
{
    using Op = ArnoldiOp<double, numeric::GramProduct, IdentityBOp>;
    using Base = Arnoldi<double, Op>;
    using Index = Eigen::Index;
    using Matrix = Eigen::MatrixXd;
    using Vector = Eigen::VectorXd;
    using MapVec = Eigen::Map<Vector>;
    using MapConstMat = Eigen::Map<const Matrix>;

    using Base::m_beta;
    using Base::m_eps;
    using Base::m_fac_f;
    using Base::m_fac_H;
    using Base::m_fac_V;
    using Base::m_k;
    using Base::m_m;
    using Base::m_n;
    using Base::m_near_0;
    using Base::m_op;

public:
    template <typename T>
    Lanczos(T &&op, Index m) : Base(std::forward<T>(op), m)
    {}

    // Extends the factorisation from step from_k to step to_m.
    void factorize_from(Index from_k, Index to_m, Index &op_counter) override
    {
        namespace gl = numeric::gram_lanczos;
        if (to_m <= from_k) {
            return;
        }
        if (from_k > m_k) {
            throw std::invalid_argument("Lanczos: from_k is larger than the current subspace "
                                        "dimension");
        }
        const double betaThreshold = m_eps * std::sqrt(double(m_n));
        Vector Vf(to_m);
        Vector w(m_n);
        // Only the leading from_k x from_k part of H is kept.
        m_fac_H.rightCols(m_m - from_k).setZero();
        m_fac_H.block(from_k, 0, m_m - from_k, from_k).setZero();
        for (Index i = from_k; i < to_m; ++i) {
            // A zero residual: the basis is extended by a new vector
            // orthogonal to it, and the step restarts.
            bool restart = false;
            if (m_beta < m_near_0) {
                MapConstMat V(m_fac_V.data(), m_n, i);
                this->expand_basis(V, 2 * i, m_fac_f, m_beta, op_counter);
                restart = true;
            }
            MapVec v(&m_fac_V(0, i), m_n);
            v.noalias() = m_fac_f / m_beta;
            m_fac_H(i, i - 1) = restart ? 0.0 : m_beta;
            m_fac_H(i - 1, i) = m_fac_H(i, i - 1);

            m_op.perform_op(v.data(), w.data());
            ++op_counter;
            // The previous vector's part first (Cullum and Willoughby,
            // section 2.3), then this one's.
            if (!restart) {
                w.noalias() -= m_fac_H(i, i - 1) * m_fac_V.col(i - 1);
            }
            m_fac_H(i, i) = m_op.inner_product(v, w);
            m_fac_f.noalias() = w - m_fac_H(i, i) * v;
            m_beta = m_op.norm(m_fac_f);

            // The next vector f / |f| must be orthogonal to the basis; where
            // rounding left it not quite so, it is corrected, at most five
            // times.
            const Index i1 = i + 1;
            const gl::Basis Vs(m_fac_V.data(), m_n, i1);
            gl::project(Vs, m_fac_f, Vf.head(i1));
            double orthogonality = Vf.head(i1).cwiseAbs().maxCoeff();
            for (int count = 0; count < 5 && orthogonality > m_eps * m_beta; ++count) {
                // A residual this small is rounding: zero it, and the next
                // step restarts.
                if (m_beta < betaThreshold) {
                    m_fac_f.setZero();
                    m_beta = 0.0;
                    break;
                }
                const Vector correction = Vf.head(i1);
                gl::subtract_and_project(m_fac_f, Vs, correction, Vf.head(i1));
                m_fac_H(i - 1, i) += correction[i - 1];
                m_fac_H(i, i - 1) = m_fac_H(i - 1, i);
                m_fac_H(i, i) += correction[i];
                m_beta = m_op.norm(m_fac_f);
                orthogonality = Vf.head(i1).cwiseAbs().maxCoeff();
            }
        }
        m_k = to_m;
    }

    // H -> Q'HQ for the tridiagonal QR decomposition's Q.
    void compress_H(const TridiagQR<double> &decomp)
    {
        decomp.matrix_QtHQ(m_fac_H);
        m_k--;
    }

    // V -> VQ on the first k + 1 columns, and the new residual.
    void compress_V(const Matrix &Q)
    {
        Matrix Vs;
        numeric::gram_lanczos::multiply(m_fac_V, Q.leftCols(m_k + 1), Vs);
        m_fac_V.leftCols(m_k + 1) = Vs;
        Vector fk = m_fac_f * Q(m_m - 1, m_k - 1) + m_fac_V.col(m_k) * m_fac_H(m_k, m_k - 1);
        m_fac_f.swap(fk);
        m_beta = m_op.norm(m_fac_f);
    }
};
#pragma GCC diagnostic pop

} // namespace Spectra
