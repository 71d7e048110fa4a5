#include "ComClass/relaxation/RobustEstimation.h"

#include "ComClass/common/Boundary.h"
#include "ComClass/common/ColumnMajor.h"
#include "ComClass/common/Counts.h"
#include "ComClass/common/Finite.h"
#include "ComClass/inversion/Decomposition.h"
#include "ComClass/inversion/Estimates.h"
#include "ComClass/relaxation/Kernel.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace zelt::relaxation {

double HuberWeight(double r) {
    const double size = std::fabs(r);
    return size < kHuberLimit ? 1.0 : kHuberLimit / size;
}

double ThomsonWeight(double r) { return std::exp(-std::exp(kThomsonBeta * (std::fabs(r) - kThomsonBeta))); }

float QBetaC(std::int32_t n) {
    const float twiceLog = static_cast<float>(2.0 * std::log(static_cast<double>(n)));
    return static_cast<float>(std::sqrt(static_cast<double>(twiceLog)));
}

float ThomsonW(float r, std::int32_t n) {
    const float beta = QBetaC(n);
    return std::exp(-std::exp(beta * (std::fabs(r) - beta)));
}

void ModifyY(const double* ycal, const double* dely, double scale, WeightFunction weight, std::int32_t ndata,
             double* yout) {
    for (std::int32_t i = 0; i < ndata; ++i) yout[i] = ycal[i] + weight(dely[i] / scale) * dely[i];
}

namespace {

// The work storage of one call, all double precision.
struct RmeWork {
    RmeWork(DecayProblem&& problem, std::int32_t ndata, std::int32_t nt2)
        : p(std::move(problem)), ycal(ndata), dely(ndata), decomposed(p.a), ainv(Elements(nt2, ndata)),
          u(Elements(ndata, ndata)), v(Elements(nt2, nt2)), ka(std::max(ndata, nt2) + 1), e(ka), s(ka), w(ka) {}
    DecayProblem p;  // the record, whose amplitudes serve as the pseudo-data, the kernel and the model
    std::vector<double> ycal, dely;
    std::vector<double> decomposed;  // a copy of the kernel that the decomposition consumes
    std::vector<double> ainv;        // nt2 x ndata
    std::vector<double> u, v;        // the decomposition of A
    std::int32_t ka;
    std::vector<double> e, s, w;  // work vectors of the decomposition
};

// The pseudo-inverse of the kernel over the directions the data can resolve.
// The exponential kernel is severely ill-conditioned: on a grid of a few dozen
// relaxation times its singular values fall far below the rounding level of
// the single-precision amplitudes, and dividing by them amplifies rounding and
// noise without bound (the pseudo-data of a 64-point grid come out wrong by
// orders of magnitude). Singular values below inversion::kResolvableRatio
// times the largest, zero ones included, are left out. False when the
// decomposition does not converge.
bool ResolvablePseudoInverse(RmeWork& w, std::int32_t ndata, std::int32_t nt2) {
    if (inversion::Svd(w.decomposed.data(), ndata, nt2, w.u.data(), w.v.data(), inversion::kInverseTolerance, w.ka,
                       w.e.data(), w.s.data(), w.w.data()) != 0)
        return false;
    const ColumnMajor<const double> S(w.decomposed.data(), ndata), U(w.u.data(), ndata), V(w.v.data(), nt2);
    const ColumnMajor<double> AINV(w.ainv.data(), nt2);
    const int rank = inversion::ResolvableRank(w.decomposed.data(), ndata, nt2);
    // AINV(i, j) = sum_k V(k, i) / s_k * U(j, k), V holding the right vectors as rows.
    for (int i = 1; i <= nt2; ++i) {
        for (int j = 1; j <= ndata; ++j) {
            double sum = 0.0;
            for (int k = 1; k <= rank; ++k) sum += (V(k, i) / S(k, k)) * U(j, k);
            AINV(i, j) = sum;
        }
    }
    return true;
}

// One pass: the least-squares model of the pseudo-data, the prediction, the
// residuals and their spread.
double FitPass(RmeWork& w, std::int32_t ndata, std::int32_t nt2) {
    inversion::LsEstimate(w.p.y.data(), w.ainv.data(), w.p.x.data(), nt2, ndata);
    double spread = 0.0;
    inversion::GetResidual(w.p.y.data(), w.p.a.data(), w.p.x.data(), w.ycal.data(), w.dely.data(), spread, ndata, nt2);
    return spread;
}

bool RelativeChangeSmall(double previous, double current) {
    return std::fabs(previous - current) / current <= kScaleTolerance;
}

}  // namespace

