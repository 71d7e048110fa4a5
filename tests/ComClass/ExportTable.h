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
};

// Internal routines that must stay hidden.
inline constexpr const char* kHiddenRoutines[] = {"SSS"};

}  // namespace zelt_test
