// The decomposition family and the estimates on small matrices of any values.
// Every call returns (the run's time limit turns a hang into a finding). A
// decomposition that reports success (L = 0) comes with finite, non-negative,
// descending singular values, orthonormal singular vectors and a product
// U·S·V that gives the matrix back; a matrix holding NaN or Inf is a failure.
// A pseudo-inverse reported as found is finite; one not found is not written.
#include "FuzzSupport.h"

#include "ComClass/inversion/Decomposition.h"
#include "ComClass/inversion/Estimates.h"

#include <algorithm>
#include <cmath>
#include <vector>

using zelt_fuzz::AllFinite;
using zelt_fuzz::ByteReader;
using zelt_fuzz::Require;
using zelt_fuzz::SameBits;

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
    case 3: {
        // The estimates: no status; they must only keep to their arrays.
        const std::vector<double> x = Values(r, n), y = Values(r, m);
        std::vector<double> ycal(m), dely(m), out(std::max(m, n));
        double sigma = 0;
        const double alpha = r.Value();
        LS_ESTIMATE(x.data(), a.data(), ycal.data(), &m, &n);
        GET_RESIDUAL(y.data(), a.data(), x.data(), ycal.data(), dely.data(), &sigma, &m, &n);
        GET_UAV(u.data(), work.data(), v.data(), &m, &n, &l);
        SVD_ESTIMATE(y.data(), u.data(), work.data(), v.data(), &alpha, out.data(), &m, &n);
        std::vector<double> product(static_cast<std::size_t>(m) * m);
        const std::vector<double> b = Values(r, static_cast<std::size_t>(n) * m);
        BRMUL(a.data(), b.data(), &m, &n, &m, product.data());
        break;
    }
    case 4: {
        std::vector<float> af(a.begin(), a.end()), x(n), low(n), high(n);
        for (float& value : x) value = r.SingleValue();
        const float sigma = r.SingleValue(), conf = r.SingleValue();
        const std::int32_t imode = r.Between(-1, 2);
        X_RANGE(&sigma, af.data(), x.data(), &m, &n, low.data(), high.data(), &imode, &conf);
        break;
    }
    default:
        CHECK_SVD(work.data(), &m, &n);
        break;
    }
    return 0;
}