bool RmeProcess(std::int32_t ndata, const float* t, const float* y, float* ymod, float* dely, std::int32_t nt2,
                const float* t2) {
    if (!ValidShapes({{ndata, nt2}, {ndata, ndata}, {nt2, nt2}})) return false;
    if (!AllFinite(t, static_cast<std::size_t>(ndata)) || !AllFinite(y, static_cast<std::size_t>(ndata)) ||
        !AllFinite(t2, static_cast<std::size_t>(nt2)))
        return false;
    std::optional<DecayProblem> problem = MakeDecayProblem(ndata, t, y, nt2, t2);
    if (!problem) return false;
    std::optional<RmeWork> work;
    try {
        work.emplace(std::move(*problem), ndata, nt2);
    } catch (const std::bad_alloc&) {
        return false;
    }
    RmeWork& w = *work;
    if (!ResolvablePseudoInverse(w, ndata, nt2)) return false;

    // Huber phase: the scale follows the residuals until it settles.
    double scale = 0.0;
    bool exactFit = false;
    double factor = 1.0;
    double previousScale = 0.0;
    for (int pass = 1;; ++pass) {
        scale = FitPass(w, ndata, nt2) / std::sqrt(factor);
        if (!std::isfinite(scale)) return false;
        if (scale == 0.0) {
            // The model fits the pseudo-data exactly: nothing to pull back.
            exactFit = true;
            break;
        }
        ModifyY(w.ycal.data(), w.dely.data(), scale, HuberWeight, ndata, w.p.y.data());
        if (pass >= kHuberPasses || RelativeChangeSmall(previousScale, scale)) break;
        previousScale = scale;
        factor = kHuberConsistency;
    }

    // Thomson phase at the final Huber scale; the spread only decides when
    // the pseudo-data have settled.
    if (!exactFit) {
        double previousSpread = 0.0;
        for (int pass = 0;; ++pass) {
            const double spread = FitPass(w, ndata, nt2);
            ModifyY(w.ycal.data(), w.dely.data(), scale, ThomsonWeight, ndata, w.p.y.data());
            if (pass >= kThomsonPasses || RelativeChangeSmall(previousSpread, spread)) break;
            previousSpread = spread;
        }
    }

    // Values beyond the single-precision range (a record near its limits) are
    // a failure, with nothing written.
    for (std::int32_t i = 0; i < ndata; ++i)
        if (!std::isfinite(static_cast<float>(w.p.y[i])) || !std::isfinite(static_cast<float>(w.dely[i]))) return false;
    for (std::int32_t i = 0; i < ndata; ++i) {
        ymod[i] = static_cast<float>(w.p.y[i]);
        dely[i] = static_cast<float>(w.dely[i]);
    }
    return true;
}

}  // namespace zelt::relaxation

ZELT_EXPORT void RME_PROCESS(const std::int32_t* NDATA, const float* T, const float* Y, float* YMOD, float* DELY,
                             const std::int32_t* NT2, const float* T2, std::int32_t* IERR) {
    *IERR = 1;
    zelt::RunAtBoundary([&] {
        if (zelt::relaxation::RmeProcess(*NDATA, T, Y, YMOD, DELY, *NT2, T2)) *IERR = 0;
    });
}
ZELT_DECORATED(RME_PROCESS, 32)
