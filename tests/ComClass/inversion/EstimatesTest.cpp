// Estimates, residual spread and confidence ranges, checked against the
// normal equations solved by LAPACK and against closed forms.
#include "ComClass/inversion/Estimates.h"

#include "ComClass/inversion/Decomposition.h"

#include "../AllocationFailure.h"
#include "../MatrixSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using zelt_test::Matrix;

TEST(LsEstimate, MultipliesTheMatrixByTheVector) {
    // [[1, 2, 3], [4, 5, 6]] * (1, 1, 2) = (9, 21)
    const double a[6] = {1, 4, 2, 5, 3, 6}, x[3] = {1, 1, 2};
    double y[2] = {0, 0};
    const std::int32_t nr = 2, nc = 3, none = 0;
    LS_ESTIMATE(x, a, y, &nr, &nc);
    EXPECT_EQ(y[0], 9.0);
    EXPECT_EQ(y[1], 21.0);
    y[0] = 7;
    LS_ESTIMATE(x, a, y, &nr, &none);
    EXPECT_EQ(y[0], 7.0);
}

// The decomposition of a copy of a, as the solvers obtain it.
struct Decomposed {
    explicit Decomposed(const Matrix& a) : s(a), u(a.rows, a.rows), v(a.cols, a.cols) {
        status = zelt::inversion::GetUav(u.Data(), s.Data(), v.Data(), a.rows, a.cols);
    }
    Matrix s, u, v;
    std::int32_t status;
};

std::vector<double> DampedEstimate(const Matrix& a, const std::vector<double>& y, double alpha) {
    Decomposed d(a);
    EXPECT_EQ(d.status, 0);
    std::vector<double> x(static_cast<std::size_t>(a.cols), NAN);
    SVD_ESTIMATE(y.data(), d.u.Data(), d.s.Data(), d.v.Data(), &alpha, x.data(), &a.rows, &a.cols);
    return x;
}

// The solution of (A^T A + alpha I) x = A^T y by LAPACK.
std::vector<double> NormalEquations(const Matrix& a, const std::vector<double>& y, double alpha) {
    const Matrix at = zelt_test::Transpose(a);
    Matrix normal = zelt_test::Product(at, a);
    for (int i = 1; i <= a.cols; ++i) normal(i, i) += alpha;
    Matrix column(a.rows, 1);
    column.data = y;
    return zelt_test::ReferenceSolve(normal, zelt_test::Product(at, column).data);
}

TEST(SvdEstimate, SolvesTheDampedNormalEquations) {
    struct Case {
        int rows, cols;
        double alpha;
    };
    const Case cases[] = {{9, 5, 0.0}, {9, 5, 0.01}, {9, 5, 2.0}, {5, 9, 0.01}, {5, 9, 1.0}, {6, 6, 1e-3}};
    unsigned seed = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.cols) + ", alpha " + std::to_string(c.alpha));
        const Matrix a = zelt_test::RandomMatrix(c.rows, c.cols, ++seed);
        const std::vector<double> y = zelt_test::RandomMatrix(c.rows, 1, ++seed).data;
        const std::vector<double> x = DampedEstimate(a, y, c.alpha);
        const std::vector<double> reference = NormalEquations(a, y, c.alpha);
        for (int j = 0; j < c.cols; ++j)
            EXPECT_NEAR(x[j], reference[j], 1e-6 * std::max(1.0, std::fabs(reference[j]))) << j;
    }
}

TEST(SvdEstimate, ExactSolutionAndNullSpace) {
    // alpha = 0 on an invertible square system: A x = y.
    const Matrix a = zelt_test::RandomMatrix(5, 5, 111);
    Matrix x(5, 1);
    x.data = DampedEstimate(a, {1, 2, 3, 4, 5}, 0.0);
    const Matrix ax = zelt_test::Product(a, x);
    for (int i = 1; i <= 5; ++i) EXPECT_NEAR(ax(i, 1), i, 1e-6);

    // An exactly zero singular value (a zero column): its direction is left
    // out whatever alpha is, and the rest is the fit on the other columns.
    Matrix zeroColumn = zelt_test::RandomMatrix(6, 3, 112);
    Matrix firstTwo(6, 2);
    for (int i = 1; i <= 6; ++i) {
        zeroColumn(i, 3) = 0.0;
        firstTwo(i, 1) = zeroColumn(i, 1);
        firstTwo(i, 2) = zeroColumn(i, 2);
    }
    const std::vector<double> y = zelt_test::RandomMatrix(6, 1, 113).data;
    for (double alpha : {0.0, 0.5}) {
        const std::vector<double> estimate = DampedEstimate(zeroColumn, y, alpha);
        const std::vector<double> reference = NormalEquations(firstTwo, y, alpha);
        EXPECT_EQ(estimate[2], 0.0);
        EXPECT_NEAR(estimate[0], reference[0], 1e-6 * std::fabs(reference[0]));
        EXPECT_NEAR(estimate[1], reference[1], 1e-6 * std::fabs(reference[1]));
    }
}

