// Every exported routine and the console driver on non-finite and extreme
// input: NaN, an infinity, the largest doubles, values near the bottom of the
// double range, and zeros. Each case runs in a forked copy under a time
// limit, so that a call that never returns fails its own case.
//
// What every case must show: the call returns; input holding NaN or an
// infinity is a failure status (or, without a status, a refusal) with the
// caller's outputs as they were; and a status of success comes with finite
// outputs only, a failure with the outputs the contract keeps untouched.
#include "ComClass/inversion/Decomposition.h"
#include "ComClass/inversion/Estimates.h"
#include "ComClass/inversion/LCurveScan.h"
#include "ComClass/inversion/Solvers.h"
#include "ComClass/inversion/TestProblemEntry.h"
#include "ComClass/relaxation/ConfidenceRange.h"
#include "ComClass/relaxation/Kernel.h"
#include "ComClass/relaxation/RobustEstimation.h"
#include "ComClass/relaxation/Smoothing.h"
#include "ComClass/relaxation/T2Process.h"
#include "ComClass/relaxation/TestRecords.h"
#include "ComClass/tools/ls_svd/LsSvd.h"

#include "ExportTable.h"
#include "MatrixSupport.h"
#include "inversion/TikhonovReference.h"
#include "support/TempDirTest.h"
#include "support/TimeLimit.h"
#include "testing/NumberText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using std::int32_t;

enum class Input { NaN, Infinity, Largest, OneLargest, Smallest, Zero };

struct Extreme {
    const char* name;
    Input input;
    bool NonFinite() const { return input == Input::NaN || input == Input::Infinity; }
};

const Extreme kExtremes[] = {
    {"NaN", Input::NaN},
    {"Inf", Input::Infinity},
    {"1e308 everywhere (float: the largest float)", Input::Largest},
    {"one 1e308 (float: the largest float)", Input::OneLargest},
    {"1e-170 times the values (float: 1e-40 times)", Input::Smallest},
    {"all zero", Input::Zero},
};

// The primary input of a call, an ordinary set of values, made extreme: NaN
// in its second element, an infinity or the largest value in its last (the
// last diagonal element of a square matrix), every element at the top of the
// range, every element scaled towards the bottom of the range, or every
// element zero.
template <class Real>
void MakeExtreme(Input input, std::vector<Real>& v) {
    const bool single = sizeof(Real) == sizeof(float);
    const Real largest = single ? std::numeric_limits<Real>::max() : static_cast<Real>(1e308);
    switch (input) {
    case Input::NaN:
        v[v.size() > 1 ? 1 : 0] = std::numeric_limits<Real>::quiet_NaN();
        break;
    case Input::Infinity:
        v.back() = std::numeric_limits<Real>::infinity();
        break;
    case Input::Largest:
        std::fill(v.begin(), v.end(), largest);
        break;
    case Input::OneLargest:
        v.back() = largest;
        break;
    case Input::Smallest:
        for (Real& x : v) x = static_cast<Real>(x * (single ? 1e-40 : 1e-170));
        break;
    case Input::Zero:
        std::fill(v.begin(), v.end(), Real(0));
        break;
    }
}

constexpr double kSentinel = -777.0;

template <class Real>
bool AllFinite(const std::vector<Real>& v) {
    return std::all_of(v.begin(), v.end(), [](Real x) { return std::isfinite(x); });
}

template <class Real>
bool Untouched(const std::vector<Real>& v) {
    return std::all_of(v.begin(), v.end(), [](Real x) { return x == static_cast<Real>(kSentinel); });
}

template <class Real>
std::vector<Real> Sentinels(std::size_t n) {
    return std::vector<Real>(n, static_cast<Real>(kSentinel));
}

// The verdict of one call: empty when every rule holds, else the first rule
// broken.
class Verdict {
public:
    void Require(bool rule, const std::string& broken) {
        if (!rule && text_.empty()) text_ = broken;
    }
    // A routine with a status: refusal of non-finite input, finite outputs
    // under success, untouched outputs under failure.
    void Status(const Extreme& e, bool success, bool outputsFinite, bool outputsUntouched) {
        Require(!(e.NonFinite() && success), "success on non-finite input");
        Status(success, outputsFinite, outputsUntouched);
    }
    void Status(bool success, bool outputsFinite, bool outputsUntouched) {
        Require(!success || outputsFinite, "non-finite output under success");
        Require(success || outputsUntouched, "outputs written on failure");
    }
    // A routine without a status: it refuses by writing nothing.
    void NoStatus(const Extreme& e, bool outputsFinite, bool outputsUntouched) {
        Require(!e.NonFinite() || outputsUntouched, "outputs written for non-finite input");
        Require(outputsUntouched || outputsFinite, "non-finite outputs written");
    }
    std::string Text() const { return text_; }

private:
    std::string text_;
};

bool FileHasNoNonFiniteNumber(const std::string& name) {
    std::ifstream in(name);
    std::ostringstream text;
    text << in.rdbuf();
    return zelt_test::NonFiniteField(text.str()).empty();
}

// The matrices of the table: 2 x 2 and the wide 2 x 3.
struct Shape {
    int32_t rows, cols;
    std::string Name() const { return std::to_string(rows) + " x " + std::to_string(cols); }
};
const Shape kShapes[] = {{2, 2}, {2, 3}};

