// Robust M-estimation: the weights against their textbook definitions, the
// constants against the statistics they come from, and outliers pulled back
// to the decay while clean samples stay.
#include "ComClass/relaxation/RobustEstimation.h"

#include "ComClass/relaxation/Kernel.h"

#include "../AllocationFailure.h"
#include "../MatrixSupport.h"
#include "DecaySupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using namespace zelt::relaxation;

// Huber's psi(r) = max(-c, min(c, r)); the weight is psi(r) / r.
double HuberPsi(double r, double c) { return std::max(-c, std::min(c, r)); }

TEST(RobustWeights, HuberIsPsiOverTheResidual) {
    struct Case {
        double r, weight;
    };
    const Case cases[] = {{0.0, 1.0}, {1.49, 1.0}, {1.5, 1.0}, {-1.5, 1.0}, {3.0, 0.5}, {-3.0, 0.5}, {6.0, 0.25}};
    for (const Case& c : cases) EXPECT_EQ(HuberWeight(c.r), c.weight) << c.r;
    for (double r = 0.05; r < 10.0; r += 0.05) {
        EXPECT_NEAR(HuberWeight(r) * r, HuberPsi(r, 1.5), 1e-15) << r;
        EXPECT_EQ(HuberWeight(-r), HuberWeight(r));
    }
}

TEST(RobustWeights, ThomsonIsTheDoubleExponentialAtBetaTwoPointEight) {
    EXPECT_EQ(kThomsonBeta, 2.799999952316284);
    const double beta = 2.8;
    for (double r = -5.0; r <= 5.0; r += 0.125)
        EXPECT_NEAR(ThomsonWeight(r), std::exp(-std::exp(beta * (std::fabs(r) - beta))), 1e-6) << r;
    struct Case {
        double r, weight, tolerance;
    };
    const Case cases[] = {{0.0, 0.9996, 1e-4}, {2.0, 0.899, 1e-3}, {2.8, std::exp(-1.0), 1e-6}, {3.0, 0.174, 1e-3}};
    for (const Case& c : cases) EXPECT_NEAR(ThomsonWeight(c.r), c.weight, c.tolerance) << c.r;
    // Falls from 1 towards 0 as |r| grows, reaching 0 beyond about 4.5.
    for (double r = 0.0; r < 4.0; r += 0.1) EXPECT_GT(ThomsonWeight(r), ThomsonWeight(r + 0.1)) << r;
    EXPECT_LT(ThomsonWeight(5.0), 1e-200);
}

TEST(RobustWeights, HuberConsistencyIsTheVarianceOfPsiForNormalData) {
    // E[psi(z)^2] for z ~ N(0, 1), psi clipped at c: (2 Phi(c) - 1) - 2 c phi(c) + 2 c^2 (1 - Phi(c)).
    const double c = 1.5;
    const double phi = std::exp(-c * c / 2) / std::sqrt(2 * M_PI);
    const double tail = 0.5 * std::erfc(c / std::sqrt(2.0));
    const double variance = (1 - 2 * tail) - 2 * c * phi + 2 * c * c * tail;
    EXPECT_NEAR(kHuberConsistency, variance, 1e-4);  // 0.77847 to four places
    EXPECT_EQ(kHuberConsistency, 0.7784000039100647);
    EXPECT_EQ(kScaleTolerance, 0.009999999776482582);
}

TEST(RobustWeights, SinglePrecisionThomsonWithTheExpectedLargestNormal) {
    EXPECT_EQ(QBetaC(64), 2.8840537f);
    for (int n : {2, 10, 64, 1000}) EXPECT_NEAR(QBetaC(n), std::sqrt(2 * std::log(n)), 1e-6) << n;
    const float beta = QBetaC(64);
    for (float r : {0.0f, 1.0f, -2.5f, 2.8840537f, 4.0f})
        EXPECT_NEAR(ThomsonW(r, 64), std::exp(-std::exp(beta * (std::fabs(r) - beta))), 1e-6) << r;
}

