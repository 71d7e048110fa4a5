/*
 * Inverts a decay record for the amplitudes of the multi-exponential model. It checks the method,
 * the counts and the finiteness of the record and grid, then builds a double-precision
 * DecayProblem and hands it to one of four solvers, chosen from two tables indexed by the method
 * number. The caller's x is written only after every amplitude has passed the check. The exported
 * wrappers differ only in the offset they request; both report through IERR.
 */
#include "ComClass/relaxation/T2Process.h"

#include "ComClass/common/Boundary.h"
#include "ComClass/common/Counts.h"
#include "ComClass/common/Finite.h"
#include "ComClass/common/FortranDiagnosticFile.h"
#include "ComClass/inversion/Solvers.h"
#include "ComClass/relaxation/Kernel.h"

#include <cmath>
#include <optional>
#include <vector>

namespace zelt::relaxation {

namespace {

using inversion::OffsetSolverEntry;
using inversion::SolverEntry;

// Both solver tables hold this many entries, so the range check on imodel is what keeps the table
// lookups in bounds.
constexpr std::int32_t kMethods = 4;

// The solvers by method number; method 0 has no offset form.
SolverEntry* const kWithoutOffset[kMethods] = {NNLS, SVD_MINLEN_WITHOUTD, SVD_SIMPLE_WITHOUTD, SVD_SMOOTH_WITHOUTD};
OffsetSolverEntry* const kWithOffset[kMethods] = {nullptr, SVD_MINLEN_WITHD, SVD_SIMPLE_WITHD, SVD_SMOOTH_WITHD};

}  // namespace

bool T2Process(T2Offset offset, std::int32_t ndata, const float* t, const float* y, std::int32_t nt2, const float* t2,
               float* x, float gama, std::int32_t imodel) {
    // The method is tested before any table is indexed; a negative or too large imodel fails with
    // nothing read.
    if (imodel < 0 || imodel >= kMethods || !ValidShapes({{ndata, nt2}})) return false;
    // A record or grid holding NaN or an infinity has no distribution.
    if (!AllFinite(t, static_cast<std::size_t>(ndata)) || !AllFinite(y, static_cast<std::size_t>(ndata)) ||
        !AllFinite(t2, static_cast<std::size_t>(nt2)))
        return false;
    std::optional<DecayProblem> problem = MakeDecayProblem(ndata, t, y, nt2, t2);
    if (!problem) return false;
    DecayProblem& p = *problem;
    // A local double copy, so whatever the solver does to it never reaches the caller's gama.
    double regularisation = gama;  // the solvers may halve it or set it to 0

    std::int32_t status = 0;
    // For example, offset With with imodel 0 finds nullptr and takes the without-offset solver
    // instead.
    const bool withOffset = offset == T2Offset::With && kWithOffset[imodel] != nullptr;
    if (withOffset) {
        double d = 0.0;  // the fitted offset is not returned
        kWithOffset[imodel](p.a.data(), p.x.data(), &d, p.y.data(), &ndata, &nt2, p.t2.data(), &regularisation,
                            &status);
    } else {
        kWithoutOffset[imodel](p.a.data(), p.x.data(), p.y.data(), &ndata, &nt2, p.t2.data(), &regularisation, &status);
    }
    // A solver's nonzero status fails the call before x is touched.
    if (status != 0) return false;

    // Unknowns the solver eliminated come back as 0. An amplitude beyond the
    // single-precision range is a failure, with x as the caller passed it.
    for (std::int32_t j = 0; j < nt2; ++j)
        if (!std::isfinite(static_cast<float>(p.x[j]))) return false;
    // This runs only after the previous loop has checked every amplitude, so x is either fully
    // written or left as passed.
    for (std::int32_t j = 0; j < nt2; ++j) x[j] = static_cast<float>(p.x[j]);
    if (offset == T2Offset::With) {
        // The condition tests the requested offset, not withOffset, so method 0 with the offset
        // requested also writes this file.
        FortranDiagnosticFile file("T2.DAT");
        for (std::int32_t j = 0; j < nt2; ++j) file.Record({p.t2[j], p.x[j]});
    }
    return true;
}

}  // namespace zelt::relaxation

namespace {

// IERR is set to 1 first, so it reads 0 only when T2Process actually returned true.
void RunT2Process(zelt::relaxation::T2Offset offset, const std::int32_t* NDATA, const float* T, const float* Y,
                  const std::int32_t* NT2, const float* T2, float* X, const float* GAMA, const std::int32_t* IMODEL,
                  std::int32_t* IERR) {
    *IERR = 1;
    zelt::RunAtBoundary([&] {
        if (zelt::relaxation::T2Process(offset, *NDATA, T, Y, *NT2, T2, X, *GAMA, *IMODEL)) *IERR = 0;
    });
}

}  // namespace

ZELT_EXPORT void T2_PROCESS_WITHOUTD(const std::int32_t* NDATA, const float* T, const float* Y, const std::int32_t* NT2,
                                     const float* T2, float* X, const float* GAMA, const std::int32_t* IMODEL,
                                     std::int32_t* IERR) {
    RunT2Process(zelt::relaxation::T2Offset::Without, NDATA, T, Y, NT2, T2, X, GAMA, IMODEL, IERR);
}
ZELT_DECORATED(T2_PROCESS_WITHOUTD, 36)

ZELT_EXPORT void T2_PROCESS_WITHD(const std::int32_t* NDATA, const float* T, const float* Y, const std::int32_t* NT2,
                                  const float* T2, float* X, const float* GAMA, const std::int32_t* IMODEL,
                                  std::int32_t* IERR) {
    RunT2Process(zelt::relaxation::T2Offset::With, NDATA, T, Y, NT2, T2, X, GAMA, IMODEL, IERR);
}
ZELT_DECORATED(T2_PROCESS_WITHD, 36)
