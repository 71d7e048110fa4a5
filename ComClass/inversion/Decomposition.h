#pragma once
// Singular value decomposition, pseudo-inverse and matrix product.
//
// Matrices are double precision, column-major, with 1-based indices in the
// comments: element (i, j) of a matrix with M rows is at a[(i-1) + (j-1)*M].
//
// The decomposition form every routine of the library exchanges, A = U*S*V^T
// of an M x N matrix:
//   - the matrix argument comes back zero but for the diagonal S(j) = A(j, j),
//     j = 1..min(M, N), and the superdiagonal A(j, j+1) (with A(M, M+1) when
//     M < N); after a converged decomposition the diagonal holds the singular
//     values, non-negative and descending, and the superdiagonal is zero;
//   - U (M x M) holds the left singular vectors in its first min(M, N) columns;
//     when M > N its columns N+1..M keep what the caller put there;
//   - V (N x N) holds the right singular vectors as ROWS: V(k, j) is the j-th
//     component of the k-th right singular vector, so U*A*V reproduces the input.
// The status L is 0 when every singular value converged, otherwise the number
// of values still open when the 60-sweep budget of one value (or the budget of
// the loop's passes) ran out. It is 1 as well when the call is refused (a
// count below 1, a matrix of more than 2^31 - 1 elements, too little work
// storage, a matrix or tolerance holding NaN or an infinity) or its work
// storage cannot be allocated; nothing is written then. A matrix whose largest
// magnitude lies beyond 2^480 or below 2^-400 is decomposed scaled by a power
// of two (exactly); when a singular value then lies beyond the double range,
// L is 1 and the return form holds it as an infinity.
#include "ComClass/common/Export.h"

#include <cstdint>

namespace zelt::inversion {

// The convergence tolerances, single-precision constants widened to double.
inline constexpr double kUavTolerance = static_cast<double>(1e-7f);       // 1.0000000116860974E-7
inline constexpr double kInverseTolerance = static_cast<double>(1e-15f);  // 1.0000000036274937E-15
// The status of a refused call or of missing work storage.
inline constexpr std::int32_t kFailedStatus = 1;

// Directions of a decomposition whose singular value is below this fraction
// of the largest carry nothing the data can resolve: kernels such as the
// exponential one of decay records have singular values far below the
// rounding level of the data (single-precision amplitudes resolve about seven
// digits), and dividing by them amplifies rounding and noise without bound.
inline constexpr double kResolvableRatio = 1e-7;

// The number of leading singular values of a decomposition in the return form
// (s: m x n, the singular values on its diagonal, descending) that exceed
// kResolvableRatio times the largest; zero values never count.
int ResolvableRank(const double* s, std::int32_t m, std::int32_t n);

// The relative size below which a singular value of an m x n matrix cannot be
// told from zero: max(m, n) units of rounding of the largest, the customary
// bound of the rounding error the decomposition leaves in every singular value.
double RankTolerance(std::int32_t m, std::int32_t n);

// The number of leading singular values of a decomposition in the return form
// that exceed `ratio` times the largest; zero values never count.
int RankAbove(const double* s, std::int32_t m, std::int32_t n, double ratio);

// The rank to rounding: the number of leading singular values above
// RankTolerance(m, n) times the largest. The values below are rounding debris
// (of a rank-deficient matrix, or of a kernel such as the exponential one,
// whose smallest singular values lie at 1e-18 of the largest and beyond): none
// of their digits is the matrix's, and dividing by them gives a solution of
// their own choosing. The pseudo-inverse, the plain least-squares solutions of
// the regularised and minimum-length solvers and the least-squares solutions
// of the non-negative least squares' active-set method leave them out alike.
int RoundingRank(const double* s, std::int32_t m, std::int32_t n);

// Plane rotation (cs, sn) taking (f, g) to (r, 0); on return f = r and g = z,
// the reconstruction value (sn when |f| > |g|, else 1/cs when cs != 0, else 1).
void Sss(double& f, double& g, double& cs, double& sn);

// Golub-Kahan-Reinsch decomposition of a (m x n, destroyed) into the form
// above. eps is the relative tolerance of negligible elements: 0 stands for
// the rounding unit (exact to rounding); below 0 nothing is negligible and the
// sweep budget ends the call with L > 0. e, s and w are work vectors of
// ka >= max(m, n) elements. Returns L.
std::int32_t Svd(double* a, std::int32_t m, std::int32_t n, double* u, double* v, double eps, std::int32_t ka,
                 double* e, double* s, double* w);

// Svd with its own work storage and the tolerance eps. When the storage
// cannot be allocated, "CAN NOT ALLOCATE MEMORY" goes to the console and
// nothing is written. Returns L.
std::int32_t DecomposeWith(double* u, double* a, double* v, std::int32_t m, std::int32_t n, double eps);
// DecomposeWith the tolerance kUavTolerance.
std::int32_t GetUav(double* u, double* a, double* v, std::int32_t m, std::int32_t n);

// Pseudo-inverse ainv (n x m) = V * S^+ * U^T of a (m x n), decomposed with
// kInverseTolerance; a keeps the decomposition's return form. Singular values
// not above max(m, n) * DBL_EPSILON times the largest (zeros among them) are
// rounding debris of a rank-deficient matrix and are left out. ainv is written
// only when L = 0; L is 1 when an element of the pseudo-inverse would lie
// beyond the double range. Returns L.
std::int32_t GetAInv(double* a, std::int32_t m, std::int32_t n, double* ainv);

// c (m x k) = a (m x n) * b (n x k); c must not share storage with a or b.
// False (c untouched) when a count is refused. The exported BRMUL also leaves
// C untouched when A or B hold NaN or an infinity or the product leaves the
// double range.
bool BrMul(const double* a, const double* b, std::int32_t m, std::int32_t n, std::int32_t k, double* c);

// Self-test: decomposes a (destroyed) and writes every stage, the product
// U*A*V, the pseudo-inverse and the pseudo-inverse of that to "SVD_CHECK.DAT".
// A matrix holding NaN or an infinity is a console message and nothing else.
void CheckSvd(double* a, std::int32_t m, std::int32_t n);

}  // namespace zelt::inversion

// The exported routines: every argument by reference (see the functions above).
ZELT_EXPORT void SVD(double* A, const std::int32_t* M, const std::int32_t* N, double* U, double* V, std::int32_t* L,
                     const double* EPS, const std::int32_t* KA, double* E, double* S, double* W);
ZELT_EXPORT void GET_UAV(double* U, double* A, double* V, const std::int32_t* M, const std::int32_t* N,
                         std::int32_t* L);
ZELT_EXPORT void GET_A_INV(double* A, const std::int32_t* M, const std::int32_t* N, double* AINV, std::int32_t* L);
ZELT_EXPORT void BRMUL(const double* A, const double* B, const std::int32_t* M, const std::int32_t* N,
                       const std::int32_t* K, double* C);
ZELT_EXPORT void CHECK_SVD(double* A, const std::int32_t* M, const std::int32_t* N);
