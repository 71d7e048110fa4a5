/*
 * Writes the solver log through an optional diagnostic file. The constructor opens it only for the
 * two log outputs and records the counts. Every other method returns at once when no file was
 * opened, so a solver can call them all unconditionally. Each method appends a heading line and
 * its values in the order it is called.
 */
#include "ComClass/inversion/SolverLog.h"

#include <cstddef>

namespace zelt::inversion {

SolverLog::SolverLog(SolverOutput output, std::int32_t ndata, std::int32_t nunk, const KeptCounts& previous) noexcept
    : nonNegative_(output == SolverOutput::NonNegativeLog) {
    // For None and SmoothDumps, file_ stays empty.
    if (output != SolverOutput::MinimumLengthLog && output != SolverOutput::NonNegativeLog) return;
    file_.emplace("A.txt");
    file_->Record({ndata, nunk, previous.nk, previous.ndata});
}

void SolverLog::Problem(const double* a, const double* labels, const double* y, std::int32_t ndata,
                        std::int32_t nunk) noexcept {
    if (!file_) return;
    file_->Line("A");
    const auto rows = static_cast<std::size_t>(ndata);
    // Row i starts at a + i, and its nunk elements lie rows apart in the column-major kernel.
    for (std::size_t i = 0; i < rows; ++i) file_->Values(a + i, static_cast<std::size_t>(nunk), rows);
    if (nonNegative_) {
        file_->Line("T2");
        file_->Values(labels, static_cast<std::size_t>(nunk));
    }
    file_->Line("Y");
    file_->Values(y, rows);
}

void SolverLog::Decomposition(std::int32_t status) noexcept {
    // The status goes in the same record as the text.
    if (file_) file_->Record({"L =", status});
}

void SolverLog::Fit(const double* y, const double* ycal, std::int32_t ndata) noexcept {
    if (!file_) return;
    file_->Line("YOBS:");
    file_->Values(y, static_cast<std::size_t>(ndata));
    file_->Line("YPRE:");
    file_->Values(ycal, static_cast<std::size_t>(ndata));
}

void SolverLog::Model(const double* model, std::int32_t nk) noexcept {
    if (!file_) return;
    file_->Line("X:");
    file_->Values(model, static_cast<std::size_t>(nk));
}

void SolverLog::Result(const double* x, std::int32_t nunk) noexcept {
    if (!file_) return;
    file_->Line("X_OUT");
    file_->Values(x, static_cast<std::size_t>(nunk));
}

}  // namespace zelt::inversion