TEST(GetResidual, SpreadAboutTheMean) {
    struct Case {
        std::vector<double> a;  // m x n, column-major
        std::int32_t m, n;
        std::vector<double> x, yobs;
        std::vector<double> dely;
        double sigma;
    };
    const Case cases[] = {
        // [[1, 2], [3, 4], [5, 6]] * (1, -1) = (-1, -1, -1); residuals 1, 2, 3.
        {{1, 3, 5, 2, 4, 6}, 3, 2, {1, -1}, {0, 1, 2}, {1, 2, 3}, std::sqrt(2.0 / 3.0)},
        // Two data: the sum is not divided.
        {{0, 0}, 2, 1, {4}, {1, 3}, {1, 3}, std::sqrt(2.0)},
        // An exact fit, and a constant offset, have no spread.
        {{1, 2, 3}, 3, 1, {2}, {2, 4, 6}, {0, 0, 0}, 0.0},
        {{1, 2, 3, 4}, 4, 1, {1}, {6, 7, 8, 9}, {5, 5, 5, 5}, 0.0},
        {{2}, 1, 1, {1}, {5}, {3}, 0.0},
    };
    for (const Case& c : cases) {
        std::vector<double> ycal(c.m, NAN), dely(c.m, NAN);
        double sigma = NAN;
        GET_RESIDUAL(c.yobs.data(), c.a.data(), c.x.data(), ycal.data(), dely.data(), &sigma, &c.m, &c.n);
        for (int i = 0; i < c.m; ++i) {
            EXPECT_DOUBLE_EQ(dely[i], c.dely[i]);
            EXPECT_DOUBLE_EQ(ycal[i] + dely[i], c.yobs[i]);
        }
        EXPECT_NEAR(sigma, c.sigma, 1e-15) << c.m;
    }
    // No data: nothing is written.
    double sigma = -1, scratch = 0;
    const std::int32_t none = 0, one = 1;
    GET_RESIDUAL(&scratch, &scratch, &scratch, &scratch, &scratch, &sigma, &none, &one);
    EXPECT_EQ(sigma, -1.0);
}

struct Ranges {
    std::vector<float> low, high;
};

Ranges Range(const std::vector<float>& kernel, std::int32_t m, std::int32_t n, const std::vector<float>& x, float sigma,
             std::int32_t imode, float conf) {
    Ranges r{std::vector<float>(n, NAN), std::vector<float>(n, NAN)};
    X_RANGE(&sigma, kernel.data(), x.data(), &m, &n, r.low.data(), r.high.data(), &imode, &conf);
    return r;
}

TEST(XRange, CutoffIsTheWidenedSinglePrecisionConstant) {
    EXPECT_DOUBLE_EQ(zelt::inversion::kRangeCutoff, 9.99999993922529E-9);
    EXPECT_LT(zelt::inversion::kRangeCutoff, 1e-8);
}

TEST(XRange, ConfidenceFactorByLevel) {
    struct Case {
        float conf;
        float z;
    };
    const Case cases[] = {{95.0f, 1.96f}, {93.5f, 1.96f}, {96.9f, 1.96f},
                          {97.0f, 1.65f}, {93.0f, 1.65f}, {90.0f, 1.65f}};
    for (const Case& c : cases) {
        // Kernel [2]: dx = 1/2, so the half-width is z * sigma / 2.
        const Ranges r = Range({2.0f}, 1, 1, {10.0f}, 3.0f, 1, c.conf);
        EXPECT_FLOAT_EQ((r.high[0] - r.low[0]) / 2.0f, c.z * 3.0f / 2.0f) << c.conf;
        EXPECT_FLOAT_EQ(r.high[0] + r.low[0], 20.0f);  // symmetric about X
    }
}

