/*
 * Computes confidence bounds of a T2 model. The inputs are checked, and the double-precision
 * kernel of the record's times on the grid is built. The model's misfit against the record is
 * taken from that kernel. The misfit and a single-precision copy of the kernel then go to XRange,
 * which writes the bounds.
 */
#include "ComClass/relaxation/ConfidenceRange.h"

#include "ComClass/common/Boundary.h"
#include "ComClass/common/ColumnMajor.h"
#include "ComClass/common/Counts.h"
#include "ComClass/common/Finite.h"
#include "ComClass/inversion/Estimates.h"
#include "ComClass/relaxation/Kernel.h"

#include <cmath>
#include <new>
#include <optional>
#include <vector>

namespace zelt::relaxation {

float ModelMisfit(const double* a, const float* x, const float* y, std::int32_t ndata, std::int32_t nt2) {
    const ColumnMajor<const double> A(a, ndata);
    float sum = 0.0f;
    for (int i = 1; i <= ndata; ++i) {
        float prediction = 0.0f;
        for (int j = 1; j <= nt2; ++j)
            prediction = static_cast<float>(prediction + static_cast<double>(x[j - 1]) * A(i, j));
        const float residual = prediction - y[i - 1];
        sum = sum + residual * residual;
    }
    // With few data per unknown the degrees of freedom would be tiny or
    // negative: the plain mean square is used instead.
    const std::int64_t divisor = static_cast<std::int64_t>(ndata) < 3 * static_cast<std::int64_t>(nt2)
                                     ? ndata
                                     : static_cast<std::int64_t>(ndata) - nt2;
    // With 100 data and 64 unknowns, 100 < 192, so the mean is over 100. With 300 data it is over
    // 300 - 64 = 236.
    return std::sqrt(sum / static_cast<float>(divisor));
}

bool GetConfidenceRange(std::int32_t ndata, const float* t, const float* y, std::int32_t nt2, const float* t2,
                        const float* x, float* xlow, float* xhigh, std::int32_t imode, float conf) {
    // Every failure returns before any bound is written.
    if (!ValidShapes({{ndata, nt2}})) return false;
    if (!AllFinite(t, static_cast<std::size_t>(ndata)) || !AllFinite(y, static_cast<std::size_t>(ndata)) ||
        !AllFinite(t2, static_cast<std::size_t>(nt2)) || !AllFinite(x, static_cast<std::size_t>(nt2)))
        return false;
    const std::optional<DecayProblem> problem = MakeDecayProblem(ndata, t, y, nt2, t2);
    // Only a failed allocation gives nothing here.
    if (!problem) return false;
    std::vector<float> af;  // the kernel rounded to single precision
    try {
        // Each element is rounded to single precision as it is copied.
        af.assign(problem->a.begin(), problem->a.end());
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The misfit uses the double kernel, and XRange the rounded copy.
    const float sigma = ModelMisfit(problem->a.data(), x, y, ndata, nt2);
    return inversion::XRange(sigma, af.data(), x, ndata, nt2, xlow, xhigh, imode, conf);
}

}  // namespace zelt::relaxation

ZELT_EXPORT void GETCONFIDENCERANGE(const std::int32_t* NDATA, const float* T, const float* Y, const std::int32_t* NT2,
                                    const float* T2, const float* X, float* XLOW, float* XHIGH,
                                    const std::int32_t* IMODE, const float* CONF) {
    zelt::RunAtBoundary(
        [&] { zelt::relaxation::GetConfidenceRange(*NDATA, T, Y, *NT2, T2, X, XLOW, XHIGH, *IMODE, *CONF); });
}
ZELT_DECORATED(GETCONFIDENCERANGE, 40)