// An ordinary matrix of that shape, column-major, with a strong diagonal.
std::vector<double> OrdinaryMatrix(const Shape& shape) {
    std::vector<double> a(static_cast<std::size_t>(shape.rows * shape.cols));
    for (int j = 0; j < shape.cols; ++j)
        for (int i = 0; i < shape.rows; ++i)
            a[static_cast<std::size_t>(i + j * shape.rows)] =
                std::sin(1.0 + 2.3 * (i + j * shape.rows)) + (i == j ? 2.0 : 0.0);
    return a;
}
std::vector<double> Matrix2() { return OrdinaryMatrix({2, 2}); }

// ---- the routines --------------------------------------------------------

std::string DecompositionCase(const std::string& routine, const Extreme& e, const Shape& shape) {
    Verdict v;
    std::vector<double> a = OrdinaryMatrix(shape);
    MakeExtreme(e.input, a);
    const std::vector<double> input = a;
    const int32_t m = shape.rows, n = shape.cols;
    int32_t l = -5;
    std::vector<double> u = Sentinels<double>(static_cast<std::size_t>(m * m));
    std::vector<double> w = Sentinels<double>(static_cast<std::size_t>(n * n));
    std::vector<double> ainv = Sentinels<double>(static_cast<std::size_t>(m * n));
    if (routine == "SVD") {
        const double eps = zelt::inversion::kUavTolerance;
        const int32_t ka = std::max(m, n) + 1;
        std::vector<double> ew(static_cast<std::size_t>(ka)), sw(ew.size()), ww(ew.size());
        SVD(a.data(), &m, &n, u.data(), w.data(), &l, &eps, &ka, ew.data(), sw.data(), ww.data());
    } else if (routine == "GET_UAV") {
        GET_UAV(u.data(), a.data(), w.data(), &m, &n, &l);
    } else {
        GET_A_INV(a.data(), &m, &n, ainv.data(), &l);
    }
    const bool success = l == 0;
    const std::vector<double> results = routine == "GET_A_INV" ? ainv : u;
    v.Require(!(e.NonFinite() && success), "success on non-finite input");
    v.Require(!success || (AllFinite(a) && AllFinite(results) && (routine == "GET_A_INV" || AllFinite(w))),
              "non-finite output under L = 0");
    // Refused input is never touched; other failures (values beyond the
    // double range) leave the decomposition's return form, but no AINV.
    if (e.NonFinite()) {
        v.Require(Untouched(u) && Untouched(w) && Untouched(ainv), "outputs written for non-finite input");
        v.Require(std::equal(a.begin(), a.end(), input.begin(), input.end(),
                             [](double p, double q) { return p == q || (std::isnan(p) && std::isnan(q)); }),
                  "matrix written for non-finite input");
    }
    if (routine == "GET_A_INV" && !success) v.Require(Untouched(ainv), "AINV written on failure");
    return v.Text();
}

std::string BrMulCase(const Extreme& e) {
    Verdict v;
    std::vector<double> a = Matrix2(), b = {1.0, 0.0, 0.0, 1.0}, c = Sentinels<double>(4);
    MakeExtreme(e.input, a);
    const int32_t two = 2;
    BRMUL(a.data(), b.data(), &two, &two, &two, c.data());
    v.NoStatus(e, AllFinite(c), Untouched(c));
    return v.Text();
}

std::string CheckSvdCase(const Extreme& e) {
    Verdict v;
    std::vector<double> a = Matrix2();
    MakeExtreme(e.input, a);
    const int32_t two = 2;
    CHECK_SVD(a.data(), &two, &two);
    if (e.NonFinite())
        v.Require(!std::filesystem::exists("SVD_CHECK.DAT"), "SVD_CHECK.DAT written for non-finite input");
    return v.Text();
}

std::string EstimateCase(const std::string& routine, const Extreme& e) {
    Verdict v;
    std::vector<double> a = Matrix2(), x = {1.0, 2.0}, identity = {1.0, 0.0, 0.0, 1.0};
    MakeExtreme(e.input, a);
    const int32_t two = 2;
    std::vector<double> out1 = Sentinels<double>(2), out2 = Sentinels<double>(2);
    double sigma = kSentinel;
    if (routine == "LS_ESTIMATE") {
        LS_ESTIMATE(x.data(), a.data(), out1.data(), &two, &two);
        v.NoStatus(e, AllFinite(out1), Untouched(out1));
    } else if (routine == "SVD_ESTIMATE") {
        // The estimate reads the diagonal of S: the singular values are the
        // extreme ones.
        std::vector<double> singular = {3.0, 0.5};
        MakeExtreme(e.input, singular);
        const std::vector<double> s = {singular[0], 0.0, 0.0, singular[1]};
        const double alpha = 0.0;
        SVD_ESTIMATE(x.data(), identity.data(), s.data(), identity.data(), &alpha, out1.data(), &two, &two);
        v.NoStatus(e, AllFinite(out1), Untouched(out1));
    } else {
        GET_RESIDUAL(x.data(), a.data(), x.data(), out1.data(), out2.data(), &sigma, &two, &two);
        std::vector<double> all = out1;
        all.insert(all.end(), out2.begin(), out2.end());
        all.push_back(sigma);
        v.NoStatus(e, AllFinite(all), Untouched(all));
    }
    return v.Text();
}

