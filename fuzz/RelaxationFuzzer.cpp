// The relaxation entries on short records of any values. Every call returns
// (the run's time limit turns a hang into a finding). A T2 inversion or a
// robust estimation that reports success (IERR 0) gives finite results, one
// that fails leaves the caller's arrays alone, and NaN or Inf in a record is a
// failure. The smoothing keeps the times and the count, and every point that
// the decimating form keeps is the running mean's value at that sample. The
// confidence ranges write finite bounds on both sides or none, and none for a
// record, grid, model or level holding NaN or Inf; the kernel is written,
// exp(-t/T2) element by element, exactly when its times and it are finite.
#include "FuzzSupport.h"

#include "ComClass/relaxation/ConfidenceRange.h"
#include "ComClass/relaxation/Kernel.h"
#include "ComClass/relaxation/RobustEstimation.h"
#include "ComClass/relaxation/Smoothing.h"
#include "ComClass/relaxation/T2Process.h"
#include "testing/NumberText.h"

#include <algorithm>
#include <filesystem>
#include <vector>

using zelt_fuzz::AllFinite;
using zelt_fuzz::ByteReader;
using zelt_fuzz::NoneWritten;
using zelt_fuzz::Require;
using zelt_fuzz::SameBits;

namespace {

std::vector<float> Singles(ByteReader& r, int n) {
    std::vector<float> v(static_cast<std::size_t>(std::max(n, 0)));
    for (float& x : v) x = r.SingleValue();
    return v;
}

// A grid of relaxation times: logarithmic from a positive start, as the
// driver makes it, or any values the input gives.
std::vector<float> Grid(ByteReader& r, int n) {
    if (r.Byte() & 1) return Singles(r, n);
    std::vector<float> t2(static_cast<std::size_t>(std::max(n, 0)));
    const double first = 0.1 * (1 + r.Byte()), ratio = 1.05 + r.Byte() / 16.0;
    for (int j = 0; j < n; ++j) t2[j] = static_cast<float>(first * std::pow(ratio, j));
    return t2;
}

void T2Inversion(ByteReader& r, bool offset) {
    const std::int32_t ndata = r.Between(0, 24), nt2 = r.Between(0, 8), imodel = r.Between(-1, 4);
    const std::vector<float> t = Singles(r, ndata), y = Singles(r, ndata), t2 = Grid(r, nt2);
    const float gama = r.SingleValue();
    std::vector<float> x(static_cast<std::size_t>(nt2), 77.0f);
    const std::vector<float> before = x;
    std::int32_t ierr = -3;
    std::error_code ignored;
    std::filesystem::remove("T2.DAT", ignored);
    (offset ? T2_PROCESS_WITHD : T2_PROCESS_WITHOUTD)(&ndata, t.data(), y.data(), &nt2, t2.data(), x.data(), &gama,
                                                      &imodel, &ierr);
    Require(ierr == 0 || ierr == 1, "a T2 inversion sets IERR to 0 or 1");
    if (ierr != 0) {
        Require(SameBits(x, before), "a failed T2 inversion leaves X alone");
        Require(!std::filesystem::exists("T2.DAT"), "a failed T2 inversion writes no T2.DAT");
        return;
    }
    Require(AllFinite(t) && AllFinite(y) && AllFinite(t2), "a T2 inversion of NaN or Inf fails");
    Require(AllFinite(x), "a successful T2 inversion gives a finite distribution");
    for (float value : x) Require(!(value < 0), "a successful T2 inversion gives no negative amplitude");
    if (offset) {
        std::string table;
        Require(zelt_fuzz::ReadWholeFile("T2.DAT", table), "a successful T2 inversion with offset writes T2.DAT");
        Require(zelt_test::NonFiniteField(table).empty(), "T2.DAT holds finite numbers");
    }
}

void RobustEstimation(ByteReader& r) {
    const std::int32_t ndata = r.Between(0, 24), nt2 = r.Between(0, 8);
    const std::vector<float> t = Singles(r, ndata), y = Singles(r, ndata), t2 = Grid(r, nt2);
    std::vector<float> ymod(t.size(), 55.0f), dely(t.size(), 66.0f);
    const std::vector<float> ymodBefore = ymod, delyBefore = dely;
    std::int32_t ierr = -3;
    RME_PROCESS(&ndata, t.data(), y.data(), ymod.data(), dely.data(), &nt2, t2.data(), &ierr);
    Require(ierr == 0 || ierr == 1, "the robust estimation sets IERR to 0 or 1");
    if (ierr != 0) {
        Require(SameBits(ymod, ymodBefore) && SameBits(dely, delyBefore),
                "a failed robust estimation leaves its outputs alone");
        return;
    }
    Require(AllFinite(t) && AllFinite(y) && AllFinite(t2), "a robust estimation of NaN or Inf fails");
    Require(AllFinite(ymod) && AllFinite(dely), "a successful robust estimation gives finite values");
}

void Smoothing(ByteReader& r) {
    const std::int32_t ndata = r.Between(-2, 200);
    const std::size_t n = static_cast<std::size_t>(std::max(ndata, 0));
    // Times 1, 2, 3, ... name the samples, so every output point tells its sample.
    std::vector<float> t(n), y = Singles(r, ndata);
    for (std::size_t i = 0; i < n; ++i) t[i] = static_cast<float>(i + 1);
    std::vector<float> tout(n + 1), yout(n + 1), tc(n + 1), yc(n + 1);
    std::int32_t nout = -5, nc = -5;
    FILETER(&ndata, t.data(), y.data(), &nout, tout.data(), yout.data());
    FILETER_AND_COMPRESS(&ndata, t.data(), y.data(), &nc, tc.data(), yc.data());
    if (ndata < 0) return;
    // A record that is not finite, or whose running sums overflow single
    // precision (a window of at most 25 samples), is refused: nothing written.
    float largest = 0;
    for (float v : y) largest = std::max(largest, std::fabs(v));
    const bool refusable = !AllFinite(y) || !(largest < 1e36f);
    if (nout == -5 || nc == -5) {
        Require(refusable, "only a record that is not finite or overflows is refused");
        const std::vector<float> zeros(n + 1, 0.0f);
        if (nout == -5)
            Require(SameBits(tout, zeros) && SameBits(yout, zeros), "a refused running mean writes nothing");
        if (nc == -5) Require(SameBits(tc, zeros) && SameBits(yc, zeros), "a refused decimation writes nothing");
        if (nout == -5) return;
    }
    Require(nout == ndata, "the running mean keeps the count");
    for (std::size_t i = 0; i < n; ++i) Require(tout[i] == t[i], "the running mean keeps the times");
    Require(nc >= 0 && nc <= ndata, "the decimation keeps at most every sample");
    float last = 0;
    for (int k = 0; k < nc; ++k) {
        Require(tc[k] > last && tc[k] <= ndata, "the decimation keeps samples in order");
        last = tc[k];
        const std::size_t i = static_cast<std::size_t>(tc[k]) - 1;
        Require(SameBits(yc[k], yout[i]), "a kept point is the running mean at its sample");
    }
}

// The confidence ranges, then the kernel on the same times and grid.
void Remaining(ByteReader& r) {
    const std::int32_t ndata = r.Between(1, 24), nt2 = r.Between(1, 8);
    const std::vector<float> t = Singles(r, ndata), y = Singles(r, ndata), t2 = Grid(r, nt2), x = Singles(r, nt2);
    const std::int32_t imode = r.Between(-1, 2);
    const float conf = r.SingleValue();
    std::vector<float> low = zelt_fuzz::Unwritten<float>(nt2), high = low;
    GETCONFIDENCERANGE(&ndata, t.data(), y.data(), &nt2, t2.data(), x.data(), low.data(), high.data(), &imode, &conf);
    const bool written = !NoneWritten(low);
    Require(written ? AllFinite(low) && AllFinite(high) : NoneWritten(high),
            "GETCONFIDENCERANGE writes finite bounds on both sides or none");
    if (!AllFinite(t) || !AllFinite(y) || !AllFinite(t2) || !AllFinite(x) || !std::isfinite(conf))
        Require(!written, "GETCONFIDENCERANGE writes nothing after NaN or Inf");

    const std::vector<double> td(t.begin(), t.end()), t2d(t2.begin(), t2.end());
    std::vector<double> a = zelt_fuzz::Unwritten<double>(static_cast<std::size_t>(ndata) * nt2);
    GET_A(a.data(), td.data(), t2d.data(), &ndata, &nt2);
    std::vector<double> kernel(a.size());
    for (int i = 0; i < ndata; ++i)
        for (int j = 0; j < nt2; ++j) kernel[i + j * ndata] = std::exp(-(td[i] / t2d[j]));
    if (AllFinite(td) && AllFinite(t2d) && AllFinite(kernel))
        Require(SameBits(a, kernel), "GET_A writes exp(-t/T2) when it is finite");
    else Require(NoneWritten(a), "GET_A writes nothing for times or a kernel not finite");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const zelt_fuzz::InScratchDirectory scratch;
    ByteReader r(data, size);
    switch (r.Byte() % 5) {
    case 0:
        T2Inversion(r, false);
        break;
    case 1:
        T2Inversion(r, true);
        break;
    case 2:
        RobustEstimation(r);
        break;
    case 3:
        Smoothing(r);
        break;
    default:
        Remaining(r);
        break;
    }
    return 0;
}
