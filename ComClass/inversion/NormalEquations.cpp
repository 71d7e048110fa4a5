/*
 * Solves regularised normal equations for many weights from one kernel. The constructor forms A^T
 * A once into gram_. Each Solve overwrites normal_, normalInverse_ and operator_, pseudo-inverts
 * the normal matrix, builds the solution operator, and applies it to y. Solve reads the kernel
 * through a_, so that array must outlive the object.
 */
#include "ComClass/inversion/NormalEquations.h"

#include "ComClass/common/ColumnMajor.h"
#include "ComClass/common/Counts.h"
#include "ComClass/inversion/Decomposition.h"

namespace zelt::inversion {

RegularisedNormalEquations::RegularisedNormalEquations(const double* a, std::int32_t ndata, std::int32_t nunk)
    : a_(a), ndata_(ndata), nunk_(nunk), gram_(Elements(nunk, nunk)), normal_(Elements(nunk, nunk)),
      normalInverse_(Elements(nunk, nunk)), operator_(Elements(nunk, ndata)) {
    const ColumnMajor<const double> A(a, ndata);
    const ColumnMajor<double> G(gram_.data(), nunk);
    for (int i = 1; i <= nunk; ++i)
        for (int j = 1; j <= nunk; ++j) {
            double sum = 0.0;
            for (int k = 1; k <= ndata; ++k) sum += A(k, i) * A(k, j);
            G(i, j) = sum;
        }
}

std::int32_t RegularisedNormalEquations::Solve(const double* roughness, double weight, const double* y, double* x) {
    // The roughness matrix is read as a flat array in the same column-major layout, so it must
    // hold nunk * nunk values.
    for (std::size_t e = 0; e < normal_.size(); ++e) normal_[e] = weight * roughness[e] + gram_[e];
    const std::int32_t status = GetAInv(normal_.data(), nunk_, nunk_, normalInverse_.data());
    // The method returns before x is written, and gram_ is left intact, so a later weight can
    // still be solved.
    if (status != 0) return status;

    const ColumnMajor<const double> A(a_, ndata_), NMINV(normalInverse_.data(), nunk_);
    const ColumnMajor<double> WS(operator_.data(), nunk_);
    for (int i = 1; i <= nunk_; ++i)
        for (int j = 1; j <= ndata_; ++j) {
            double sum = 0.0;
            // A(j, k) is element (k, j) of A^T, so WS = NMINV * A^T is formed without a transposed
            // copy.
            for (int k = 1; k <= nunk_; ++k) sum += NMINV(i, k) * A(j, k);
            WS(i, j) = sum;
        }
    for (int i = 1; i <= nunk_; ++i) {
        double sum = 0.0;
        for (int j = 1; j <= ndata_; ++j) sum += WS(i, j) * y[j - 1];
        x[i - 1] = sum;
    }
    return 0;
}

}  // namespace zelt::inversion
