// The decomposition family and the estimates on small matrices of any values.
// Every call returns (the run's time limit turns a hang into a finding). A
// decomposition that reports success (L = 0) comes with finite, non-negative,
// descending singular values, orthonormal singular vectors and a product
// U·S·V that gives the matrix back; a matrix holding NaN or Inf is a failure.
// A pseudo-inverse reported as found is finite; one not found is not written.
// The estimates and X_RANGE have no status: each writes all of its results,
// finite, or none of them, and none after input holding NaN or Inf; the two
// products (LS_ESTIMATE, BRMUL, and the predictions of GET_RESIDUAL) are
// written, as summed in order, whenever their factors and they are finite.
// CHECK_SVD reports every stage of a finite matrix, the decomposition in
// finite numbers when it converged and the pseudo-inverse always so, and
// leaves a matrix holding NaN or Inf as it was, with no report.
#include "FuzzSupport.h"

#include "ComClass/inversion/Decomposition.h"
#include "ComClass/inversion/Estimates.h"
#include "testing/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using zelt_fuzz::AllFinite;
using zelt_fuzz::AllWritten;
using zelt_fuzz::ByteReader;
using zelt_fuzz::NoneWritten;
using zelt_fuzz::Require;
using zelt_fuzz::SameBits;
using zelt_fuzz::Unwritten;

namespace {

std::vector<double> Values(ByteReader& r, std::size_t n) {
    std::vector<double> v(n);
    for (double& x : v) x = r.Value();
    return v;
}

// What the caller's output arrays hold before a call, to tell what was written.
constexpr double kUnwritten = -1234.5678;

// U (m x m, the first min(m, n) columns), the diagonal of the returned matrix
// and V (n x n, the singular vectors as rows) of a successful decomposition of
// `a` (m x n, column-major), within the decomposition's relative tolerance.
void RequireDecomposition(const std::vector<double>& a, const std::vector<double>& s, const std::vector<double>& u,
                          const std::vector<double>& v, int m, int n, double tolerance) {
    const int k = std::min(m, n);
    std::vector<double> sigma(k);
    for (int j = 0; j < k; ++j) sigma[j] = s[j + j * m];
    Require(AllFinite(sigma), "the singular values are finite");
    for (int j = 0; j < k; ++j) {
        Require(sigma[j] >= 0, "the singular values are not negative");
        if (j > 0) Require(sigma[j] <= sigma[j - 1], "the singular values descend");
    }
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j)
            if (i != j) Require(s[i + j * m] == 0, "the returned matrix is diagonal");
    Require(AllFinite(v), "V is finite");
    for (int c = 0; c < k; ++c) Require(AllFinite(&u[c * m], m), "U's singular vectors are finite");

    const double scale = sigma.empty() ? 0.0 : sigma[0];
    const double slack = 64 * std::numeric_limits<double>::epsilon() * (m + n);
    // Orthonormal columns of U (the first k) and rows of V (all n).
    for (int p = 0; p < k; ++p)
        for (int q = 0; q < k; ++q) {
            double dot = 0;
            for (int i = 0; i < m; ++i) dot += u[i + p * m] * u[i + q * m];
            Require(std::fabs(dot - (p == q)) <= slack, "U's singular vectors are orthonormal");
        }
    for (int p = 0; p < n; ++p)
        for (int q = 0; q < n; ++q) {
            double dot = 0;
            for (int j = 0; j < n; ++j) dot += v[p + j * n] * v[q + j * n];
            Require(std::fabs(dot - (p == q)) <= slack, "V's singular vectors are orthonormal");
        }
    // A = sum over the singular values of s_k u_k v_k^T, to the tolerance at
    // which the decomposition declares an element negligible; summed relative
    // to the largest singular value, since near the double maximum the sum
    // itself could overflow.
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) {
            if (scale == 0) {
                Require(a[i + j * m] == 0, "U·S·V gives the matrix back");
                continue;
            }
            double sum = 0;
            for (int c = 0; c < k; ++c) sum += u[i + c * m] * (sigma[c] / scale) * v[c + j * n];
            Require(std::fabs(sum - a[i + j * m] / scale) <= tolerance * 4 * (m + n) + slack,
                    "U·S·V gives the matrix back");
        }
}

// a (rows x inner) times b (inner x cols), column-major, each element summed
// from 0 in order of the inner index.
std::vector<double> Product(const std::vector<double>& a, const std::vector<double>& b, int rows, int inner, int cols) {
    std::vector<double> c(static_cast<std::size_t>(rows) * cols);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            double sum = 0;
            for (int l = 0; l < inner; ++l) sum += a[i + l * rows] * b[l + j * inner];
            c[i + j * rows] = sum;
        }
    return c;
}

