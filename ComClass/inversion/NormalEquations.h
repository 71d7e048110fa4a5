#pragma once
// The regularised normal equations of a kernel A (ndata x nunk, column-major):
//     (A^T A + weight * R) x = A^T y,
// R a roughness matrix such as DIFF^T DIFF (Roughness.h). The normal matrix is
// inverted by the pseudo-inverse (GetAInv), and the solution formed as the
// solution operator WS = (A^T A + weight R)^+ A^T applied to y. A^T A is formed
// once and serves every weight.
//
// Arithmetic order, every sum from 0 in increasing index: (A^T A)(i, j) =
// sum_k A(k, i) A(k, j); NM(i, j) = weight * R(i, j) + (A^T A)(i, j);
// WS(i, j) = sum_k NMINV(i, k) A(j, k); x(i) = sum_j WS(i, j) y(j).
#include <cstdint>
#include <vector>

namespace zelt::inversion {

class RegularisedNormalEquations {
public:
    // Keeps a (not copied) and forms A^T A; throws std::bad_alloc when the
    // work storage cannot be allocated.
    RegularisedNormalEquations(const double* a, std::int32_t ndata, std::int32_t nunk);

    // x (nunk) for this weight and roughness (nunk x nunk). Returns the status
    // of the pseudo-inverse; x is written only when it is 0.
    std::int32_t Solve(const double* roughness, double weight, const double* y, double* x);

private:
    const double* a_;
    std::int32_t ndata_, nunk_;
    std::vector<double> gram_, normal_, normalInverse_, operator_;
};

}  // namespace zelt::inversion
