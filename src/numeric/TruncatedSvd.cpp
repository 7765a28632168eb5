// SPDX-License-Identifier: GPL-3.0-or-later
#include "TruncatedSvd.h"

#include "GramLanczos.h"
#include "GramProduct.h"

#include <Spectra/SymEigsSolver.h>
#include <algorithm>
#include <stdexcept>

namespace numeric {

namespace {

using Index = Eigen::Index;
using Dense = Eigen::MatrixXd;

// Below this many Gram rows the Gram matrix is formed and solved whole.
constexpr Index kExactBelow = 600;

struct Eigenpairs
{
    Vector values; // descending, at least 0
    Dense vectors; // one column each
};

// The `count` largest eigenpairs of B'B.
Eigenpairs leading(const SparseRows &b, Index count, const StopCheck &stop)
{
    throw_if_stopped(stop);
    const Index n = b.cols();
    if (n < kExactBelow || count + 1 >= n / 2) {
        const Dense gram = Dense(b.transpose() * b);
        const Eigen::SelfAdjointEigenSolver<Dense> solver(gram);
        // Ascending from Eigen: the last `count`, reversed.
        Eigenpairs found{solver.eigenvalues().tail(count).reverse(),
                         solver.eigenvectors().rightCols(count).rowwise().reverse()};
        return found;
    }
    GramProduct product(b, stop);
    const Index basisSize = std::min(n, std::max<Index>(2 * count + 1, 20));
    Spectra::SymEigsSolver<GramProduct> solver(product, count, basisSize);
    solver.init();
    solver.compute(Spectra::SortRule::LargestAlge, 1000, 1e-10);
    if (solver.info() != Spectra::CompInfo::Successful) {
        throw std::runtime_error("The truncated singular value decomposition did not converge");
    }
    return {solver.eigenvalues(), solver.eigenvectors()};
}

} // namespace

TruncatedSvd::TruncatedSvd(const SparseRows &data, int dims, const StopCheck &stop)
{
    if (dims < 1) {
        throw std::invalid_argument("A truncated SVD needs at least one direction");
    }
    const Index count = std::min<Index>({dims, data.rows(), data.cols()});
    basis = DenseRows::Zero(data.cols(), count);
    values = Vector::Zero(count);
    if (count == 0) {
        return;
    }
    // Through the smaller Gram matrix: A'A gives the right vectors directly,
    // AA' the left ones, from which V = A'U / s.
    const bool tall = data.rows() >= data.cols();
    const SparseRows flipped = tall ? SparseRows() : SparseRows(data.transpose());
    const Eigenpairs pairs = leading(tall ? data : flipped, count, stop);
    // Relative to the largest, values this small are rounding, not data.
    const double floor = pairs.values.size() > 0 ? std::max(pairs.values[0], 0.0) * 1e-12 : 0;
    for (Index j = 0; j < count; ++j) {
        const double eigenvalue = pairs.values[j];
        if (!(eigenvalue > floor)) {
            continue;
        }
        values[j] = std::sqrt(eigenvalue);
        Vector direction = tall ? Vector(pairs.vectors.col(j))
                                : Vector(data.transpose() * pairs.vectors.col(j) / values[j]);
        direction.normalize();
        Index largest = 0;
        direction.cwiseAbs().maxCoeff(&largest);
        if (direction[largest] < 0) {
            direction = -direction;
        }
        basis.col(j) = direction;
    }
}

DenseRows TruncatedSvd::transform(const SparseRows &rows) const
{
    return rows * basis;
}

} // namespace numeric
