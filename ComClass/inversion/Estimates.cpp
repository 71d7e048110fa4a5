/*
 * Forms linear estimates from a kernel or from a decomposition in the return form of
 * Decomposition.h: a matrix-vector product, the damped singular-value solution, residuals with
 * their spread, and error ranges of the unknowns. The internal functions check only the shapes and
 * then compute. The exported wrappers first check that everything read is finite, compute into
 * storage of their own, and copy to the caller's arrays only when every result is finite.
 * SvdEstimate counts the non-zero singular values and hands the count to SvdEstimateOver. XRange
 * decomposes a double copy of its single-precision kernel with GetUav before it forms the bounds.
 */
#include "ComClass/inversion/Estimates.h"

#include "ComClass/common/Boundary.h"
#include "ComClass/common/ColumnMajor.h"
#include "ComClass/common/Counts.h"
#include "ComClass/common/Finite.h"
#include "ComClass/inversion/Decomposition.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace zelt::inversion {

bool LsEstimate(const double* xin, const double* a, double* yout, std::int32_t nr, std::int32_t nc) {
    if (!ValidShapes({{nr, nc}})) return false;
    const ColumnMajor<const double> A(a, nr);
    // Each output element is row i of A (nr x nc) times xin, so xin has nc elements and yout has
    // nr.
    for (int i = 1; i <= nr; ++i) {
        yout[i - 1] = 0.0;
        for (int j = 1; j <= nc; ++j) yout[i - 1] += A(i, j) * xin[j - 1];
    }
    return true;
}

bool SvdEstimate(const double* y, const double* u, const double* s, const double* v, double alpha, double* x,
                 std::int32_t m, std::int32_t n) {
    if (!ValidShapes({{m, n}, {m, m}, {n, n}})) return false;
    // K counts the non-zero singular values; after a converged decomposition
    // they are the first K, and the zero ones (null space) are left out.
    const ColumnMajor<const double> S(s, m);
    const int kmin = std::min(m, n);
    int kcount = 0;
    for (int k = 1; k <= kmin; ++k)
        if (S(k, k) != 0.0) ++kcount;
    return SvdEstimateOver(y, u, s, v, alpha, x, m, n, kcount);
}

bool SvdEstimateOver(const double* y, const double* u, const double* s, const double* v, double alpha, double* x,
                     std::int32_t m, std::int32_t n, int kcount) {
    if (!ValidShapes({{m, n}, {m, m}, {n, n}})) return false;
    const ColumnMajor<const double> S(s, m), U(u, m), V(v, n);

    // Row i of the solution operator WS (n x m), element by element, applied
    // to y at once: X(i) = sum_j WS(i, j) * Y(j).
    for (int i = 1; i <= n; ++i) {
        double xi = 0.0;
        for (int j = 1; j <= m; ++j) {
            double ws = 0.0;
            // Only the first kcount singular values take part, so a caller can cut the solution
            // off below any rank. The cost is n * m * kcount products, because WS is formed
            // element by element and never stored.
            for (int k = 1; k <= kcount; ++k) {
                const double sk = S(k, k);
                // With alpha = 0 the factor sk / (sk^2 + alpha) is 1/sk, the plain pseudo-inverse;
                // for example sk = 2 gives 2/4 = 0.5. With alpha = 4 it gives 2/8 = 0.25, so small
                // singular values are damped rather than inverted.
                ws += (V(k, i) * sk) / (sk * sk + alpha) * U(j, k);
            }
            xi += ws * y[j - 1];
        }
        x[i - 1] = xi;
    }
    return true;
}

bool GetResidual(const double* yobs, const double* a, const double* x, double* ycal, double* dely, double& sigma,
                 std::int32_t m, std::int32_t n) {
    if (!ValidShapes({{m, n}})) return false;
    const ColumnMajor<const double> A(a, m);
    for (int i = 1; i <= m; ++i) {
        double sum = 0.0;
        for (int j = 1; j <= n; ++j) sum += A(i, j) * x[j - 1];
        ycal[i - 1] = sum;
        dely[i - 1] = yobs[i - 1] - ycal[i - 1];
    }
    double mean = 0.0;
    for (int i = 0; i < m; ++i) mean += dely[i];
    mean /= m;
    // The spread is taken about the residuals' mean, so a constant shift of every residual leaves
    // sigma unchanged.
    double spread = 0.0;
    for (int i = 0; i < m; ++i) spread += (dely[i] - mean) * (dely[i] - mean);
    // Two data are not divided by m: residuals 1 and 3 give mean 2, spread 2 and sigma sqrt(2).
    // Four residuals 1, 1, 3, 3 give spread 4 / 4, so sigma is 1.
    sigma = m == 2 ? std::sqrt(spread) : std::sqrt(spread / m);
    return true;
}

