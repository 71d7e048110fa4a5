#include "shell/SoundingSetup.h"

#include "engine/RandomNormal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using zelt::SoundingSetup;

TEST(SoundingSetup, DefaultSounding) {
    const SoundingSetup s;
    ASSERT_EQ(s.PulseCount, 60);
    for (const auto* array : {&s.Current, &s.PulseLength, &s.ReE0, &s.ImE0}) EXPECT_EQ(array->size(), 60u);
    EXPECT_NEAR(s.Current[0], 3.0, 1e-14);
    EXPECT_NEAR(s.Current[59], 198.0, 198 * 1e-14);
    // Equal ratios: every step is 66^(1/59).
    const double ratio = std::pow(66.0, 1.0 / 59);
    for (int i = 1; i < 60; ++i) EXPECT_NEAR(s.Current[i] / s.Current[i - 1], ratio, 1e-14);
    for (int i = 0; i < 60; ++i) {
        EXPECT_EQ(s.PulseLength[i], 0.04);
        EXPECT_EQ(s.ReE0[i], 0.0);
        EXPECT_EQ(s.ImE0[i], 0.0);
    }
    EXPECT_NEAR(s.PulseMoment(0), 120.0, 1e-12);
    EXPECT_NEAR(s.PulseMoment(59), 7920.0, 1e-10);
    EXPECT_EQ(s.B0, 5e-5);
    EXPECT_EQ(s.Inclination, 0.0);
    EXPECT_EQ(s.LoopRadius, 50.0);
    EXPECT_EQ(s.ConstrainMode, 3);
    EXPECT_EQ(s.NoiseLevel, 0.0);
    EXPECT_EQ(s.ZCount, 0);
    for (double dz : s.DZ) EXPECT_EQ(dz, 0.0);
    const zelt::KorBase& m = s.Model;
    EXPECT_EQ(m.nRes, 1);
    EXPECT_EQ(m.rho[0], 1e5);
    EXPECT_EQ(m.h[0], 100.0);
    EXPECT_EQ(m.nWater, 1);
    EXPECT_EQ(m.water[0], 0.3);
    EXPECT_EQ(m.ztop[0], 20.0);
    EXPECT_EQ(m.thick[0], 10.0);
    // Nothing of the record is left undefined.
    for (int i = 1; i < zelt::kMaxLayers; ++i)
        EXPECT_TRUE(m.rho[i] == 0 && m.h[i] == 0 && m.water[i] == 0 && m.ztop[i] == 0 && m.thick[i] == 0);
}

TEST(SoundingSetup, ReplacingThePulseArraysZeroesThem) {
    SoundingSetup s;
    s.ReE0[0] = 1;
    s.ReplacePulseArrays(3);
    EXPECT_EQ(s.PulseCount, 3);
    for (const auto* array : {&s.Current, &s.PulseLength, &s.ReE0, &s.ImE0})
        EXPECT_EQ(*array, std::vector<double>(3, 0.0));
    s.ReplacePulseArrays(0);
    EXPECT_TRUE(s.Current.empty() && s.ReE0.empty());
}

// A new pulse length: every pulse takes it and keeps its moment I·τ (to the
// roundings of a division and a product), whatever its current and length were; the E0
// values stay as they are.
TEST(SoundingSetup, ANewPulseLengthKeepsEveryMoment) {
    SoundingSetup s;
    s.ReplacePulseArrays(5);
    s.Current = {3, 198, 0, 1e-3, 7.5};
    s.PulseLength = {0.04, 0.04, 0.02, 1.5, 0.0333};
    s.ReE0 = {1e-9, 2e-9, 3e-9, 4e-9, 5e-9};
    const SoundingSetup before = s;
    const float tau = 0.0333f;
    s.SetPulseLengthKeepingMoments(tau);
    ASSERT_EQ(s.PulseCount, 5);
    for (int i = 0; i < s.PulseCount; ++i) {
        EXPECT_EQ(s.PulseLength[i], double(tau));
        const double q = before.PulseMoment(i);
        EXPECT_NEAR(s.PulseMoment(i), q, 1e-15 * q) << i;
    }
    EXPECT_EQ(s.Current[2], 0.0);
    EXPECT_EQ(s.ReE0, before.ReE0);
}

constexpr double kTwoPi = 2 * zelt::kPi;

SoundingSetup WithE0(const std::vector<double>& re, const std::vector<double>& im) {
    SoundingSetup s;
    s.ReplacePulseArrays(static_cast<int>(re.size()));
    s.ReE0 = re;
    s.ImE0 = im;
    return s;
}

