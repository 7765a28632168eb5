// SPDX-License-Identifier: GPL-3.0-or-later
#include "Pca.h"

#include "Random.h"

#include <Eigen/Eigenvalues>
#include <Eigen/QR>

#include <algorithm>
#include <cmath>

namespace numeric {

namespace {

constexpr int kOversampling = 6;
constexpr int kMaxIterations = 500;
constexpr double kTolerance = 1e-12;
constexpr std::uint64_t kStartSeed = 1234567;

using ColMatrix = Eigen::MatrixXd;
// Up to this many columns the covariance is formed and solved whole.
constexpr Eigen::Index kWholeCovariance = 400;

// The leading eigenpairs of the covariance of many columns by subspace
// iteration on the implicitly centred data, ascending as Eigen gives them:
// at least `rank` of them.
// A x and A^T y of sparse rows.
struct SparseProducts
{
    const SparseRows &data;
    DenseRows times(const DenseRows &x) const { return data * x; }
    DenseRows transposed_times(const DenseRows &y) const { return data.transpose() * y; }
};

// The same of single-precision rows, a block of rows at a time in double.
struct DenseProducts
{
    const DenseView &data;
    static constexpr Eigen::Index kBlock = 4096;
    DenseRows times(const DenseRows &x) const
    {
        DenseRows out(data.rows(), x.cols());
        for (Eigen::Index first = 0; first < data.rows(); first += kBlock) {
            const Eigen::Index count = std::min(kBlock, data.rows() - first);
            out.middleRows(first, count).noalias() =
                data.middleRows(first, count).cast<double>() * x;
        }
        return out;
    }
    DenseRows transposed_times(const DenseRows &y) const
    {
        DenseRows out = DenseRows::Zero(data.cols(), y.cols());
        for (Eigen::Index first = 0; first < data.rows(); first += kBlock) {
            const Eigen::Index count = std::min(kBlock, data.rows() - first);
            out.noalias() += data.middleRows(first, count).cast<double>().transpose() *
                             y.middleRows(first, count);
        }
        return out;
    }
};

template <class Products>
void subspaceIteration(const Products &data, Eigen::Index n, Eigen::Index v,
                       const Vector &columnMeans, Eigen::Index rank, double dof, Vector &values,
                       ColMatrix &vectors, const StopCheck &stop)
{
    // C x = A^T (A x) / (n - 1), with A = data - 1 mean^T never formed.
    // Both sparse products read the dense side row by row: held by rows,
    // each stored cell reads one short run instead of p values far apart.
    const auto applyCovariance = [&](const ColMatrix &q) {
        const DenseRows aq =
            data.times(DenseRows(q)) - Vector::Ones(n) * (columnMeans.transpose() * q);
        return ColMatrix(
            (data.transposed_times(aq) - columnMeans * (Vector::Ones(n).transpose() * aq)) / dof);
    };
    const Eigen::Index p = std::min(v, rank + kOversampling);
    Random random(kStartSeed);
    ColMatrix q(v, p);
    for (Eigen::Index c = 0; c < p; ++c) {
        for (Eigen::Index r = 0; r < v; ++r) {
            q(r, c) = random.uniform() - 0.5;
        }
    }
    q = Eigen::HouseholderQR<ColMatrix>(q).householderQ() * ColMatrix::Identity(v, p);
    Vector previous = Vector::Zero(p);
    Eigen::SelfAdjointEigenSolver<ColMatrix> small;
    for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
        throw_if_stopped(stop);
        const ColMatrix cq = applyCovariance(q);
        small.compute(q.transpose() * cq);
        const Vector found = small.eigenvalues();
        q = Eigen::HouseholderQR<ColMatrix>(cq).householderQ() * ColMatrix::Identity(v, p);
        const double scale = std::max(found.cwiseAbs().maxCoeff(), 1e-300);
        // Only the wanted values (the last, ascending) need to settle: the
        // extra directions merely speed them up.
        if ((found - previous).tail(rank).cwiseAbs().maxCoeff() <= kTolerance * scale) {
            break;
        }
        previous = found;
    }
    // Rayleigh-Ritz on the final subspace.
    const ColMatrix cq = applyCovariance(q);
    small.compute(q.transpose() * cq);
    values = small.eigenvalues();
    vectors = q * small.eigenvectors();
}

// The Gram matrix (X^T X) of rows of few columns, a block of rows at a time
// made dense: a sparse product of a million topic vectors by themselves
// takes most of a minute, the dense one a second. `stop` is asked between
// blocks.
ColMatrix gramOf(const Rows &data, const StopCheck &stop)
{
    constexpr Eigen::Index kBlockRows = 4096;
    const Eigen::Index v = data.cols();
    ColMatrix gram = ColMatrix::Zero(v, v);
    for (Eigen::Index first = 0; first < data.rows(); first += kBlockRows) {
        throw_if_stopped(stop);
        const Eigen::Index count = std::min(kBlockRows, data.rows() - first);
        const ColMatrix block =
            data.dense() ? ColMatrix(data.dense()->middleRows(first, count).cast<double>())
                         : ColMatrix(data.sparse().middleRows(first, count));
        gram.selfadjointView<Eigen::Lower>().rankUpdate(block.transpose());
    }
    return gram.selfadjointView<Eigen::Lower>();
}

// The sum of each column, the rows taken in order (as the sparse product
// sums them).
Vector columnSums(const Rows &data)
{
    Vector sums = Vector::Zero(data.cols());
    for (Eigen::Index i = 0; i < data.rows(); ++i) {
        data.each(i, [&sums](Eigen::Index c, double value) { sums[c] += value; });
    }
    return sums;
}

} // namespace