// A product of finite factors that stays finite is written as summed; any
// other is not written.
void RequireProduct(const std::vector<double>& written, const std::vector<double>& product, bool factorsFinite,
                    const char* what) {
    if (factorsFinite && AllFinite(product)) Require(SameBits(written, product), what);
    else Require(NoneWritten(written), what);
}

// LS_ESTIMATE, GET_RESIDUAL, the decomposition read by SVD_ESTIMATE, BRMUL.
void Estimates(ByteReader& r, const std::vector<double>& a, std::int32_t m, std::int32_t n) {
    const std::vector<double> x = Values(r, n), y = Values(r, m);
    const bool finite = AllFinite(a) && AllFinite(x);
    const std::vector<double> ax = Product(a, x, m, n, 1);

    std::vector<double> yout = Unwritten<double>(m);
    LS_ESTIMATE(x.data(), a.data(), yout.data(), &m, &n);
    RequireProduct(yout, ax, finite, "LS_ESTIMATE writes a·x when it is finite, else nothing");

    std::vector<double> ycal = Unwritten<double>(m), dely = ycal;
    double sigma = Unwritten<double>();
    GET_RESIDUAL(y.data(), a.data(), x.data(), ycal.data(), dely.data(), &sigma, &m, &n);
    const bool written = !SameBits(sigma, Unwritten<double>());
    Require(written ? AllWritten(ycal) && AllWritten(dely) : NoneWritten(ycal) && NoneWritten(dely),
            "GET_RESIDUAL writes all of its results or none");
    std::vector<double> residual(static_cast<std::size_t>(m));
    double largest = 0;
    for (int i = 0; i < m; ++i) {
        residual[i] = y[i] - ax[i];
        largest = std::max(largest, std::fabs(residual[i]));
    }
    if (!finite || !AllFinite(y)) {
        Require(!written, "GET_RESIDUAL writes nothing after NaN or Inf");
    } else if (written) {
        Require(SameBits(ycal, ax) && SameBits(dely, residual), "GET_RESIDUAL writes a·x and y - a·x");
        Require(std::isfinite(sigma) && sigma >= 0, "GET_RESIDUAL's spread is finite and not negative");
    } else {
        // With residuals within 1e153 of 0, their spread about the mean cannot
        // leave the double range: nothing else may be refused.
        Require(!AllFinite(ax) || !AllFinite(residual) || !(largest <= 1e153),
                "GET_RESIDUAL refuses only results beyond the double range");
    }

    // The decomposition of a as GET_UAV leaves it, converged or not, and one
    // element of what SVD_ESTIMATE reads replaced with any value.
    std::vector<double> s = a, u(static_cast<std::size_t>(m) * m, kUnwritten),
                        v(static_cast<std::size_t>(n) * n, kUnwritten);
    std::int32_t l = -7;
    GET_UAV(u.data(), s.data(), v.data(), &m, &n, &l);
    const int k = std::min(m, n);
    const int spoil = r.Byte() % 4, at = r.Byte();
    if (spoil == 1) s[(at % k) * (m + 1)] = r.Value();
    if (spoil == 2) u[at % (m * k)] = r.Value();
    if (spoil == 3) v[(at % k) + (at / k % n) * n] = r.Value();
    const double alpha = r.Value();
    bool readFinite = std::isfinite(alpha) && AllFinite(y) && AllFinite(u.data(), static_cast<std::size_t>(m) * k);
    for (int j = 0; j < k; ++j) {
        readFinite = readFinite && std::isfinite(s[j * (m + 1)]);
        for (int c = 0; c < n; ++c) readFinite = readFinite && std::isfinite(v[j + c * n]);
    }
    std::vector<double> estimate = Unwritten<double>(n);
    SVD_ESTIMATE(y.data(), u.data(), s.data(), v.data(), &alpha, estimate.data(), &m, &n);
    Require(NoneWritten(estimate) || AllFinite(estimate), "SVD_ESTIMATE writes a finite estimate or nothing");
    if (!readFinite) Require(NoneWritten(estimate), "SVD_ESTIMATE writes nothing after NaN or Inf");

    const std::vector<double> b = Values(r, static_cast<std::size_t>(n) * m);
    std::vector<double> product = Unwritten<double>(static_cast<std::size_t>(m) * m);
    BRMUL(a.data(), b.data(), &m, &n, &m, product.data());
    RequireProduct(product, Product(a, b, m, n, m), AllFinite(a) && AllFinite(b),
                   "BRMUL writes a·b when it is finite, else nothing");
}