std::string XRangeCase(const Extreme& e) {
    Verdict v;
    std::vector<float> af = {2.0f, 0.5f, -1.0f, 3.0f}, x = {1.0f, 2.0f};
    MakeExtreme(e.input, af);
    std::vector<float> low = Sentinels<float>(2), high = Sentinels<float>(2);
    const float sigma = 0.1f, conf = 95.0f;
    const int32_t two = 2, imode = 0;
    X_RANGE(&sigma, af.data(), x.data(), &two, &two, low.data(), high.data(), &imode, &conf);
    v.NoStatus(e, AllFinite(low) && AllFinite(high), Untouched(low) && Untouched(high));
    return v.Text();
}

// A 2 x 2 problem for a solver or a scan: the extreme kernel and ordinary
// data, or (for the data's own cases) an ordinary kernel and extreme data.
std::string SolverCase(const std::string& routine, const Extreme& e, const Shape& shape, bool extremeData) {
    Verdict v;
    std::vector<double> a = OrdinaryMatrix(shape), y = {1.0, 0.5}, labels = {0.0, 1.0, 2.0};
    labels.resize(static_cast<std::size_t>(shape.cols));
    if (extremeData) MakeExtreme(e.input, y);
    else MakeExtreme(e.input, a);
    const int32_t ndata = shape.rows, nunk = shape.cols;
    std::vector<double> x = Sentinels<double>(static_cast<std::size_t>(nunk));
    double d = kSentinel, gama = 0.1;
    int32_t ierr = 0;
    using namespace zelt::inversion;
    struct Entry {
        const char* name;
        SolverEntry* plain;
        OffsetSolverEntry* offset;
    };
    const Entry entries[] = {
        {"SVD_SIMPLE_WITHOUTD", SVD_SIMPLE_WITHOUTD, nullptr},
        {"SVD_SMOOTH_WITHOUTD", SVD_SMOOTH_WITHOUTD, nullptr},
        {"SVD_SIMPLE_WITHD", nullptr, SVD_SIMPLE_WITHD},
        {"SVD_SMOOTH_WITHD", nullptr, SVD_SMOOTH_WITHD},
        {"SVD_MINLEN_WITHOUTD", SVD_MINLEN_WITHOUTD, nullptr},
        {"SVD_MINLEN_WITHD", nullptr, SVD_MINLEN_WITHD},
        {"NNLS", NNLS, nullptr},
        {"OPTIMIZE_REGULARIZATION_PARAMETER_WITH_SVD_SMOOTH_WITHOUTD",
         OPTIMIZE_REGULARIZATION_PARAMETER_WITH_SVD_SMOOTH_WITHOUTD, nullptr},
        {"OPTIMIZE_REGULARIZATION_PARAMETER_WITH_SVD_SIMPLE_WITHOUTD",
         OPTIMIZE_REGULARIZATION_PARAMETER_WITH_SVD_SIMPLE_WITHOUTD, nullptr},
    };
    const bool scan = routine.rfind("OPTIMIZE", 0) == 0;
    for (const Entry& entry : entries) {
        if (routine != entry.name) continue;
        if (entry.offset) entry.offset(a.data(), x.data(), &d, y.data(), &ndata, &nunk, labels.data(), &gama, &ierr);
        else entry.plain(a.data(), x.data(), y.data(), &ndata, &nunk, labels.data(), &gama, &ierr);
    }
    if (scan) {
        // The scans hand back no model, only GAMA and their tables.
        v.Require(Untouched(x), "a scan wrote the model");
        v.Require(!(e.NonFinite() && ierr == 0), "success on non-finite input");
        v.Require(std::isfinite(gama), "non-finite GAMA");
        if (e.NonFinite()) {
            v.Require(gama == 0.1, "GAMA changed for non-finite input");
            v.Require(std::filesystem::is_empty("."), "files written for non-finite input");
        }
        return v.Text();
    }
    std::vector<double> outputs = x;
    outputs.push_back(d);
    const bool offset = routine.find("WITHD") != std::string::npos && routine.find("WITHOUTD") == std::string::npos;
    v.Status(e, ierr == 0, AllFinite(x) && (!offset || std::isfinite(d)), Untouched(outputs));
    if (e.NonFinite()) v.Require(std::filesystem::is_empty("."), "files written for non-finite input");
    return v.Text();
}

std::string TestProblemEntryCase(const Extreme& e) {
    Verdict v;
    std::vector<double> a = Matrix2();
    MakeExtreme(e.input, a);
    {
        std::ofstream file("BUYAO.TXT");
        file.precision(17);
        file << "2 2\n" << a[0] << "\n" << a[2] << "\n" << a[1] << "\n" << a[3] << "\n1.0\n0.5\n";
    }
    INVIP_VALD();
    if (std::filesystem::exists("RESULT.TXT"))
        v.Require(FileHasNoNonFiniteNumber("RESULT.TXT"), "RESULT.TXT holds a non-finite number");
    if (e.NonFinite()) v.Require(!std::filesystem::exists("RESULT.TXT"), "RESULT.TXT written for non-finite input");
    return v.Text();
}

// A short decay record, 6 samples, on a 3-point grid.
struct Record {
    std::vector<float> t = {1.0f, 2.0f, 4.0f, 8.0f, 16.0f, 32.0f};
    std::vector<float> y = {9.0f, 8.0f, 6.5f, 4.5f, 2.5f, 1.0f};
    std::vector<float> t2 = {5.0f, 20.0f, 80.0f};
};