Pca::Pca(const Rows &data, int components, const StopCheck &stop)
{
    const Eigen::Index n = data.rows();
    const Eigen::Index v = data.cols();
    const Eigen::Index wanted = std::max(0, components);
    columnMeans = n > 0 ? Vector(columnSums(data) / static_cast<double>(n)) : Vector::Zero(v);
    basis = DenseRows::Zero(v, wanted);
    explained = Vector::Zero(wanted);
    const Eigen::Index rank = std::min({wanted, v, std::max<Eigen::Index>(n - 1, 0)});
    if (rank == 0) {
        return;
    }

    throw_if_stopped(stop);
    const double dof = static_cast<double>(std::max<Eigen::Index>(n - 1, 1));
    // The covariance's eigenpairs, ascending: the last `rank` are wanted.
    Vector values;
    ColMatrix vectors;
    if (v <= kWholeCovariance) {
        // Few columns (a topic space): the covariance itself, solved whole.
        const ColMatrix gram = gramOf(data, stop);
        const Eigen::SelfAdjointEigenSolver<ColMatrix> whole(
            (gram - static_cast<double>(n) * columnMeans * columnMeans.transpose()) / dof);
        values = whole.eigenvalues();
        vectors = whole.eigenvectors();
    } else if (const std::optional<DenseView> dense = data.dense()) {
        subspaceIteration(DenseProducts{*dense}, n, v, columnMeans, rank, dof, values, vectors,
                          stop);
    } else {
        subspaceIteration(SparseProducts{data.sparse()}, n, v, columnMeans, rank, dof, values,
                          vectors, stop);
    }
    const Eigen::Index p = values.size();
    for (Eigen::Index c = 0; c < rank; ++c) {
        const Eigen::Index from = p - 1 - c;
        const double variance = values[from];
        if (!(variance > 1e-12 * std::max(1.0, values[p - 1]))) {
            break; // no variation left in this direction
        }
        Vector direction = vectors.col(from);
        Eigen::Index largest = 0;
        direction.cwiseAbs().maxCoeff(&largest);
        if (direction[largest] < 0) {
            direction = -direction;
        }
        basis.col(c) = direction;
        explained[c] = variance;
    }
}

DenseRows Pca::transform(const Rows &rows) const
{
    const Eigen::RowVectorXd shift = columnMeans.transpose() * basis;
    if (!rows.dense()) {
        return DenseRows(rows.sparse() * basis) - Vector::Ones(rows.rows()) * shift;
    }
    // Each row's values in turn, as the sparse product takes a row's cells.
    DenseRows projected = DenseRows::Zero(rows.rows(), basis.cols());
#pragma omp parallel for schedule(static)
    for (Eigen::Index i = 0; i < rows.rows(); ++i) {
        rows.each(i,
                  [&](Eigen::Index c, double value) { projected.row(i) += value * basis.row(c); });
    }
    return projected - Vector::Ones(rows.rows()) * shift;
}

DenseRows Pca::transform(const DenseRows &rows) const
{
    return (rows.rowwise() - columnMeans.transpose()) * basis;
}

} // namespace numeric
