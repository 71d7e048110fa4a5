#pragma once
// The solver log "A.txt" of the minimum-length solver without offset and of
// the non-negative least squares: the problem a call was given, the status of
// every decomposition, (non-negative layout) the fit and model of every pass,
// and the final model. Each call rewrites it; free-format records.
//
// Its first record holds NDATA and NUNK of this call and the kept NK and
// NDATA of the solver's previous call. A log that cannot be opened is skipped.
#include "ComClass/common/FortranDiagnosticFile.h"
#include "ComClass/inversion/SolverTypes.h"

#include <cstdint>
#include <optional>

namespace zelt::inversion {

class SolverLog {
public:
    // Opens the log and writes its first record when output is one of the two
    // logs; otherwise every write does nothing.
    SolverLog(SolverOutput output, std::int32_t ndata, std::int32_t nunk, const KeptCounts& previous) noexcept;

    // "A" and the rows of a (ndata x nunk); the non-negative layout then "T2"
    // and the labels; "Y" and the data.
    void Problem(const double* a, const double* labels, const double* y, std::int32_t ndata,
                 std::int32_t nunk) noexcept;
    // "L = " and the decomposition status of an outer pass.
    void Decomposition(std::int32_t status) noexcept;
    // "YOBS:" and the data, "YPRE:" and the prediction of the model held.
    void Fit(const double* y, const double* ycal, std::int32_t ndata) noexcept;
    // "X:" and the model of a pass over the kept unknowns.
    void Model(const double* model, std::int32_t nk) noexcept;
    // "X_OUT" and the caller's model.
    void Result(const double* x, std::int32_t nunk) noexcept;

private:
    bool nonNegative_ = false;
    std::optional<FortranDiagnosticFile> file_;
};

}  // namespace zelt::inversion