std::string GetACase(const Extreme& e) {
    Verdict v;
    std::vector<double> t = {1.0, 2.0, 4.0}, t2 = {5.0, 20.0};
    MakeExtreme(e.input, t);
    std::vector<double> a = Sentinels<double>(6);
    const int32_t ndata = 3, nt2 = 2;
    GET_A(a.data(), t.data(), t2.data(), &ndata, &nt2);
    v.NoStatus(e, AllFinite(a), Untouched(a));
    return v.Text();
}

std::string T2Case(const std::string& routine, const Extreme& e, bool extremeGrid) {
    Verdict v;
    Record r;
    if (extremeGrid) MakeExtreme(e.input, r.t2);
    else MakeExtreme(e.input, r.y);
    const int32_t ndata = 6, nt2 = 3;
    std::vector<float> x = Sentinels<float>(3);
    const float gama = 1.0f;
    for (int32_t imodel = 0; imodel <= 3; ++imodel) {
        int32_t ierr = -1;
        (routine == "T2_PROCESS_WITHD" ? T2_PROCESS_WITHD : T2_PROCESS_WITHOUTD)(
            &ndata, r.t.data(), r.y.data(), &nt2, r.t2.data(), x.data(), &gama, &imodel, &ierr);
        v.Status(e, ierr == 0, AllFinite(x), Untouched(x));
        if (ierr != 0) v.Require(!std::filesystem::exists("T2.DAT"), "T2.DAT written on failure");
        if (std::filesystem::exists("T2.DAT"))
            v.Require(FileHasNoNonFiniteNumber("T2.DAT"), "T2.DAT holds a non-finite number");
        std::filesystem::remove("T2.DAT");
        x = Sentinels<float>(3);
    }
    return v.Text();
}

std::string ConfidenceCase(const Extreme& e) {
    Verdict v;
    Record r;
    MakeExtreme(e.input, r.y);
    std::vector<float> x = {1.0f, 2.0f, 3.0f}, low = Sentinels<float>(3), high = Sentinels<float>(3);
    const int32_t ndata = 6, nt2 = 3, imode = 1;
    const float conf = 95.0f;
    GETCONFIDENCERANGE(&ndata, r.t.data(), r.y.data(), &nt2, r.t2.data(), x.data(), low.data(), high.data(), &imode,
                       &conf);
    v.NoStatus(e, AllFinite(low) && AllFinite(high), Untouched(low) && Untouched(high));
    return v.Text();
}

std::string RmeCase(const Extreme& e) {
    Verdict v;
    Record r;
    MakeExtreme(e.input, r.y);
    std::vector<float> ymod = Sentinels<float>(6), dely = Sentinels<float>(6);
    const int32_t ndata = 6, nt2 = 3;
    int32_t ierr = -1;
    RME_PROCESS(&ndata, r.t.data(), r.y.data(), ymod.data(), dely.data(), &nt2, r.t2.data(), &ierr);
    v.Status(e, ierr == 0, AllFinite(ymod) && AllFinite(dely), Untouched(ymod) && Untouched(dely));
    return v.Text();
}

std::string SmoothingCase(const std::string& routine, const Extreme& e) {
    Verdict v;
    Record r;
    MakeExtreme(e.input, r.y);
    std::vector<float> tout = Sentinels<float>(6), yout = Sentinels<float>(6);
    const int32_t ndata = 6;
    int32_t nout = -1;
    (routine == "FILETER" ? FILETER : FILETER_AND_COMPRESS)(&ndata, r.t.data(), r.y.data(), &nout, tout.data(),
                                                            yout.data());
    v.NoStatus(e, AllFinite(tout) && AllFinite(yout), Untouched(tout) && Untouched(yout));
    if (e.NonFinite()) v.Require(nout == -1, "NOUT written for non-finite input");
    return v.Text();
}

// The readers take numbers as text: "nan" and "inf" are no numbers, so the
// reading stops there; 1e308 is read as it is.
std::string WriteRecordFile(const std::string& name, const Extreme& e, int signals) {
    std::vector<double> y = {9.0, 8.0, 6.5, 4.5, 2.5, 1.0};
    MakeExtreme(e.input, y);
    std::ofstream file(name);
    file.precision(17);
    for (std::size_t i = 0; i < y.size(); ++i) {
        file << static_cast<double>(i + 1);
        for (int s = 0; s < signals; ++s) file << ' ' << y[i];
        file << '\n';
    }
    return name;
}

std::string GetYCase(const Extreme& e) {
    Verdict v;
    WriteRecordFile("2.DAT", e, 1);
    std::vector<double> y = Sentinels<double>(6), t = Sentinels<double>(6);
    int32_t n = 6;
    testing::internal::CaptureStdout();
    GET_Y(y.data(), t.data(), &n);
    testing::internal::GetCapturedStdout();
    v.Require(n >= 0 && n <= 6, "a count beyond the capacity");
    for (int32_t i = 0; i < n; ++i) v.Require(std::isfinite(y[i]) && std::isfinite(t[i]), "a non-finite sample read");
    return v.Text();
}