void ConfidenceRanges(ByteReader& r, const std::vector<double>& a, std::int32_t m, std::int32_t n) {
    std::vector<float> af(a.begin(), a.end()), x(n);
    for (float& value : x) value = r.SingleValue();
    const float sigma = r.SingleValue(), conf = r.SingleValue();
    const std::int32_t imode = r.Between(-1, 2);
    std::vector<float> low = Unwritten<float>(n), high = low;
    X_RANGE(&sigma, af.data(), x.data(), &m, &n, low.data(), high.data(), &imode, &conf);
    const bool written = !NoneWritten(low);
    Require(written ? AllFinite(low) && AllFinite(high) : NoneWritten(high),
            "X_RANGE writes finite bounds on both sides or none");
    if (!AllFinite(af) || !AllFinite(x) || !std::isfinite(sigma) || !std::isfinite(conf))
        Require(!written, "X_RANGE writes nothing after NaN or Inf");
}

void SelfTest(const std::vector<double>& a, std::int32_t m, std::int32_t n) {
    std::error_code ignored;
    std::filesystem::remove("SVD_CHECK.DAT", ignored);
    std::vector<double> work = a;
    CHECK_SVD(work.data(), &m, &n);
    std::string report;
    const bool reported = zelt_fuzz::ReadWholeFile("SVD_CHECK.DAT", report);
    if (!AllFinite(a)) {
        Require(SameBits(work, a) && !reported, "CHECK_SVD leaves a matrix holding NaN or Inf alone, unreported");
        return;
    }
    Require(reported, "CHECK_SVD reports on a finite matrix");
    // The stages in the report's order: the matrix and its decomposition, the
    // reproduction U·A·V, the pseudo-inverse and the pseudo-inverse of that.
    const std::size_t status = report.find("L="), product = report.find(" MATRIX UAV(==A)"),
                      inverse = report.find(" MATRIX A+:"), inverseOfInverse = report.find(" MATRIX A++:");
    Require(
        status < product && product < inverse && inverse < inverseOfInverse && inverseOfInverse != std::string::npos,
        "CHECK_SVD reports every stage");
    // A decomposition reported as converged is finite. The reproduction of a
    // matrix near the double maximum can overflow and is reported as it is.
    if (std::strtol(report.c_str() + status + 2, nullptr, 10) == 0)
        Require(zelt_test::NonFiniteField(report.substr(0, product)).empty(),
                "CHECK_SVD reports a converged decomposition in finite numbers");
    // A pseudo-inverse is written only when found finite.
    Require(zelt_test::NonFiniteField(report.substr(inverse, inverseOfInverse - inverse)).empty(),
            "CHECK_SVD reports the pseudo-inverse in finite numbers");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const zelt_fuzz::InScratchDirectory scratch;
    ByteReader r(data, size);
    const int entry = r.Byte() % 6;
    const std::int32_t m = r.Between(1, 6), n = r.Between(1, 6);
    const std::vector<double> a = Values(r, static_cast<std::size_t>(m) * n);
    const bool finite = AllFinite(a);
    std::vector<double> work = a;
    std::vector<double> u(static_cast<std::size_t>(m) * m, kUnwritten), v(static_cast<std::size_t>(n) * n, kUnwritten);
    std::int32_t l = -7;

    switch (entry) {
    case 0: {
        GET_UAV(u.data(), work.data(), v.data(), &m, &n, &l);
        Require(l >= 0, "GET_UAV sets its status");
        if (!finite) Require(l != 0, "a matrix holding NaN or Inf is no decomposition");
        if (l == 0) RequireDecomposition(a, work, u, v, m, n, zelt::inversion::kUavTolerance);
        break;
    }
    case 1: {
        std::vector<double> inverse(static_cast<std::size_t>(n) * m, kUnwritten);
        const std::vector<double> unwritten = inverse;
        GET_A_INV(work.data(), &m, &n, inverse.data(), &l);
        Require(l >= 0, "GET_A_INV sets its status");
        if (!finite) Require(l != 0, "a matrix holding NaN or Inf has no pseudo-inverse");
        if (l == 0) Require(AllFinite(inverse), "a pseudo-inverse reported as found is finite");
        else Require(SameBits(inverse, unwritten), "a pseudo-inverse not found is not written");
        break;
    }
    case 2: {
        // The caller's own work storage and tolerance: any tolerance and any
        // storage size must end, and too little storage is refused.
        const double eps = r.Value();
        const std::int32_t ka = r.Between(0, std::max(m, n) + 2);
        std::vector<double> e(ka + 1), s(ka + 1), w(ka + 1);
        SVD(work.data(), &m, &n, u.data(), v.data(), &l, &eps, &ka, e.data(), s.data(), w.data());
        Require(l >= 0, "SVD sets its status");
        if (!finite) Require(l != 0, "a matrix holding NaN or Inf is no decomposition");
        if (l == 0 && eps >= 0 && eps <= zelt::inversion::kUavTolerance)
            RequireDecomposition(a, work, u, v, m, n, std::max(eps, 1e-15));
        break;
    }
    case 3:
        Estimates(r, a, m, n);
        break;
    case 4:
        ConfidenceRanges(r, a, m, n);
        break;
    default:
        SelfTest(a, m, n);
        break;
    }
    return 0;
}