TEST(SoundingSetup, ComputePhasesFollowsTheContinuousPhaseRule) {
    // Positive real E0: quadrant four, every phase 2π (360 degrees).
    for (double p : zelt::ComputePhases(WithE0({1e-7, 2e-7, 3e-7}, {0, 0, 0}))) {
        EXPECT_DOUBLE_EQ(p, kTwoPi);
        EXPECT_DOUBLE_EQ(zelt::ToDegrees(p), 360.0);
    }
    // From quadrant one into four: small negative phases; four into one: above 2π.
    auto p = zelt::ComputePhases(WithE0({1, 1}, {0.1, -0.1}));
    EXPECT_NEAR(p[1], -std::atan(0.1), 1e-15);
    p = zelt::ComputePhases(WithE0({1, 1}, {-0.1, 0.1}));
    EXPECT_NEAR(p[1], kTwoPi + std::atan(0.1), 1e-15);
    // Reference quadrant one, a pulse in quadrant three repeats the one before.
    p = zelt::ComputePhases(WithE0({1, 2, -1}, {1, 1, -1}));
    EXPECT_EQ(p[2], p[1]);
}

TEST(SoundingSetup, ComputePhasesStopsAtAZeroRealPart) {
    const SoundingSetup s = WithE0({1, 1e-60, 1}, {1, 1, 1});
    double out[3] = {7, 7, 7};
    zelt::ComputePhases(s, out);
    EXPECT_NEAR(out[0], zelt::kPi / 4, 1e-15);
    EXPECT_EQ(out[1], 7.0);  // left as it was
    EXPECT_EQ(out[2], 7.0);
    const std::vector<double> filled = zelt::ComputePhases(s);
    EXPECT_EQ(filled[1], 0.0);
    EXPECT_EQ(filled[2], 0.0);
    // A first real part of zero: every written phase is 0.
    for (double v : zelt::ComputePhases(WithE0({0, 1, -1}, {1, 1, 1}))) EXPECT_EQ(v, 0.0);
}

// Data with a known variance: 60 values alternating 4 and 6 have mean 5 and
// variance 60/59.
std::vector<float> Alternating(int n) {
    std::vector<float> d(n);
    for (int k = 0; k < n; ++k) d[k] = k % 2 ? 6.0f : 4.0f;
    return d;
}

TEST(SoundingSetup, ApplyNoiseScalesTheGeneratorToTheSignalToNoiseRatio) {
    SoundingSetup s;
    s.NoiseLevel = 20;  // noise variance = data variance / 100
    std::vector<float> d = Alternating(60);
    const std::vector<float> before = d;
    zelt::ApplyNoise(s, d.data());
    // Unit normal numbers from the generator restarted at 3.0, scaled by
    // σ = sqrt((60/59) / 100).
    double state = 3.0;
    std::vector<double> unit(60);
    zelt::RandomNormal(0.0, 1.0, &state, 60, unit.data());
    const double sigma = std::sqrt(60.0 / 59 / 100);
    for (int k = 0; k < 60; ++k) EXPECT_NEAR(d[k], static_cast<float>(before[k] + sigma * unit[k]), 1e-6) << k;
    // The same call again adds the same noise.
    std::vector<float> again = before;
    zelt::ApplyNoise(s, again.data());
    EXPECT_EQ(again, d);
}

TEST(SoundingSetup, ApplyNoiseLeavesValuesAloneWhenThereIsNothingToScale) {
    struct Case {
        const char* what;
        double level;
        int pulses;
        std::vector<float> data;
        bool changes;
    };
    const Case cases[] = {
        {"level below 0.001", 0.0009, 60, Alternating(60), false},
        {"level 0.001 changes all, the first included", 0.001, 60, Alternating(60), true},
        {"equal values have no variance", 30, 4, {2.5f, 2.5f, 2.5f, 2.5f}, false},
        {"one value has no variance", 30, 1, {2.5f}, false},
        {"no values", 30, 0, {}, false},
    };
    for (const Case& c : cases) {
        SoundingSetup s;
        s.ReplacePulseArrays(c.pulses);
        s.NoiseLevel = c.level;
        std::vector<float> d = c.data;
        zelt::ApplyNoise(s, d.data());
        if (!c.changes) {
            EXPECT_EQ(d, c.data) << c.what;
        } else {
            for (std::size_t k = 0; k < d.size(); ++k) EXPECT_NE(d[k], c.data[k]) << c.what << " " << k;
        }
    }
}

}  // namespace
