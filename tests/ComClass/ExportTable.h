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
    // Relaxation kernel, robust estimation, smoothing, test reader
    {"GET_A", 20},
    {"T2_PROCESS_WITHOUTD", 36},
    {"T2_PROCESS_WITHD", 36},
    {"GETCONFIDENCERANGE", 40},
    {"RME_PROCESS", 32},
    {"FILETER", 24},
    {"FILETER_AND_COMPRESS", 24},
    {"GET_Y", 12},
};

// Internal routines that must stay hidden.
inline constexpr const char* kHiddenRoutines[] = {
    "SSS",      "GET_T2",    "GET_RME_RESIDUAL", "MODIFY_Y",    "HUBER_WEIGHT", "THOMSON_WEIGHT",
    "Q_BETA_C", "THOMSON_W", "GET_AYFROMYS",     "SYNCHRONIZE", "LS_SVD",
};

}  // namespace zelt_test