std::string DriverCase(const Extreme& e) {
    Verdict v;
    WriteRecordFile("diseal5b.DAT", e, 6);
    zelt::tools::LsSvdSettings settings;
    settings.nt2 = 8;
    std::istringstream in("3\n");
    std::ostringstream out, err;
    const int status = zelt::tools::RunLsSvd(in, out, err, settings);
    if (status == 0) {
        v.Require(std::filesystem::exists("3T2.txt"), "success without a result file");
        v.Require(FileHasNoNonFiniteNumber("3T2.txt"), "3T2.txt holds a non-finite number");
    } else {
        v.Require(!err.str().empty(), "a failure without a message");
        v.Require(!std::filesystem::exists("3T2.txt"), "a result file on failure");
    }
    // 1e308 is no single-precision sample: the run must refuse it.
    if (e.input == Input::Largest) v.Require(status != 0, "a sample beyond single precision was inverted");
    return v.Text();
}

// ---- inputs on which driving an older build from outside found faults -----
//
// Each case is the exact input of a call that never returned or reported a
// non-finite result as success. Where the input has a genuine result, the
// case asks for it and checks it independently (LAPACK, a closed form, the
// Penrose conditions); where it has none, for the failure status with the
// outputs as they were.

using zelt_test::Matrix;

std::string Number(double v) {
    std::ostringstream text;
    text.precision(6);
    text << v;
    return text.str();
}

// A converged decomposition through the export: status 0, finite factors,
// the singular values non-negative, descending and those of LAPACK, nothing
// off the diagonal, and U*A*V the input again, to rounding of the largest
// singular value.
std::string ConvergedDecomposition(const Matrix& input, double eps) {
    const int32_t m = input.rows, n = input.cols, ka = std::max(m, n) + 1;
    Matrix a = input, u(m, m), w(n, n);
    std::vector<double> e(static_cast<std::size_t>(ka)), s(e.size()), work(e.size());
    int32_t l = -5;
    SVD(a.Data(), &m, &n, u.Data(), w.Data(), &l, &eps, &ka, e.data(), s.data(), work.data());
    if (l != 0) return "L = " + std::to_string(l);
    if (!AllFinite(a.data) || !AllFinite(u.data) || !AllFinite(w.data)) return "a non-finite factor under L = 0";
    const std::vector<double> reference = zelt_test::ReferenceSingularValues(input);
    const double rounding = 1e-13 * reference[0];
    for (int i = 1; i <= m; ++i)
        for (int j = 1; j <= n; ++j) {
            if (i != j && a(i, j) != 0.0) return "A(" + std::to_string(i) + ", " + std::to_string(j) + ") not zero";
            if (i != j) continue;
            if (a(j, j) < 0.0 || (j > 1 && a(j, j) > a(j - 1, j - 1))) return "singular values not descending";
            if (std::fabs(a(j, j) - reference[j - 1]) > rounding)
                return "singular value " + std::to_string(j) + " " + Number(a(j, j)) + ", LAPACK " +
                       Number(reference[j - 1]);
        }
    if (zelt_test::MaxAbsDifference(zelt_test::Product(zelt_test::Product(u, a), w), input) > rounding)
        return "U*A*V is not the input";
    return "";
}

// A record of zeros taken at time 0 but for one sample at 26.23 ms, on the
// grid 0.1 * 1.05^(j-1) ms: the kernel holds ones beside values near 1e-114,
// and its decomposition paired values near 1e-191 in plane rotations whose
// squares underflowed: the rotation became 0/0, and the split step looped on
// the NaN. Zero data have the zero fit: the cleaned record and the residuals
// are zeros.
std::string ZeroRecordWithOneLateSampleCase() {
    Verdict v;
    constexpr int32_t kSamples = 20, kGrid = 5;
    std::vector<float> t(kSamples, 0.0f), y(kSamples, 0.0f), t2(kGrid);
    t[5] = 26.2298583984375f;
    for (int j = 0; j < kGrid; ++j) t2[static_cast<std::size_t>(j)] = static_cast<float>(0.1 * std::pow(1.05, j));
    Matrix kernel(kSamples, kGrid);
    for (int i = 1; i <= kSamples; ++i)
        for (int j = 1; j <= kGrid; ++j) kernel(i, j) = std::exp(-(static_cast<double>(t[i - 1]) / t2[j - 1]));
    const std::string decomposition = ConvergedDecomposition(kernel, zelt::inversion::kInverseTolerance);
    v.Require(decomposition.empty(), "the kernel's decomposition: " + decomposition);

    std::vector<float> ymod = Sentinels<float>(kSamples), dely = Sentinels<float>(kSamples);
    const int32_t ndata = kSamples, nt2 = kGrid;
    int32_t ierr = -1;
    RME_PROCESS(&ndata, t.data(), y.data(), ymod.data(), dely.data(), &nt2, t2.data(), &ierr);
    v.Require(ierr == 0, "IERR " + std::to_string(ierr));
    v.Status(ierr == 0, AllFinite(ymod) && AllFinite(dely), Untouched(ymod) && Untouched(dely));
    if (ierr == 0) {
        const auto zero = [](float x) { return x == 0.0f; };
        v.Require(std::all_of(ymod.begin(), ymod.end(), zero) && std::all_of(dely.begin(), dely.end(), zero),
                  "zero data did not give the zero fit");
    }
    return v.Text();
}