bool XRange(float sigma, const float* af, const float* x, std::int32_t m, std::int32_t n, float* xlow, float* xhigh,
            std::int32_t imode, float conf) {
    if (!ValidShapes({{m, n}, {m, m}, {n, n}})) return false;
    if (!std::isfinite(sigma) || !std::isfinite(conf) || !AllFinite(af, Elements(m, n)) ||
        !AllFinite(x, static_cast<std::size_t>(n)))
        return false;
    // Allocation failure is caught and returned as false, so the caller's bounds stay untouched.
    std::vector<double> a, u, v;
    std::vector<float> low, high;  // the bounds, written out when all are finite
    try {
        a.resize(Elements(m, n));
        u.resize(Elements(m, m));
        v.resize(Elements(n, n));
        low.resize(static_cast<std::size_t>(n));
        high.resize(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::copy(af, af + a.size(), a.begin());
    // The decomposition runs on the copy in a, which is destroyed. A status other than 0 ends the
    // call with nothing written.
    if (GetUav(u.data(), a.data(), v.data(), m, n) != 0) return false;
    const ColumnMajor<const double> S(a.data(), m), V(v.data(), n);

    // Any confidence within 2 of 95 selects kZ95; every other value selects kZ90.
    const double z = std::fabs(conf - 95.0f) < 2.0f ? kZ95 : kZ90;
    const int kmin = std::min(m, n);
    for (int j = 1; j <= n; ++j) {
        // dx^2 = sum_k v_jk^2 / s_k^2, accumulated in single precision.
        float dx = 0.0f;
        for (int k = 1; k <= kmin; ++k) {
            const double sk = S(k, k);
            // The singular values descend, so once one falls below kRangeCutoff all later ones do
            // too, and the sum stops there.
            if (sk < kRangeCutoff) break;
            const double term = V(k, j) / sk;
            // Each term is computed in double but added and stored in single precision, as the
            // comment above states.
            dx = static_cast<float>(dx + term * term);
        }
        dx = static_cast<float>(std::sqrt(static_cast<double>(dx)));
        const double halfWidth = static_cast<double>(dx) * z * static_cast<double>(sigma);
        const double xj = x[j - 1];
        // Mode 1 gives additive bounds: x = 2 with half-width 0.5 gives 1.5 and 2.5. Any other
        // mode gives multiplicative bounds, x times exp(-0.5) and exp(0.5), about 1.213 and 3.297.
        if (imode == 1) {
            low[j - 1] = static_cast<float>(xj - halfWidth);
            high[j - 1] = static_cast<float>(xj + halfWidth);
        } else {
            low[j - 1] = static_cast<float>(xj * std::exp(-halfWidth));
            high[j - 1] = static_cast<float>(xj * std::exp(halfWidth));
        }
    }
    // Bounds beyond the single-precision range (a wide range in the
    // multiplicative mode, or a kernel with tiny singular values) are none.
    if (!AllFinite(low.data(), low.size()) || !AllFinite(high.data(), high.size())) return false;
    std::copy(low.begin(), low.end(), xlow);
    std::copy(high.begin(), high.end(), xhigh);
    return true;
}

}  // namespace zelt::inversion

using namespace zelt;
using namespace zelt::inversion;

namespace {

// The exported estimates write their results only when everything they read
// and everything they computed is finite; the results are formed in storage
// of their own first.
bool WriteFinite(const std::vector<double>& result, double* out) {
    // When a result is not finite, the output stays untouched and the call reports nothing
    // further.
    if (!zelt::AllFinite(result.data(), result.size())) return false;
    std::copy(result.begin(), result.end(), out);
    return true;
}

}  // namespace

ZELT_EXPORT void LS_ESTIMATE(const double* XIN, const double* A, double* YOUT, const std::int32_t* NR,
                             const std::int32_t* NC) {
    zelt::RunAtBoundary([&] {
        const std::int32_t nr = *NR, nc = *NC;
        if (!ValidShapes({{nr, nc}}) || !zelt::AllFinite(XIN, static_cast<std::size_t>(nc)) ||
            !zelt::AllFinite(A, Elements(nr, nc)))
            return;
        std::vector<double> yout(static_cast<std::size_t>(nr));
        // The return value of WriteFinite is dropped, so a non-finite product leaves YOUT as it
        // was with no status.
        if (LsEstimate(XIN, A, yout.data(), nr, nc)) WriteFinite(yout, YOUT);
    });
}
ZELT_DECORATED(LS_ESTIMATE, 20)

ZELT_EXPORT void SVD_ESTIMATE(const double* Y, const double* U, const double* S, const double* V, const double* ALPHA,
                              double* X, const std::int32_t* M, const std::int32_t* N) {
    zelt::RunAtBoundary([&] {
        const std::int32_t m = *M, n = *N;
        if (!ValidShapes({{m, n}, {m, m}, {n, n}}) || !std::isfinite(*ALPHA) ||
            !zelt::AllFinite(Y, static_cast<std::size_t>(m)))
            return;
        // What the estimate reads: the diagonal of S, U's first min(m, n)
        // columns and V's first min(m, n) rows.
        const std::size_t kmin = static_cast<std::size_t>(std::min(m, n));
        // A stride of m + 1 walks the diagonal of S, so only its kmin singular values are checked
        // and not the whole matrix.
        if (!zelt::AllFinite(S, kmin, static_cast<std::size_t>(m) + 1) ||
            !zelt::AllFinite(U, static_cast<std::size_t>(m) * kmin))
            return;
        // V holds the right singular vectors as rows, so row k is read with stride n starting at
        // element k.
        for (std::size_t k = 0; k < kmin; ++k)
            if (!zelt::AllFinite(V + k, static_cast<std::size_t>(n), static_cast<std::size_t>(n))) return;
        std::vector<double> x(static_cast<std::size_t>(n));
        if (SvdEstimate(Y, U, S, V, *ALPHA, x.data(), m, n)) WriteFinite(x, X);
    });
}
ZELT_DECORATED(SVD_ESTIMATE, 32)

ZELT_EXPORT void GET_RESIDUAL(const double* YOBS, const double* A, const double* X, double* YCAL, double* DELY,
                              double* SIGMA, const std::int32_t* M, const std::int32_t* N) {
    zelt::RunAtBoundary([&] {
        const std::int32_t m = *M, n = *N;
        if (!ValidShapes({{m, n}}) || !zelt::AllFinite(YOBS, static_cast<std::size_t>(m)) ||
            !zelt::AllFinite(A, Elements(m, n)) || !zelt::AllFinite(X, static_cast<std::size_t>(n)))
            return;
        std::vector<double> ycal(static_cast<std::size_t>(m)), dely(ycal.size());
        double sigma = 0.0;
        if (!GetResidual(YOBS, A, X, ycal.data(), dely.data(), sigma, m, n)) return;
        // Sigma and both residual vectors must all be finite before any of YCAL, DELY or SIGMA is
        // written.
        if (!std::isfinite(sigma) || !zelt::AllFinite(ycal.data(), ycal.size()) ||
            !zelt::AllFinite(dely.data(), dely.size()))
            return;
        std::copy(ycal.begin(), ycal.end(), YCAL);
        std::copy(dely.begin(), dely.end(), DELY);
        *SIGMA = sigma;
    });
}
ZELT_DECORATED(GET_RESIDUAL, 32)

ZELT_EXPORT void X_RANGE(const float* SIGMA, const float* AF, const float* X, const std::int32_t* M,
                         const std::int32_t* N, float* XLOW, float* XHIGH, const std::int32_t* IMODE,
                         const float* CONF) {
    // The status of XRange is dropped, so a refused or failed call leaves XLOW and XHIGH
    // untouched.
    zelt::RunAtBoundary([&] { XRange(*SIGMA, AF, X, *M, *N, XLOW, XHIGH, *IMODE, *CONF); });
}
ZELT_DECORATED(X_RANGE, 36)
