#pragma once
// Every routine the library exports, with its decorated argument bytes (four
// per argument). The export test checks both names of each; every new export
// is added here.
namespace zelt_test {

struct ExportedRoutine {
    const char* name;
    int argumentBytes;
};

inline constexpr ExportedRoutine kExportedRoutines[] = {
    // Decomposition and pseudo-inverse
    {"SVD", 44},
    {"GET_UAV", 24},
    {"GET_A_INV", 20},
    {"BRMUL", 24},
    {"CHECK_SVD", 12},
    // Estimates, misfit, confidence ranges
    {"LS_ESTIMATE", 20},
    {"SVD_ESTIMATE", 32},
    {"GET_RESIDUAL", 32},
    {"X_RANGE", 36},
    // Regularised, minimum-length and non-negative solvers
    {"SVD_SIMPLE_WITHOUTD", 32},
    {"SVD_SMOOTH_WITHOUTD", 32},
    {"SVD_SIMPLE_WITHD", 36},
    {"SVD_SMOOTH_WITHD", 36},
    {"SVD_MINLEN_WITHOUTD", 32},
    {"SVD_MINLEN_WITHD", 36},
    {"NNLS", 32},
    // L-curve scans
    {"OPTIMIZE_REGULARIZATION_PARAMETER_WITH_SVD_SMOOTH_WITHOUTD", 32},
    {"OPTIMIZE_REGULARIZATION_PARAMETER_WITH_SVD_SIMPLE_WITHOUTD", 32},
    // Test entry
    {"INVIP_VALD", 0},
};

// Internal routines that must stay hidden.
inline constexpr const char* kHiddenRoutines[] = {"SSS"};

}  // namespace zelt_test