// A tolerance of 0 or below. Below 0 nothing is negligible but a zero between
// zeros: the sweep budget ends the call with the open values counted (at most
// min(N, M + 1), the order of the bidiagonal) and the return form, U*A*V, is
// the input again.
std::string NegativeToleranceCase(const Matrix& input, double eps) {
    Verdict v;
    const int32_t m = input.rows, n = input.cols, ka = std::max(m, n) + 1;
    Matrix a = input, u(m, m), w(n, n);
    std::vector<double> e(static_cast<std::size_t>(ka)), s(e.size()), work(e.size());
    int32_t l = -5;
    SVD(a.Data(), &m, &n, u.Data(), w.Data(), &l, &eps, &ka, e.data(), s.data(), work.data());
    v.Require(l >= 1 && l <= std::min(n, m + 1), "L = " + std::to_string(l));
    v.Require(AllFinite(a.data) && AllFinite(u.data) && AllFinite(w.data), "a non-finite return form");
    v.Require(zelt_test::MaxAbsDifference(zelt_test::Product(zelt_test::Product(u, a), w), input) <=
                  1e-13 * zelt_test::MaxAbs(input),
              "U*A*V is not the input");
    return v.Text();
}

// The smoothest scan of a 4 x 6 kernel with zero singular values, on zero
// data. GAMA halves towards underflow, and in the last passes the normal
// matrix held values of GAMA's size beside s_1^2 = 3.2e8: inverting them
// looped (later: had no inverse within the double range, IERR 1). Such values
// are rounding level of the normal matrix: the scan runs until GAMA has
// underflowed to 0, at or below 100 times the smallest singular value (that
// of LAPACK), with a row for each of its thousand-odd passes, and never
// writes the model.
std::string ZeroSingularValueScanCase() {
    Verdict v;
    Matrix a(4, 6);
    a(1, 1) = 17999.27;
    a(2, 1) = 3.92e-7;
    a(3, 1) = 0.368;
    a(4, 1) = 0.135;
    a(1, 2) = 4.98e-8;
    std::vector<double> y(4, 0.0), labels = {1, 2, 3, 4, 5, 6}, x = Sentinels<double>(6);
    double gama = 0.1;
    int32_t ierr = 0;
    OPTIMIZE_REGULARIZATION_PARAMETER_WITH_SVD_SMOOTH_WITHOUTD(a.Data(), x.data(), y.data(), &a.rows, &a.cols,
                                                               labels.data(), &gama, &ierr);
    v.Require(Untouched(x), "the scan wrote the model");
    v.Require(ierr == 0, "IERR " + std::to_string(ierr) + " at GAMA " + Number(gama));
    const double smallest = zelt_test::ReferenceSingularValues(a).back();
    v.Require(gama >= 0.0 && gama <= 100.0 * smallest, "the scan ended at GAMA " + Number(gama));
    std::ifstream table("L2SMOOTH.txt");
    int lines = 0;
    for (std::string line; std::getline(table, line);) ++lines;
    v.Require(lines > 1000, std::to_string(lines) + " lines in L2SMOOTH.txt");
    return v.Text();
}

// The largest element of a matrix relative to a scale.
double Relative(const Matrix& difference, double scale) { return zelt_test::MaxAbs(difference) / scale; }

Matrix Minus(Matrix a, const Matrix& b) {
    for (std::size_t k = 0; k < a.data.size(); ++k) a.data[k] -= b.data[k];
    return a;
}

double Trace(const Matrix& a) {
    double sum = 0.0;
    for (int k = 1; k <= std::min(a.rows, a.cols); ++k) sum += a(k, k);
    return sum;
}

// The pseudo-inverse of a matrix of the given rank whose entries span many
// decades. Its zero singular values come back as rounding debris, and the
// pseudo-inverse divided by them under L = 0: by 1.85e-92 and 2.47e-323
// beside 8.3e4 into Inf and NaN, and on the matrices below into finite
// elements that missed the first Penrose condition by 10 % to 360 % of A. The
// pseudo-inverse X exists and is finite: the four Penrose conditions hold to
// rounding, and AX and XA are projections onto spaces of the matrix's rank.
std::string RankDeficientPseudoInverseCase(const Matrix& input, int rank) {
    Verdict v;
    Matrix a = input, x(input.cols, input.rows, kSentinel);
    int32_t l = -5;
    GET_A_INV(a.Data(), &input.rows, &input.cols, x.Data(), &l);
    v.Require(l == 0, "L = " + std::to_string(l));
    v.Status(l == 0, AllFinite(x.data), Untouched(x.data));
    if (l != 0 || !AllFinite(x.data)) return v.Text();
    const Matrix ax = zelt_test::Product(input, x), xa = zelt_test::Product(x, input);
    const double sizeA = zelt_test::MaxAbs(input), sizeX = zelt_test::MaxAbs(x);
    const double penrose[4] = {
        Relative(Minus(zelt_test::Product(ax, input), input), sizeA),
        Relative(Minus(zelt_test::Product(xa, x), x), sizeX),
        Relative(Minus(ax, zelt_test::Transpose(ax)), sizeA * sizeX),
        Relative(Minus(xa, zelt_test::Transpose(xa)), sizeA * sizeX),
    };
    for (int c = 0; c < 4; ++c)
        v.Require(penrose[c] <= 1e-10, "Penrose condition " + std::to_string(c + 1) + " off by " + Number(penrose[c]));
    v.Require(std::fabs(Trace(ax) - rank) <= 1e-3 && std::fabs(Trace(xa) - rank) <= 1e-3,
              "AX and XA have the traces " + Number(Trace(ax)) + " and " + Number(Trace(xa)));
    return v.Text();
}

