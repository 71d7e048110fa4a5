#include "ComClass/inversion/Solvers.h"

#include "ComClass/inversion/EliminationSolver.h"

namespace zelt::inversion {
namespace {

// Singular values that take part in the plain solution of a pass: those
// above the rounding level of the largest (RoundingRank) and at least these
// single-precision constants, widened (1.0000000195414814E-25 and
// 1.000000013351432E-10).
constexpr double kPlainFloor = static_cast<double>(1e-25f);
constexpr double kPlainFloorWithOffset = static_cast<double>(1e-10f);
constexpr double kNoPlainSolution = -1.0;

// The counts each logging solver keeps for its next log. They live as long as
// the loaded library: a fresh load starts them at 0.
KeptCounts minLenKept;
KeptCounts nnlsKept;

// clang-format off
// One row per solver: offset, pass solution, difference order, plain-solution
// threshold, weight rule, allocation and decomposition statuses, log, counts.
const SolverSwitches kSimpleWithoutD{false, PassSolution::Tikhonov, 1, kPlainFloor, WeightRule::NoiseScaled,
                                     kSolverFailure, kSolverFailure, SolverOutput::None, nullptr};
const SolverSwitches kSmoothWithoutD{false, PassSolution::Tikhonov, 2, kNoPlainSolution, WeightRule::Fixed,
                                     kSolverFailure, kSolverFailure, SolverOutput::SmoothDumps, nullptr};
const SolverSwitches kSimpleWithD{true, PassSolution::Tikhonov, 1, kPlainFloorWithOffset, WeightRule::NoiseScaled,
                                  kSolverFailure, kSolverFailure, SolverOutput::None, nullptr};
const SolverSwitches kSmoothWithD{true, PassSolution::Tikhonov, 2, kPlainFloorWithOffset, WeightRule::NoiseScaled,
                                  kSolverFailure, kSolverFailure, SolverOutput::None, nullptr};
const SolverSwitches kMinLenWithoutD{false, PassSolution::Damped, 0, kPlainFloor, WeightRule::NoiseScaled,
                                     kMinLenAllocationFailure, kMinLenDecompositionFailure,
                                     SolverOutput::MinimumLengthLog, &minLenKept};
const SolverSwitches kMinLenWithD{true, PassSolution::Damped, 0, kPlainFloorWithOffset, WeightRule::NoiseScaled,
                                  kSolverFailure, kSolverFailure, SolverOutput::None, nullptr};
const SolverSwitches kNnls{false, PassSolution::Undamped, 0, kNoPlainSolution, WeightRule::Zero,
                           kSolverFailure, kSolverFailure, SolverOutput::NonNegativeLog, &nnlsKept};
// clang-format on

void Solve(const SolverSwitches& switches, const double* A, double* X, double* D, const double* Y,
           const std::int32_t* NDATA, const std::int32_t* NUNK, const double* T2, double* GAMA, std::int32_t* IERR) {
    SolveByElimination(switches, {A, X, D, Y, *NDATA, *NUNK, T2, *GAMA, *IERR});
}

}  // namespace
}  // namespace zelt::inversion

// Each entry under its plain and its decorated name: SOLVER_ENTRY (8
// arguments, 32 bytes) or with the offset D after X (9 arguments, 36 bytes).
#define ZELT_SOLVER_ENTRY(NAME, SWITCHES)                                                                 \
    ZELT_EXPORT void NAME(const double* A, double* X, const double* Y, const std::int32_t* NDATA,         \
                          const std::int32_t* NUNK, const double* T2, double* GAMA, std::int32_t* IERR) { \
        zelt::inversion::Solve(SWITCHES, A, X, nullptr, Y, NDATA, NUNK, T2, GAMA, IERR);                  \
    }                                                                                                     \
    ZELT_DECORATED(NAME, 32)

#define ZELT_OFFSET_SOLVER_ENTRY(NAME, SWITCHES)                                                             \
    ZELT_EXPORT void NAME(const double* A, double* X, double* D, const double* Y, const std::int32_t* NDATA, \
                          const std::int32_t* NUNK, const double* T2, double* GAMA, std::int32_t* IERR) {    \
        zelt::inversion::Solve(SWITCHES, A, X, D, Y, NDATA, NUNK, T2, GAMA, IERR);                           \
    }                                                                                                        \
    ZELT_DECORATED(NAME, 36)

ZELT_SOLVER_ENTRY(SVD_SIMPLE_WITHOUTD, zelt::inversion::kSimpleWithoutD)
ZELT_SOLVER_ENTRY(SVD_SMOOTH_WITHOUTD, zelt::inversion::kSmoothWithoutD)
ZELT_OFFSET_SOLVER_ENTRY(SVD_SIMPLE_WITHD, zelt::inversion::kSimpleWithD)
ZELT_OFFSET_SOLVER_ENTRY(SVD_SMOOTH_WITHD, zelt::inversion::kSmoothWithD)
ZELT_SOLVER_ENTRY(SVD_MINLEN_WITHOUTD, zelt::inversion::kMinLenWithoutD)
ZELT_OFFSET_SOLVER_ENTRY(SVD_MINLEN_WITHD, zelt::inversion::kMinLenWithD)
ZELT_SOLVER_ENTRY(NNLS, zelt::inversion::kNnls)
