#pragma once
// The library's solvers of Y ~ A * X for a non-negative model.
//
// Every solver takes the kernel A (ndata x nunk, column-major), the data Y
// (ndata), one label per unknown and a regularisation parameter GAMA, and
// returns the model X (nunk). Non-negativity is reached by elimination: while
// the smallest unknown of a solution is negative, that unknown (the lowest
// index among equal ones) leaves the problem and the rest is solved again.
// X is mapped back through the labels, compared for exact equality: a caller
// unknown receives the value of the first kept unknown with its label, and 0
// when none is kept. When the last amplitude leaves, X is all 0 (and the
// offset D the mean of Y).
//
//   flattest  (SIMPLE): Tikhonov solution (A^T A + GW * DIFF^T DIFF) X = A^T Y
//                       with first differences, GW = GAMA * SIGMA / Y(1);
//   smoothest (SMOOTH): the same with second differences; without offset
//                       GW = GAMA;
//   minimum length (MINLEN): damped SVD solution, damping GAMA * SIGMA / Y(1);
//   non-negative least squares (NNLS): the SVD solution over the singular
//                       values above 1e-7 of the largest (kResolvableRatio);
//                       from the elimination's model, Lawson and Hanson's
//                       active-set method (ActiveSetMethod.h) brings back
//                       removed unknowns that would lower the misfit, so that
//                       X is the optimum: w = A^T (Y - A X) vanishes where
//                       X > 0 and is not positive where X = 0, to the
//                       rounding of the parts of A_j and Y that the kept
//                       columns cannot reach, on columns of unit length, so
//                       that neither the scales of the columns nor those of
//                       the rows (data weighted by their own errors) keep it
//                       from the optimum; GAMA := 0 at entry.
// SIGMA is the spread of the residuals of the solution before (Estimates.h):
// after a decomposition, of the plain least-squares solution over the singular
// values above the rounding level of the largest (RoundingRank, as the
// pseudo-inverse keeps them) and at least 1e-25 (with the offset 1e-10).
// The regularised solvers halve GAMA in the caller's variable, at most three
// times a call, while the residuals' mean is large against their spread
// (chi-square above 1.05 * ndata). The WITHD solvers fit a constant offset D
// (in the units of Y), never removed, as an unknown beside the amplitudes.
// SVD_MINLEN_WITHD damps D together with the amplitudes through a column of
// ones, so that its balance between them depends on the units of A and Y: it
// suits kernels of about unit magnitude, such as the decay kernels
// exp(-t/T2) <= 1 of the T2 entry points. The regularised WITHD solvers leave
// D unregularised and give its column the height of the kernel's largest
// magnitude, which changes their result by rounding only and keeps it for
// kernels of any magnitude (in V, say). Their results, like those of the
// solvers without offset, do not depend on the units of A and Y (GAMA,
// weighing against A^T A, carries their square).
//
// Status: IERR is never cleared; on failure it is set and X and D keep what
// the caller passed. A call is refused with status 1, before anything is
// written (no log, GAMA untouched), when a count is below 1 or too large to
// address, when the kernel or the data hold NaN or an infinity, or when
// Y(1) = 0 must divide a non-zero GAMA. A model or offset that is not finite
// (it left the double range, or GAMA was not a number) is a failure with
// status 1 too, and so is an NNLS whose active-set method runs out of its
// budget (3 * NUNK returns). Work storage that cannot be allocated gives 1
// (SVD_MINLEN_WITHOUTD: 10), a decomposition or inversion that fails 1
// (SVD_MINLEN_WITHOUTD: 11).
// NDATA, NUNK, A, Y and the labels are only read.
//
// SVD_MINLEN_WITHOUTD and NNLS write the log "A.txt" (skipped when it cannot
// be opened; NNLS records every pass of the elimination and of the active-set
// method); SVD_SMOOTH_WITHOUTD writes the files of SmoothDumps.h. Calls must
// not overlap: the logs keep counts between calls.
#include "ComClass/common/Export.h"
#include "ComClass/inversion/SolverTypes.h"

#include <cstdint>

namespace zelt::inversion {

// The entries, exported and called within the library alike; every argument
// by reference. SOLVER_ENTRY: A, X, Y, NDATA, NUNK, T2, GAMA, IERR; the WITHD
// entries take D after X.
using SolverEntry = void(const double* A, double* X, const double* Y, const std::int32_t* NDATA,
                         const std::int32_t* NUNK, const double* T2, double* GAMA, std::int32_t* IERR);
using OffsetSolverEntry = void(const double* A, double* X, double* D, const double* Y, const std::int32_t* NDATA,
                               const std::int32_t* NUNK, const double* T2, double* GAMA, std::int32_t* IERR);

}  // namespace zelt::inversion

ZELT_EXPORT zelt::inversion::SolverEntry SVD_SIMPLE_WITHOUTD;
ZELT_EXPORT zelt::inversion::SolverEntry SVD_SMOOTH_WITHOUTD;
ZELT_EXPORT zelt::inversion::OffsetSolverEntry SVD_SIMPLE_WITHD;
ZELT_EXPORT zelt::inversion::OffsetSolverEntry SVD_SMOOTH_WITHD;
ZELT_EXPORT zelt::inversion::SolverEntry SVD_MINLEN_WITHOUTD;
ZELT_EXPORT zelt::inversion::OffsetSolverEntry SVD_MINLEN_WITHD;
ZELT_EXPORT zelt::inversion::SolverEntry NNLS;
