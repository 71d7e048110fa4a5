#pragma once
// Robust M-estimation of a decay record.
//
// The record is fitted by the multi-exponential model through the
// pseudo-inverse of the relaxation kernel (plain least squares), and the data
// are then replaced, pass after pass, by pseudo-observations
//     y*_i = ycal_i + w(r_i / s) * r_i,
// r_i being the residual, s a scale and w a weight function: a sample whose
// normalised residual is large is pulled towards the fitted curve. A first
// phase uses Huber's weight with a scale re-estimated on every pass: the
// spread of the residuals, divided from the second pass on by sqrt(0.7784),
// 0.7784 being E[psi(z)^2] of Huber's psi at 1.5 for unit normal z, so that the
// spread of winsorised residuals estimates the noise level again. A second
// phase uses Thomson's weight at the scale the first phase ended with.
#include "ComClass/common/Export.h"

#include <cstdint>

namespace zelt::relaxation {

// The single-precision constants, widened.
inline constexpr double kHuberLimit = 1.5;
inline constexpr double kHuberConsistency = static_cast<double>(0.7784f);  // 0.7784000039100647
inline constexpr double kThomsonBeta = static_cast<double>(2.8f);          // 2.799999952316284
inline constexpr double kScaleTolerance = static_cast<double>(0.01f);      // 0.009999999776482582
inline constexpr int kHuberPasses = 50;
inline constexpr int kThomsonPasses = 5;

// Huber's weight: 1 for |r| < 1.5, else 1.5 / |r|.
double HuberWeight(double r);
// Thomson's weight exp(-exp(beta (|r| - beta))), beta = 2.8.
double ThomsonWeight(double r);
// beta = sqrt(2 ln n), the expected largest of n standard normal values; the
// product and the root are rounded to single precision.
float QBetaC(std::int32_t n);
// Thomson's weight in single precision with beta = QBetaC(n).
float ThomsonW(float r, std::int32_t n);

using WeightFunction = double (*)(double);

// yout(i) = ycal(i) + w(dely(i) / scale) * dely(i), i = 1..ndata.
void ModifyY(const double* ycal, const double* dely, double scale, WeightFunction weight, std::int32_t ndata,
             double* yout);

// Cleans the record (t, y) of ndata samples with the relaxation-time grid t2
// (nt2 points), fitting through the pseudo-inverse of the kernel over its
// resolvable directions (inversion::kResolvableRatio): ymod receives the pseudo-data
// after the last pass, dely the residuals of that pass (before it replaced the
// data). Returns false, with ymod and dely unwritten, when a count is below 1,
// the record or the grid hold NaN or an infinity, storage cannot be had, the
// decomposition does not converge (or its kernel is not finite), the scale is
// not a finite number, or a result lies beyond the single-precision range. A scale of exactly 0 (the model fits the data exactly)
// ends the iteration with the data unchanged.
bool RmeProcess(std::int32_t ndata, const float* t, const float* y, float* ymod, float* dely, std::int32_t nt2,
                const float* t2);

}  // namespace zelt::relaxation

ZELT_EXPORT void RME_PROCESS(const std::int32_t* NDATA, const float* T, const float* Y, float* YMOD, float* DELY,
                             const std::int32_t* NT2, const float* T2, std::int32_t* IERR);