// A rank-r product of random factors with its rows scaled from 8.3e4 down to
// 1e-4 and its columns from 1 down to 1e-8: entries from about 1e-13 to 1e5.
Matrix GradedRankDeficient(int rank, unsigned seed) {
    Matrix a = zelt_test::RandomMatrix(6, 6, seed, rank);
    const double rows[6] = {8.3e4, 1e3, 1.0, 1e-2, 1e-3, 1e-4}, cols[6] = {1.0, 1e-1, 1e-2, 1.0, 1e-8, 1.0};
    for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 6; ++j) a(i, j) *= rows[i - 1] * cols[j - 1];
    return a;
}

// T2 inversion with offset by the smoothest method, GAMA 0, of five samples
// at the same time 2.67e-9 ms on the 7-point grid 0.1 to 1000 ms. The
// kernel's rows are equal and its normal matrix has rank one; its
// pseudo-inverse kept rounding debris, so that the solver returned X(7) =
// 7.6e46 and D = -7.6e46 under IERR 0 (the entry point rounded them to
// infinities, still under IERR 0), or a model whose fit was 11.75 where the
// data's mean is 3. Equal rows are fitted best by that mean.
std::string EqualTimesWithOffsetCase() {
    Verdict v;
    constexpr int32_t kSamples = 5, kGrid = 7;
    const std::vector<float> t(kSamples, 2.67e-9f), y = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    std::vector<float> t2(kGrid), x = Sentinels<float>(kGrid);
    zelt::relaxation::GetT2(kGrid, 0.1f, 1000.0f, t2.data());
    const int32_t ndata = kSamples, nt2 = kGrid, smoothest = 3;
    const float noRegularisation = 0.0f;
    int32_t ierr = -1;
    T2_PROCESS_WITHD(&ndata, t.data(), y.data(), &nt2, t2.data(), x.data(), &noRegularisation, &smoothest, &ierr);
    v.Require(ierr == 0, "T2_PROCESS_WITHD: IERR " + std::to_string(ierr));
    v.Status(ierr == 0, AllFinite(x), Untouched(x));
    if (ierr == 0) v.Require(FileHasNoNonFiniteNumber("T2.DAT"), "T2.DAT holds a non-finite number");
    else v.Require(!std::filesystem::exists("T2.DAT"), "T2.DAT written on failure");

    // The solver itself, in double precision, with its offset.
    const std::vector<double> td(t.begin(), t.end()), yd(y.begin(), y.end()), t2d(t2.begin(), t2.end());
    std::vector<double> a(static_cast<std::size_t>(kSamples * kGrid)), xd = Sentinels<double>(kGrid);
    GET_A(a.data(), td.data(), t2d.data(), &ndata, &nt2);
    double d = kSentinel, gama = 0.0;
    ierr = 0;  // the solvers set IERR on failure only
    SVD_SMOOTH_WITHD(a.data(), xd.data(), &d, yd.data(), &ndata, &nt2, t2d.data(), &gama, &ierr);
    v.Require(ierr == 0, "SVD_SMOOTH_WITHD: IERR " + std::to_string(ierr));
    std::vector<double> outputs = xd;
    outputs.push_back(d);
    v.Status(ierr == 0, AllFinite(outputs), Untouched(outputs));
    if (ierr != 0 || !AllFinite(outputs)) return v.Text();
    for (int i = 0; i < kSamples; ++i) {
        double fit = d;
        for (int j = 0; j < kGrid; ++j) fit += a[static_cast<std::size_t>(i + j * kSamples)] * xd[j];
        v.Require(std::fabs(fit - 3.0) <= 1e-9, "the fit at sample " + std::to_string(i + 1) + " is " + Number(fit));
    }
    return v.Text();
}

class ExtremeInput : public zelt_test::TempDirTest {
protected:
    // Runs the case in a forked copy in a fresh subdirectory; a case that does
    // not return within the limit fails.
    void Check(const std::string& what, const std::function<std::string()>& body) {
        const std::filesystem::path directory = dir_ / ("case" + std::to_string(cases_++));
        std::filesystem::create_directory(directory);
        std::filesystem::current_path(directory);
        const zelt_test::LimitedRun run = zelt_test::RunWithTimeLimit(body, zelt_test::kHangLimit);
        std::filesystem::current_path(dir_);
        EXPECT_EQ(run.end, zelt_test::LimitedRun::End::Returned)
            << what << (run.end == zelt_test::LimitedRun::End::TimedOut ? ": did not return" : ": died");
        EXPECT_EQ(run.verdict, "") << what;
    }

private:
    int cases_ = 0;
};

