// The solver entries and the two scans on small problems of any values. Every
// call returns (the run's time limit turns a hang into a finding). A solver
// that reports success (IERR still 0) hands back a finite, non-negative model
// (and a finite offset), with GAMA as the solver treats it: 0 after NNLS,
// unchanged after the minimum-length solvers, halved at most three times by
// the regularised ones. A failure leaves the model and the offset as the
// caller passed them, and NaN or Inf in the kernel or the data is a failure.
// The scans never touch the model.
#include "FuzzSupport.h"

#include "ComClass/inversion/LCurveScan.h"
#include "ComClass/inversion/Solvers.h"

#include <vector>

using zelt_fuzz::AllFinite;
using zelt_fuzz::ByteReader;
using zelt_fuzz::Require;
using zelt_fuzz::SameBits;

namespace {

enum class Gama { SetToZero, Unchanged, HalvedUpToThrice, Scanned };

struct Entry {
    zelt::inversion::SolverEntry* plain;
    zelt::inversion::OffsetSolverEntry* offset;
    Gama gama;
};

const Entry kEntries[] = {
    {NNLS, nullptr, Gama::SetToZero},
    {SVD_MINLEN_WITHOUTD, nullptr, Gama::Unchanged},
    {SVD_SIMPLE_WITHOUTD, nullptr, Gama::HalvedUpToThrice},
    {SVD_SMOOTH_WITHOUTD, nullptr, Gama::HalvedUpToThrice},
    {nullptr, SVD_MINLEN_WITHD, Gama::Unchanged},
    {nullptr, SVD_SIMPLE_WITHD, Gama::HalvedUpToThrice},
    {nullptr, SVD_SMOOTH_WITHD, Gama::HalvedUpToThrice},
    {OPTIMIZE_REGULARIZATION_PARAMETER_WITH_SVD_SMOOTH_WITHOUTD, nullptr, Gama::Scanned},
    {OPTIMIZE_REGULARIZATION_PARAMETER_WITH_SVD_SIMPLE_WITHOUTD, nullptr, Gama::Scanned},
};

bool HalvedUpToThrice(double after, double before) {
    for (int k = 0; k <= 3; ++k, before /= 2)
        if (after == before) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const zelt_fuzz::InScratchDirectory scratch;
    ByteReader r(data, size);
    const Entry& entry = kEntries[r.Byte() % (sizeof kEntries / sizeof kEntries[0])];
    const std::int32_t ndata = r.Between(1, 8), nunk = r.Between(1, 8);
    std::vector<double> a(static_cast<std::size_t>(ndata) * nunk), y(ndata), labels(nunk);
    for (double& value : a) value = r.Value();
    for (double& value : y) value = r.Value();
    // Distinct labels as the program passes them, or any the input gives.
    const bool ownLabels = r.Byte() & 1;
    for (int j = 0; j < nunk; ++j) labels[j] = ownLabels ? r.Value() : j;
    const double gamaBefore = r.Value();
    const bool finite = AllFinite(a) && AllFinite(y);

    std::vector<double> x(nunk);
    for (int j = 0; j < nunk; ++j) x[j] = 1000.0 + j;  // the caller's values
    const std::vector<double> xBefore = x;
    double d = -99.0, gama = gamaBefore;
    std::int32_t ierr = 0;
    if (entry.offset) entry.offset(a.data(), x.data(), &d, y.data(), &ndata, &nunk, labels.data(), &gama, &ierr);
    else entry.plain(a.data(), x.data(), y.data(), &ndata, &nunk, labels.data(), &gama, &ierr);

    if (entry.gama == Gama::Scanned) {
        Require(SameBits(x, xBefore), "a scan leaves the model alone");
        if (!finite) Require(ierr != 0, "a scan of NaN or Inf fails");
        return 0;
    }
    if (ierr != 0) {
        Require(SameBits(x, xBefore) && SameBits(d, -99.0), "a failed solve leaves the model and the offset alone");
        return 0;
    }
    Require(finite, "a solve of NaN or Inf fails");
    Require(AllFinite(x), "a successful solve gives a finite model");
    for (double value : x) Require(value >= 0, "a successful solve gives a non-negative model");
    if (entry.offset) Require(std::isfinite(d), "a successful solve gives a finite offset");
    switch (entry.gama) {
    case Gama::SetToZero:
        Require(gama == 0, "NNLS sets GAMA to 0");
        break;
    case Gama::Unchanged:
        Require(SameBits(gama, gamaBefore), "the minimum-length solvers leave GAMA alone");
        break;
    case Gama::HalvedUpToThrice:
        Require(SameBits(gama, gamaBefore) || HalvedUpToThrice(gama, gamaBefore), "GAMA is halved at most three times");
        break;
    case Gama::Scanned:
        break;
    }
    return 0;
}