TEST(XRange, StandardDeviationsOfTheLeastSquaresSolution) {
    // dx_j^2 = ((A^T A)^-1)_jj, the variance of unknown j per unit misfit.
    const int m = 8, n = 3;
    const Matrix kernel = zelt_test::RandomMatrix(m, n, 121);
    std::vector<float> af(kernel.data.begin(), kernel.data.end());
    Matrix widened(m, n);
    for (std::size_t k = 0; k < af.size(); ++k) widened.data[k] = af[k];
    const Matrix normal = zelt_test::Product(zelt_test::Transpose(widened), widened);

    const std::vector<float> x = {0.5f, 2.0f, 1.5f};
    const float sigma = 0.2f;
    const Ranges additive = Range(af, m, n, x, sigma, 1, 95.0f);
    const Ranges multiplicative = Range(af, m, n, x, sigma, 2, 95.0f);
    for (int j = 1; j <= n; ++j) {
        std::vector<double> unit(n, 0.0);
        unit[j - 1] = 1.0;
        const double variance = zelt_test::ReferenceSolve(normal, unit)[j - 1];
        const double halfWidth = 1.96 * sigma * std::sqrt(variance);
        EXPECT_NEAR((additive.high[j - 1] - additive.low[j - 1]) / 2.0, halfWidth, 1e-5 * halfWidth + 1e-6) << j;
        // Multiplicative bounds: symmetric about X on a logarithmic scale.
        const double xj = x[j - 1];
        EXPECT_NEAR(multiplicative.low[j - 1] * static_cast<double>(multiplicative.high[j - 1]), xj * xj,
                    1e-6 * xj * xj);
        EXPECT_NEAR(std::log(multiplicative.high[j - 1] / xj), halfWidth, 1e-5);
    }
}

TEST(XRange, SmallSingularValuesAreLeftOut) {
    // Diagonal kernel: dx_j = 1/|d_j|; the value below 1E-8 gives no range.
    const std::vector<float> diag = {4.0f, 0, 0, 0, -0.5f, 0, 0, 0, 1e-9f};
    const Ranges r = Range(diag, 3, 3, {1.0f, 2.0f, 3.0f}, 1.0f, 1, 95.0f);
    EXPECT_FLOAT_EQ(r.high[0] - 1.0f, 1.96f / 4.0f);
    EXPECT_FLOAT_EQ(r.high[1] - 2.0f, 1.96f / 0.5f);
    EXPECT_EQ(r.low[2], 3.0f);
    EXPECT_EQ(r.high[2], 3.0f);

    // Every singular value below 1E-8: the bounds are X itself.
    const Ranges tiny = Range({5e-9f, 1e-9f}, 2, 1, {7.0f}, 1.0f, 0, 95.0f);
    EXPECT_EQ(tiny.low[0], 7.0f);
    EXPECT_EQ(tiny.high[0], 7.0f);
}

TEST(XRange, NothingIsWrittenWithoutADecomposition) {
    // Refused counts.
    Ranges r = Range({1.0f}, 0, 1, {1.0f}, 1.0f, 1, 95.0f);
    EXPECT_TRUE(std::isnan(r.low[0]));

    // Its own storage (the matrices and the bounds, silently), then the
    // decomposition's (with the message).
    const float kernel[2] = {2.0f, 1.0f}, x[1] = {1.0f}, sigma = 1.0f, conf = 95.0f;
    const std::int32_t m = 2, n = 1, imode = 1;
    for (int nth = 1; nth <= 8; ++nth) {
        float low = NAN, high = NAN;
        testing::internal::CaptureStdout();
        {
            zelt_test::AllocationFailure failure(nth);
            X_RANGE(&sigma, kernel, x, &m, &n, &low, &high, &imode, &conf);
            EXPECT_TRUE(failure.Triggered());
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), nth <= 5 ? "" : "CAN NOT ALLOCATE MEMORY\n");
        EXPECT_TRUE(std::isnan(low)) << nth;
        EXPECT_TRUE(std::isnan(high));
    }
}

}  // namespace
