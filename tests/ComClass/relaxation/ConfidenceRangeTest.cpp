// Confidence ranges of a relaxation model: the misfit's divisor, and the
// bounds against the least-squares covariance sigma^2 (A^T A)^-1.
#include "ComClass/relaxation/ConfidenceRange.h"

#include "ComClass/relaxation/Kernel.h"

#include "DecaySupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace zelt::relaxation;

TEST(ConfidenceRange, MisfitDividesByTheDegreesOfFreedomOnlyWithEnoughData) {
    // A zero model against unit data: the sum of squares is ndata.
    struct Case {
        std::int32_t ndata, nt2;
        double divisor;
    };
    // The expected divisor is ndata - nt2 only when ndata is at least 3 * nt2, and ndata
    // otherwise: 120 >= 3 * 40 gives 80, while 119 < 120 keeps 119, and 5 >= 3 * 1 gives 4.
    const Case cases[] = {{100, 40, 100}, {119, 40, 119}, {120, 40, 80}, {5, 1, 4}, {2, 1, 2}};
    for (const Case& c : cases) {
        // With the model x all zero, every residual is -1 whatever the kernel holds, so 0.5 is
        // arbitrary.
        const std::vector<double> a(static_cast<std::size_t>(c.ndata) * c.nt2, 0.5);
        const std::vector<float> x(c.nt2, 0.0f), y(c.ndata, 1.0f);
        // For {120, 40, 80} this expects sqrt(120 / 80), about 1.2247.
        EXPECT_FLOAT_EQ(ModelMisfit(a.data(), x.data(), y.data(), c.ndata, c.nt2), std::sqrt(c.ndata / c.divisor))
            << c.ndata << " " << c.nt2;
    }
}

TEST(ConfidenceRange, BoundsFollowTheLeastSquaresCovariance) {
    // Two well-separated relaxation times: the normal matrix is well conditioned.
    const zelt_test::DecayRecord r = zelt_test::MakeDecay(40, 2.0, 400.0, {{3.0, 10.0}, {5.0, 200.0}}, 0.05);
    const std::int32_t ndata = r.Size(), nt2 = 2;
    const float t2[2] = {10.0f, 200.0f};
    std::vector<double> a(static_cast<std::size_t>(ndata) * 2), t(r.t.begin(), r.t.end());
    const double t2d[2] = {10.0, 200.0};
    // Column j of the kernel starts at j * ndata, which is why the loop below reads a[i + ndata]
    // for the second column.
    GetA(a.data(), t.data(), t2d, ndata, nt2);
    // Least squares by the 2 x 2 normal equations.
    double n11 = 0, n12 = 0, n22 = 0, b1 = 0, b2 = 0;
    for (int i = 0; i < ndata; ++i) {
        const double a1 = a[i], a2 = a[i + ndata];
        n11 += a1 * a1;
        n12 += a1 * a2;
        n22 += a2 * a2;
        b1 += a1 * r.y[i];
        b2 += a2 * r.y[i];
    }
    const double det = n11 * n22 - n12 * n12;
    // Cramer's rule on the 2 x 2 normal equations; x is rounded to float because
    // GETCONFIDENCERANGE takes the model in single precision.
    const float x[2] = {static_cast<float>((n22 * b1 - n12 * b2) / det),
                        static_cast<float>((n11 * b2 - n12 * b1) / det)};
    double sumSquares = 0;
    for (int i = 0; i < ndata; ++i) {
        const double residual = x[0] * a[i] + x[1] * a[i + ndata] - r.y[i];
        sumSquares += residual * residual;
    }
    // ndata - nt2 = 38 is the same divisor ModelMisfit picks here.
    const double sigma = std::sqrt(sumSquares / (ndata - nt2));  // 40 >= 3 * 2
    // The diagonal of the inverse normal matrix is n22 / det and n11 / det.
    const double deviation[2] = {sigma * std::sqrt(n22 / det), sigma * std::sqrt(n11 / det)};

    float low[2], high[2];
    // Judging by the checks below, flag 1 gives bounds x ± z·deviation and flag 0 gives bounds
    // symmetric on a log axis.
    const std::int32_t additive = 1, multiplicative = 0;
    const float conf95 = 95.0f, conf90 = 90.0f;
    GETCONFIDENCERANGE(&ndata, r.t.data(), r.y.data(), &nt2, t2, x, low, high, &additive, &conf95);
    for (int j = 0; j < 2; ++j) {
        // 1.96 and 1.65 are the two-sided normal quantiles for 95 and 90 percent.
        EXPECT_NEAR(high[j] - x[j], 1.96 * deviation[j], 1e-4 * deviation[j] + 1e-6) << j;
        EXPECT_NEAR(x[j] - low[j], 1.96 * deviation[j], 1e-4 * deviation[j] + 1e-6) << j;
    }
    GETCONFIDENCERANGE(&ndata, r.t.data(), r.y.data(), &nt2, t2, x, low, high, &multiplicative, &conf90);
    for (int j = 0; j < 2; ++j) {
        EXPECT_NEAR(std::log(high[j] / x[j]), 1.65 * deviation[j], 1e-4 * deviation[j] + 1e-6) << j;
        // Multiplicative bounds x·e^(±d) multiply to x squared.
        EXPECT_NEAR(low[j] * high[j], x[j] * x[j], 1e-5 * x[j] * x[j]) << j;
    }
}

TEST(ConfidenceRange, NothingIsWrittenWithoutDataOrUnknowns) {
    const float t[1] = {1.0f}, y[1] = {1.0f}, t2[1] = {1.0f}, x[1] = {1.0f};
    float low[1] = {-9.0f}, high[1] = {-9.0f};
    EXPECT_FALSE(GetConfidenceRange(0, t, y, 1, t2, x, low, high, 1, 95.0f));
    EXPECT_FALSE(GetConfidenceRange(1, t, y, 0, t2, x, low, high, 1, 95.0f));
    // -9 marks that a refused call leaves both bounds untouched.
    EXPECT_EQ(low[0], -9.0f);
    EXPECT_EQ(high[0], -9.0f);
}

}  // namespace
