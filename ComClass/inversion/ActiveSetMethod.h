#pragma once
// Lawson and Hanson's active-set method for min |Y - A X| subject to X >= 0,
// which finishes the non-negative least squares from the model its
// elimination ends with (EliminationSolver.h).
//
// With w = A^T (Y - A X), X is the optimum when w_j = 0 wherever X_j > 0 and
// w_j <= 0 wherever X_j = 0. While a removed unknown has w_j > 0, the one of
// the steepest descent comes back, and the model descends towards the
// least-squares solution over the kept unknowns, stopping where the first of
// them reaches 0 (those at 0 leave) and solving again; each return lowers the
// misfit, so that no set of kept unknowns comes twice.
//
// The method works on the kernel's columns scaled to unit length, so that the
// scale of a column changes the path and the misfit by rounding only, and
// solves each least-squares problem by a Householder QR factorisation of the
// kept columns. The factorisation also gives the residual in its own
// coordinates: the part of Y that the kept columns cannot reach, and the part
// of each removed column they cannot reach. Their product is w_j, computed
// without first forming the residual Y - A X: when the rows of A differ in
// scale (data weighted by their own errors, say), the large rows' rounding in
// Y - A X, multiplied by their entries again, would swamp the w_j of the small
// rows, and the method would stop with those rows unfitted. The rounding of w_j
// in this form is that of the parts the kept columns cannot reach, so that it
// is judged against their lengths (tolerance below).
#include "ComClass/inversion/SolverLog.h"

#include <cstdint>
#include <vector>

namespace zelt::inversion {

// A non-negative model: the caller's indices (from 0, ascending) of the kept
// unknowns and their values.
struct NonNegativeModel {
    std::vector<std::int32_t> kept;
    std::vector<double> values;
};

// The optimum of min |y - A x|, x >= 0 (a: ndata x nunk, column-major), from
// the non-negative `model`. The method starts from the model's unknowns above
// 0, the largest terms first, leaving out (at 0) any whose column lies within
// rounding of the span of those before it. A model that is the least-squares
// solution over its unknowns to rounding, and that no removed unknown would
// improve, is the optimum already: it is kept as it is, and the log gains
// nothing. Otherwise every least-squares solve writes the log records of a
// pass ("L = " 0, the fit of the model held, the solution over the kept
// unknowns). A return that does not lower the misfit (rounding decides it) is
// undone, and its unknown is not offered again until the model changes. When
// the method ends above the misfit of the model it started from (rounding
// can make it so where columns nearly depend on each other), the start is
// kept.
//
// Returns 0 with the optimum in `model`, or kSolverFailure, `model` holding
// where the method stopped, when it runs out of its budget (3 * nunk returns,
// nunk + 1 solves per descent) or the lengths of the columns or the data leave
// the double range.
std::int32_t FinishNonNegative(const double* a, const double* y, std::int32_t ndata, std::int32_t nunk, SolverLog& log,
                               NonNegativeModel& model);

}  // namespace zelt::inversion