TEST(RobustWeights, ModifyYPullsEachSampleByItsWeight) {
    const double ycal[3] = {1.0, 2.0, 3.0}, dely[3] = {0.1, -0.6, 0.9};
    double yout[3];
    ModifyY(ycal, dely, 0.2, HuberWeight, 3, yout);  // normalised residuals 0.5, -3, 4.5
    EXPECT_DOUBLE_EQ(yout[0], 1.1);                  // inside: unchanged
    EXPECT_DOUBLE_EQ(yout[1], 2.0 - 0.3);            // pulled to 1.5 scales from the curve
    EXPECT_DOUBLE_EQ(yout[2], 3.0 + 0.3);
}

// The grid of the robust-estimation tests: 20 points from 5 to 2000 ms.
std::vector<float> Grid(int n = 20) {
    std::vector<float> t2(static_cast<std::size_t>(n));
    GetT2(n, 5.0f, 2000.0f, t2.data());
    return t2;
}

struct RmeResult {
    std::int32_t status = -1;
    std::vector<float> ymod, dely;
};

RmeResult RunRme(const std::vector<float>& t, const std::vector<float>& y, const std::vector<float>& t2) {
    RmeResult r;
    r.ymod.assign(y.size(), -99.0f);
    r.dely.assign(y.size(), -99.0f);
    const std::int32_t ndata = static_cast<std::int32_t>(t.size()), nt2 = static_cast<std::int32_t>(t2.size());
    RME_PROCESS(&ndata, t.data(), y.data(), r.ymod.data(), r.dely.data(), &nt2, t2.data(), &r.status);
    return r;
}

TEST(RmeProcess, PullsSpikesBackAndLeavesCleanSamples) {
    const double sigma = 0.05;
    const zelt_test::DecayRecord clean = zelt_test::TwoComponentDecay(sigma);
    std::vector<float> y = clean.y;
    const int spikes[] = {10, 47, 90, 151, 188};
    const float sizes[] = {2.0f, -1.5f, 3.0f, -2.5f, 1.0f};
    for (int k = 0; k < 5; ++k) y[spikes[k]] += sizes[k];
    const std::vector<float> t = clean.t;
    // A coarse grid, and the console driver's 64 points from 10 to 5000 ms,
    // whose kernel has singular values far below single-precision resolution.
    std::vector<float> fine(64);
    GetT2(64, 10.0f, 5000.0f, fine.data());
    for (const std::vector<float>& t2 : {Grid(), fine}) {
        const std::vector<float> tBefore = t, yBefore = y, t2Before = t2;
        const RmeResult r = RunRme(t, y, t2);
        ASSERT_EQ(r.status, 0);
        for (int s : spikes) EXPECT_LT(std::fabs(r.ymod[s] - clean.truth[s]), 3 * sigma) << s;
        // Clean samples move only where Huber's weight clips the noise itself
        // (beyond 1.5 scales), and then by a fraction of sigma.
        double worstClean = 0.0, meanClean = 0.0;
        for (int i = 0; i < clean.Size(); ++i) {
            if (std::find(std::begin(spikes), std::end(spikes), i) != std::end(spikes)) continue;
            const double move = std::fabs(static_cast<double>(r.ymod[i]) - y[i]);
            worstClean = std::max(worstClean, move);
            meanClean += move / (clean.Size() - 5);
        }
        EXPECT_LT(worstClean, 2 * sigma) << t2.size();
        EXPECT_LT(meanClean, 0.2 * sigma) << t2.size();
        // The caller's arrays are only read.
        EXPECT_EQ(t, tBefore);
        EXPECT_EQ(y, yBefore);
        EXPECT_EQ(t2, t2Before);
    }
}

// The robust estimation written out again from its definition, with its own
// constants and a pseudo-inverse from LAPACK: the expected result of a call.
struct RmeReference {
    std::vector<double> ymod, dely;
};

