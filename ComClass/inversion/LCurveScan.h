#pragma once
// L-curve scans of the regularisation parameter.
//
// For a falling sequence of parameters GAMA the scans solve the Tikhonov
// problem
//     (A^T A + GAMA * D^T D) x = A^T y
// with D the first-difference (flattest model) or the second-difference
// (smoothest model) operator, and tabulate the squared residual norm |y - A x|^2
// against the squared roughness |D x|^2 (and, for the smoothest model, the
// squared model norm |x|^2): the points of an L-curve, from which a parameter
// can be chosen by eye. They choose nothing and hand back no model.
//
// The sequence starts at s_1 / 10 (s_1 the largest singular value of A) and
// halves GAMA after each pass; the scan stops at the first halved value not
// above 100 * s_k (s_k the last singular value, k = min(NDATA, NUNK)), or when
// GAMA is no longer a positive finite number, and returns that value. The
// number of passes is max(1, ceil(log2(s_1 / (1000 s_k)))) for s_k > 0.
//
// Files in the working directory, each replaced (a file that cannot be opened
// is skipped): the table ("L2SMOOTH.txt" or "L2SIMPLE.txt", a header and one
// (1X,15(E12.5,2X)) row per pass), "ASINGULAR.DAT" (s_k and s_k / s_1 per
// line), "temp.txt" (y, A x and the residual per datum, rewritten every pass)
// and, for the flattest model, "SIMPLEW.DAT" and "SIMPLEF.DAT" (D^T D in
// (100F5.2,1X), rewritten every pass).
#include "ComClass/common/Export.h"
#include "ComClass/inversion/Solvers.h"

#include <cstdint>

namespace zelt::inversion {

enum class Roughness {
    FirstDifference,   // flattest model, table "L2SIMPLE.txt"
    SecondDifference,  // smoothest model, table "L2SMOOTH.txt"
};

// The scan of one roughness operator on the column-major kernel a (ndata x
// nunk) and data y. gama receives the value at which the scan stopped (the
// value of the failing pass when a normal matrix cannot be inverted; unchanged
// when the call is refused, its storage cannot be allocated or the kernel
// cannot be decomposed). ierr is set to 1 on every failure, and is never
// cleared. A kernel or data holding NaN or an infinity is refused before any
// file is written; a kernel whose decomposition fails (its storage, its
// sweeps, or singular values beyond the double range) ends the call after the
// table's header, with no row.
void ScanRegularization(Roughness roughness, const double* a, const double* y, std::int32_t ndata, std::int32_t nunk,
                        double& gama, std::int32_t& ierr);

}  // namespace zelt::inversion

// SOLVER_ENTRY; X is neither read nor written, the labels T2 play no part.
ZELT_EXPORT zelt::inversion::SolverEntry OPTIMIZE_REGULARIZATION_PARAMETER_WITH_SVD_SMOOTH_WITHOUTD;
ZELT_EXPORT zelt::inversion::SolverEntry OPTIMIZE_REGULARIZATION_PARAMETER_WITH_SVD_SIMPLE_WITHOUTD;
