#pragma once
// What the solver entries (Solvers.h), the elimination behind them
// (EliminationSolver.h) and the solver log (SolverLog.h) share: the failure
// statuses, what a solver writes besides its results, and the counts a
// logging solver keeps between calls. It includes none of them, so that they
// all include it and none includes another for these.
#include <cstdint>

namespace zelt::inversion {

// The allocation and decomposition statuses of SVD_MINLEN_WITHOUTD; every
// other failure of every solver sets 1.
inline constexpr std::int32_t kMinLenAllocationFailure = 10;
inline constexpr std::int32_t kMinLenDecompositionFailure = 11;
inline constexpr std::int32_t kSolverFailure = 1;

// What the solver writes besides its results.
enum class SolverOutput {
    None,
    MinimumLengthLog,  // "A.txt" in the minimum-length layout
    NonNegativeLog,    // "A.txt" in the non-negative layout, with every pass's fit
    SmoothDumps,       // the files of SmoothDumps.h
};

// The counts one logging solver keeps for the first record of its next log:
// its latest call's NK (after the removals) and NDATA; 0 after loading.
struct KeptCounts {
    std::int32_t nk = 0;
    std::int32_t ndata = 0;
};

}  // namespace zelt::inversion