RmeReference ReferenceRme(const std::vector<float>& t, const std::vector<float>& y, const std::vector<float>& t2) {
    const int m = static_cast<int>(t.size()), n = static_cast<int>(t2.size());
    zelt_test::Matrix a(m, n);
    for (int i = 1; i <= m; ++i)
        for (int j = 1; j <= n; ++j)
            a(i, j) = std::exp(-(static_cast<double>(t[i - 1]) / static_cast<double>(t2[j - 1])));

    // The pseudo-inverse over the singular values above 1e-7 of the largest.
    zelt_test::Matrix work = a, u(m, m), vt(n, n);
    std::vector<double> s(static_cast<std::size_t>(std::min(m, n)));
    int lwork = -1, info = 0;
    double query = 0.0;
    dgesvd_("A", "A", &m, &n, work.Data(), &m, s.data(), u.Data(), &m, vt.Data(), &n, &query, &lwork, &info, 1, 1);
    lwork = static_cast<int>(query);
    std::vector<double> space(static_cast<std::size_t>(lwork));
    dgesvd_("A", "A", &m, &n, work.Data(), &m, s.data(), u.Data(), &m, vt.Data(), &n, space.data(), &lwork, &info, 1,
            1);
    EXPECT_EQ(info, 0);
    zelt_test::Matrix pinv(n, m);
    for (std::size_t k = 0; k < s.size() && s[k] > 1e-7 * s[0]; ++k)
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= m; ++j)
                pinv(i, j) += vt(static_cast<int>(k) + 1, i) / s[k] * u(j, static_cast<int>(k) + 1);

    std::vector<double> pseudo(y.begin(), y.end()), ycal(static_cast<std::size_t>(m)), r(ycal.size());
    // One pass: the least-squares fit of the pseudo-data, its residuals and
    // their spread about their mean.
    const auto fit = [&] {
        std::vector<double> x(static_cast<std::size_t>(n), 0.0);
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= m; ++j)
                x[static_cast<std::size_t>(i - 1)] += pinv(i, j) * pseudo[static_cast<std::size_t>(j - 1)];
        double mean = 0.0;
        for (int i = 1; i <= m; ++i) {
            double sum = 0.0;
            for (int j = 1; j <= n; ++j) sum += a(i, j) * x[static_cast<std::size_t>(j - 1)];
            ycal[static_cast<std::size_t>(i - 1)] = sum;
            r[static_cast<std::size_t>(i - 1)] = pseudo[static_cast<std::size_t>(i - 1)] - sum;
            mean += r[static_cast<std::size_t>(i - 1)] / m;
        }
        double spread = 0.0;
        for (double e : r) spread += (e - mean) * (e - mean);
        return std::sqrt(spread / m);
    };
    const auto pull = [&](double scale, double (*weight)(double)) {
        for (std::size_t i = 0; i < pseudo.size(); ++i) pseudo[i] = ycal[i] + weight(r[i] / scale) * r[i];
    };
    const auto huber = [](double z) { return std::fabs(z) < 1.5 ? 1.0 : 1.5 / std::fabs(z); };
    const auto thomson = [](double z) { return std::exp(-std::exp(2.8 * (std::fabs(z) - 2.8))); };
    const double settled = static_cast<double>(0.01f);

    // Huber: the spread, from the second pass on divided by sqrt(0.7784) (the
    // variance of Huber's psi at 1.5 for normal data), until it settles.
    double scale = 0.0, previous = 0.0, consistency = 1.0;
    for (int pass = 1;; ++pass) {
        scale = fit() / std::sqrt(consistency);
        pull(scale, huber);
        if (pass >= 50 || std::fabs(previous - scale) / scale <= settled) break;
        previous = scale;
        consistency = static_cast<double>(0.7784f);
    }
    // Thomson at that final scale, at most six passes.
    previous = 0.0;
    for (int pass = 0;; ++pass) {
        const double spread = fit();
        pull(scale, thomson);
        if (pass >= 5 || std::fabs(previous - spread) / spread <= settled) break;
        previous = spread;
    }
    return {pseudo, r};
}

// A spiked record against the result the definition gives: every cleaned
// sample and residual, so that a pass limit, a factor, a scale or a
// truncation other than the definition's shows.
TEST(RmeProcess, ASpikedRecordGivesTheResultOfTheDefinition) {
    const zelt_test::DecayRecord clean = zelt_test::TwoComponentDecay(0.05, 0.0, 120);
    std::vector<float> y = clean.y;
    const int spikes[] = {4, 17, 33, 58, 90};
    const float sizes[] = {2.5f, -1.8f, 3.2f, -2.2f, 1.4f};
    for (int k = 0; k < 5; ++k) y[spikes[k]] += sizes[k];
    std::vector<float> t2(24);
    GetT2(24, 5.0f, 2000.0f, t2.data());

    const RmeResult r = RunRme(clean.t, y, t2);
    ASSERT_EQ(r.status, 0);
    const RmeReference expected = ReferenceRme(clean.t, y, t2);
    for (int i = 0; i < clean.Size(); ++i) {
        EXPECT_NEAR(r.ymod[i], expected.ymod[static_cast<std::size_t>(i)], 2e-5) << "cleaned sample " << i;
        EXPECT_NEAR(r.dely[i], expected.dely[static_cast<std::size_t>(i)], 2e-5) << "residual " << i;
    }
}

