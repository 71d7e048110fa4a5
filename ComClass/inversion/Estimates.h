#pragma once
// Estimates from a kernel or its decomposition, residuals and their spread,
// confidence ranges of a model.
//
// Matrices are column-major with 1-based indices in the comments; M data rows,
// N unknowns. A decomposition is read in the form of Decomposition.h: the
// singular values on the diagonal of the M x N matrix S, U (M x M), and V
// (N x N) holding the right singular vectors as rows.
//
// The internal functions return false when they wrote nothing: a count below
// 1, a matrix of more than 2^31 - 1 elements, or (XRange) input holding NaN or
// an infinity, a decomposition that failed or could not get its storage, or
// bounds beyond the single-precision range. The exported routines have no
// status and drop that result; they also write nothing when what they read
// holds NaN or an infinity, or when a result would leave the double range.
#include "ComClass/common/Export.h"

#include <cstdint>

namespace zelt::inversion {

// yout (nr) = a (nr x nc) * xin (nc), each sum from 0 in order of the columns.
bool LsEstimate(const double* xin, const double* a, double* yout, std::int32_t nr, std::int32_t nc);

// Damped least-squares solution x (n) = V * diag(s / (s^2 + alpha)) * U^T * y
// over the first K singular values, K being the number of non-zero ones; with
// alpha = 0 the pseudo-inverse solution. Needs no work storage: each element
// of the solution operator is formed where it is applied.
bool SvdEstimate(const double* y, const double* u, const double* s, const double* v, double alpha, double* x,
                 std::int32_t m, std::int32_t n);
// The same over the first `count` singular values only (count <= min(m, n)).
bool SvdEstimateOver(const double* y, const double* u, const double* s, const double* v, double alpha, double* x,
                     std::int32_t m, std::int32_t n, int count);

// ycal = a * x, dely = yobs - ycal, and sigma, the spread of dely about its
// own mean: sqrt(sum (dely - mean)^2 / m), the sum undivided when m = 2.
bool GetResidual(const double* yobs, const double* a, const double* x, double* ycal, double* dely, double& sigma,
                 std::int32_t m, std::int32_t n);

// The single-precision constants of the confidence ranges.
inline constexpr double kRangeCutoff = static_cast<double>(1e-8f);  // 9.99999993922529E-9
inline constexpr float kZ95 = 1.96f;
inline constexpr float kZ90 = 1.65f;

// Lower and upper bounds of each unknown of x from the kernel af (m x n,
// single precision, decomposed in double) and the misfit sigma: the standard
// deviation dx_j * sigma of unknown j over the singular values not below
// kRangeCutoff, times z (1.96 when |conf - 95| < 2, else 1.65); imode 1 adds
// and subtracts it, every other imode multiplies by exp(-+ ...). Nothing is
// written when sigma, conf, af or x hold NaN or an infinity, when the
// decomposition fails or its storage cannot be allocated, or when a bound
// lies beyond the single-precision range.
bool XRange(float sigma, const float* af, const float* x, std::int32_t m, std::int32_t n, float* xlow, float* xhigh,
            std::int32_t imode, float conf);

}  // namespace zelt::inversion

ZELT_EXPORT void LS_ESTIMATE(const double* XIN, const double* A, double* YOUT, const std::int32_t* NR,
                             const std::int32_t* NC);
ZELT_EXPORT void SVD_ESTIMATE(const double* Y, const double* U, const double* S, const double* V, const double* ALPHA,
                              double* X, const std::int32_t* M, const std::int32_t* N);
ZELT_EXPORT void GET_RESIDUAL(const double* YOBS, const double* A, const double* X, double* YCAL, double* DELY,
                              double* SIGMA, const std::int32_t* M, const std::int32_t* N);
ZELT_EXPORT void X_RANGE(const float* SIGMA, const float* AF, const float* X, const std::int32_t* M,
                         const std::int32_t* N, float* XLOW, float* XHIGH, const std::int32_t* IMODE,
                         const float* CONF);