TEST_F(ExtremeInput, EveryRoutineAndTheDriverReturnAndNeverReportANonFiniteSuccess) {
    // Every routine of the export table has its cases here.
    std::set<std::string> covered;
    const auto check = [&](const std::string& routine, const Extreme& e, const std::string& variant,
                           const std::function<std::string()>& body) {
        covered.insert(routine);
        Check(routine + variant + ", " + e.name, body);
    };
    for (const Extreme& e : kExtremes) {
        for (const Shape& shape : kShapes)
            for (const char* r : {"SVD", "GET_UAV", "GET_A_INV"})
                check(r, e, " " + shape.Name(), [r, e, shape] { return DecompositionCase(r, e, shape); });
        check("BRMUL", e, "", [e] { return BrMulCase(e); });
        check("CHECK_SVD", e, "", [e] { return CheckSvdCase(e); });
        for (const char* r : {"LS_ESTIMATE", "SVD_ESTIMATE", "GET_RESIDUAL"})
            check(r, e, "", [r, e] { return EstimateCase(r, e); });
        check("X_RANGE", e, "", [e] { return XRangeCase(e); });
        for (const char* r : {"SVD_SIMPLE_WITHOUTD", "SVD_SMOOTH_WITHOUTD", "SVD_SIMPLE_WITHD", "SVD_SMOOTH_WITHD",
                              "SVD_MINLEN_WITHOUTD", "SVD_MINLEN_WITHD", "NNLS",
                              "OPTIMIZE_REGULARIZATION_PARAMETER_WITH_SVD_SMOOTH_WITHOUTD",
                              "OPTIMIZE_REGULARIZATION_PARAMETER_WITH_SVD_SIMPLE_WITHOUTD"}) {
            for (const Shape& shape : kShapes)
                check(r, e, " (" + shape.Name() + " kernel)", [r, e, shape] { return SolverCase(r, e, shape, false); });
            check(r, e, " (data)", [r, e] { return SolverCase(r, e, kShapes[0], true); });
        }
        check("INVIP_VALD", e, "", [e] { return TestProblemEntryCase(e); });
        check("GET_A", e, "", [e] { return GetACase(e); });
        for (const char* r : {"T2_PROCESS_WITHOUTD", "T2_PROCESS_WITHD"}) {
            check(r, e, " (record)", [r, e] { return T2Case(r, e, false); });
            check(r, e, " (grid)", [r, e] { return T2Case(r, e, true); });
        }
        check("GETCONFIDENCERANGE", e, "", [e] { return ConfidenceCase(e); });
        check("RME_PROCESS", e, "", [e] { return RmeCase(e); });
        for (const char* r : {"FILETER", "FILETER_AND_COMPRESS"})
            check(r, e, "", [r, e] { return SmoothingCase(r, e); });
        check("GET_Y", e, "", [e] { return GetYCase(e); });
        check("ls_svd", e, "", [e] { return DriverCase(e); });
    }
    for (const auto& routine : zelt_test::kExportedRoutines) EXPECT_EQ(covered.count(routine.name), 1u) << routine.name;
}

TEST_F(ExtremeInput, InputsThatOnceHungOrReportedANonFiniteSuccessGiveAResultOrAFailure) {
    struct Case {
        const char* name;
        std::function<std::string()> body;
    };
    const Case cases[] = {
        {"RME_PROCESS, zero record with one sample at 26.23 ms", [] { return ZeroRecordWithOneLateSampleCase(); }},
        {"SVD, EPS 0, 3 x 5", [] { return ConvergedDecomposition(zelt_test::RandomMatrix(3, 5, 91), 0.0); }},
        {"SVD, EPS 0, 8 x 5", [] { return ConvergedDecomposition(zelt_test::RandomMatrix(8, 5, 92), 0.0); }},
        {"SVD, EPS 0, 6 x 6 of rank 3",
         [] { return ConvergedDecomposition(zelt_test::RandomMatrix(6, 6, 93, 3), 0.0); }},
        {"SVD, EPS 0, singular values from 1 to 1e-15",
         [] {
             const std::vector<double> graded = {1, 1e-3, 1e-6, 1e-9, 1e-12, 1e-15};
             return ConvergedDecomposition(zelt_test::KernelWithSpectrum(6, 6, graded, 94), 0.0);
         }},
        {"SVD, EPS -6.29, 3 x 5", [] { return NegativeToleranceCase(zelt_test::RandomMatrix(3, 5, 91), -6.29); }},
        {"SVD, EPS -6.29, 5 x 3", [] { return NegativeToleranceCase(zelt_test::RandomMatrix(5, 3, 95), -6.29); }},
        {"smoothest scan, 4 x 6 kernel with zero singular values", [] { return ZeroSingularValueScanCase(); }},
        {"GET_A_INV, 6 x 6 of rank 4 (1)",
         [] { return RankDeficientPseudoInverseCase(GradedRankDeficient(4, 96), 4); }},
        {"GET_A_INV, 6 x 6 of rank 4 (2)",
         [] { return RankDeficientPseudoInverseCase(GradedRankDeficient(4, 97), 4); }},
        {"GET_A_INV, 6 x 6 of rank 2", [] { return RankDeficientPseudoInverseCase(GradedRankDeficient(2, 98), 2); }},
        {"GET_A_INV, diag(1, 1e-310)",
         [] {
             return RankDeficientPseudoInverseCase(zelt_test::Diagonal({1.0, 1e-310}), 1);
         }},
        {"T2_PROCESS_WITHD and SVD_SMOOTH_WITHD, five equal times", [] { return EqualTimesWithOffsetCase(); }},
    };
    for (const Case& c : cases) Check(c.name, c.body);
}

}  // namespace