TEST(RmeProcess, AnExactFitEndsWithTheDataUnchanged) {
    // An all-zero record is fitted exactly: the scale is 0 and nothing moves.
    const zelt_test::DecayRecord clean = zelt_test::TwoComponentDecay(0.0, 0.0, 40);
    const std::vector<float> zero(clean.t.size(), 0.0f);
    RmeResult r = RunRme(clean.t, zero, Grid());
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.ymod, zero);
    EXPECT_EQ(r.dely, zero);
    // Fewer samples than grid points: fitted to rounding; everything stays finite.
    const std::vector<float> t(clean.t.begin(), clean.t.begin() + 8), y(clean.y.begin(), clean.y.begin() + 8);
    r = RunRme(t, y, Grid());
    ASSERT_EQ(r.status, 0);
    for (std::size_t i = 0; i < t.size(); ++i) {
        EXPECT_TRUE(std::isfinite(r.ymod[i]) && std::isfinite(r.dely[i])) << i;
        EXPECT_NEAR(r.ymod[i], y[i], 1e-3) << i;
    }
}

TEST(RmeProcess, AGridPointThatDecaysBeforeTheFirstSampleIsLeftOut) {
    // exp(-5 / 0.001) underflows to 0: a zero column, a singular value of 0.
    const zelt_test::DecayRecord clean = zelt_test::TwoComponentDecay(0.05);
    std::vector<float> t2 = Grid();
    t2[0] = 0.001f;
    const RmeResult r = RunRme(clean.t, clean.y, t2);
    ASSERT_EQ(r.status, 0);
    for (int i = 0; i < clean.Size(); ++i) EXPECT_NEAR(r.ymod[i], clean.truth[i], 0.2) << i;
}

TEST(RmeProcess, FailuresLeaveTheOutputsUntouched) {
    const zelt_test::DecayRecord clean = zelt_test::TwoComponentDecay(0.05, 0.0, 30);
    std::vector<float> bad = clean.y;
    bad[3] = std::numeric_limits<float>::infinity();
    const std::vector<float> none;
    struct Case {
        const char* what;
        std::vector<float> t, y, t2;
    };
    const Case cases[] = {
        {"non-finite datum", clean.t, bad, Grid()},
        {"no grid point", clean.t, clean.y, none},
    };
    for (const Case& c : cases) {
        const RmeResult r = RunRme(c.t, c.y, c.t2);
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_TRUE(std::all_of(r.ymod.begin(), r.ymod.end(), [](float v) { return v == -99.0f; })) << c.what;
    }
    // No sample at all.
    const std::vector<float> t2 = Grid();
    float ymod = -99.0f, dely = -99.0f, one = 1.0f;
    std::int32_t status = -1;
    const std::int32_t zero = 0, nt2 = 20;
    RME_PROCESS(&zero, &one, &one, &ymod, &dely, &nt2, t2.data(), &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ymod, -99.0f);
}

TEST(RmeProcess, StorageThatCannotBeHadIsAFailure) {
    const zelt_test::DecayRecord clean = zelt_test::TwoComponentDecay(0.05, 0.0, 30);
    const std::vector<float> t2 = Grid();
    const std::int32_t ndata = clean.Size(), nt2 = 20;
    std::vector<float> ymod(clean.t.size()), dely(clean.t.size());
    for (int nth = 1;; ++nth) {
        std::fill(ymod.begin(), ymod.end(), -99.0f);
        std::int32_t status = -1;
        zelt_test::AllocationFailure failure(nth);
        RME_PROCESS(&ndata, clean.t.data(), clean.y.data(), ymod.data(), dely.data(), &nt2, t2.data(), &status);
        if (!failure.Triggered()) {
            EXPECT_EQ(status, 0);  // every allocation of the call has been refused once
            break;
        }
        EXPECT_EQ(status, 1) << nth;
        EXPECT_EQ(ymod[0], -99.0f) << nth;
    }
}

}  // namespace
