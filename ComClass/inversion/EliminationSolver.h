#pragma once
// The one algorithm behind the library's non-negative solvers (Solvers.h):
// solve over the kept unknowns, remove the most negative one, solve again, and
// map the kept values back to the caller's unknowns through their labels. The
// non-negative least squares finishes from there to the optimum by Lawson and
// Hanson's active-set method (ActiveSetMethod.h). The switches below give
// each solver its differences.
#include "ComClass/inversion/SolverTypes.h"

#include <cstdint>

namespace zelt::inversion {

// How an outer pass (one decomposition of the kept kernel) solves.
enum class PassSolution {
    // Regularised normal equations (AK^T AK + GW * DIFF^T DIFF) X = AK^T Y,
    // with the chi-square test that halves GAMA (inner passes).
    Tikhonov,
    // Damped SVD solution, damping by the weight rule.
    Damped,
    // SVD solution over the resolvable singular values (no damping), then
    // the active-set method to the non-negative least-squares optimum (no
    // offset).
    Undamped,
};

// The weight GW (or damping) of a solution from GAMA.
enum class WeightRule {
    NoiseScaled,  // GAMA / (Y(1) / SIGMA): GAMA divided by the signal-to-noise ratio
    Fixed,        // GAMA itself
    Zero,         // 0; GAMA := 0 in the caller's variable at entry
};

struct SolverSwitches {
    bool offset;  // a constant offset D as last unknown
    PassSolution solution;
    int differenceOrder;    // Tikhonov: 1 first, 2 second differences
    double plainThreshold;  // singular values >= this (and above the rounding level) form the plain solution; < 0: none
    WeightRule weight;
    std::int32_t allocationFailure;     // status of work storage that cannot be allocated
    std::int32_t decompositionFailure;  // status of a decomposition or inversion that fails
    SolverOutput output;
    KeptCounts* kept;  // with a log: the solver's own counts
};

// One call: SOLVER_ENTRY and, with the offset, d.
struct SolverCall {
    const double* a;
    double* x;
    double* d;  // null without offset
    const double* y;
    std::int32_t ndata;
    std::int32_t nunk;
    const double* labels;
    double& gama;
    std::int32_t& ierr;
};

// Every other failure sets kSolverFailure (SolverTypes.h): a refused call
// (counts, a kernel or data holding NaN or an infinity, a zero Y(1) that would
// divide a non-zero GAMA) and a model that is not finite.
void SolveByElimination(const SolverSwitches& switches, const SolverCall& call) noexcept;

}  // namespace zelt::inversion
