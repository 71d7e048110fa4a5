/*
 * Builds the exponential decay kernel and the logarithmic relaxation-time grid. MakeDecayProblem
 * widens a single-precision record and grid to double and fills the kernel with GetA. The GET_A
 * entry runs GetA on a scratch kernel and copies it out only when every element is finite.
 */
#include "ComClass/relaxation/Kernel.h"

#include "ComClass/common/Boundary.h"
#include "ComClass/common/ColumnMajor.h"
#include "ComClass/common/Counts.h"
#include "ComClass/common/Finite.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace zelt::relaxation {

void GetA(double* a, const double* t, const double* t2, std::int32_t ndata, std::int32_t nt2) {
    if (ndata < 1 || nt2 < 1) return;
    const ColumnMajor<double> A(a, ndata);
    for (int i = 1; i <= ndata; ++i)
        for (int j = 1; j <= nt2; ++j) A(i, j) = std::exp(-(t[i - 1] / t2[j - 1]));
}

void GetT2(std::int32_t nt2, float t2min, float t2max, float* t2) {
    if (nt2 < 1) return;
    // A one-point grid returns early, since the step divides by nt2 - 1.
    if (nt2 == 1) {
        t2[0] = t2min;
        return;
    }
    const double lower = std::log(static_cast<double>(t2min));
    // Only the step is rounded. The start stays in double, so point i is exp(ln t2min + (i - 1)
    // step), evaluated in double and then rounded.
    const float step =
        static_cast<float>(std::log(static_cast<double>(t2max) / static_cast<double>(t2min)) / (nt2 - 1));
    for (int i = 1; i <= nt2; ++i)
        t2[i - 1] = static_cast<float>(std::exp(lower + (i - 1) * static_cast<double>(step)));
}

std::optional<DecayProblem> MakeDecayProblem(std::int32_t ndata, const float* t, const float* y, std::int32_t nt2,
                                             const float* t2) {
    std::optional<DecayProblem> problem;
    try {
        // Each float is widened exactly to double, and the model starts at zero.
        problem.emplace(DecayProblem{std::vector<double>(t, t + ndata), std::vector<double>(y, y + ndata),
                                     std::vector<double>(t2, t2 + nt2), std::vector<double>(Elements(ndata, nt2)),
                                     std::vector<double>(static_cast<std::size_t>(nt2), 0.0)});
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    // The kernel is filled only after every vector was allocated, so a failed allocation leaves
    // nothing to fill.
    GetA(problem->a.data(), problem->t.data(), problem->t2.data(), ndata, nt2);
    return problem;
}

}  // namespace zelt::relaxation

ZELT_EXPORT void GET_A(double* A, const double* T, const double* T2, const std::int32_t* NDATA,
                       const std::int32_t* NT2) {
    // The kernel is formed aside and written only when the times and the
    // relaxation times are finite numbers and so is every element (a zero or
    // negative relaxation time can give no number or an infinity).
    zelt::RunAtBoundary([&] {
        // The counts are read once and checked before any storage is sized from them.
        const std::int32_t ndata = *NDATA, nt2 = *NT2;
        if (!zelt::ValidShapes({{ndata, nt2}}) || !zelt::AllFinite(T, static_cast<std::size_t>(ndata)) ||
            !zelt::AllFinite(T2, static_cast<std::size_t>(nt2)))
            return;
        std::vector<double> a(zelt::Elements(ndata, nt2));
        zelt::relaxation::GetA(a.data(), T, T2, ndata, nt2);
        // If any element is not finite, A keeps what the caller passed.
        if (zelt::AllFinite(a.data(), a.size())) std::copy(a.begin(), a.end(), A);
    });
}
ZELT_DECORATED(GET_A, 20)
