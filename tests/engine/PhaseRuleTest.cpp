/*
 * Checks zelt::ContinuousPhase, which turns a series of complex values into phases that follow the
 * point from one sample to the next without wrapping into one fixed range. Each test compares the
 * result either with the true angle up to one constant multiple of 2π, or with fixed edge cases:
 * the positive real axis, quadrant crossings, a jump to the opposite quadrant and a vanishing real
 * part.
 */
#include "engine/Constants.h"
#include "engine/PhaseRule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using zelt::kPi;

// Prefilling with fill lets a test tell which entries ContinuousPhase wrote and which it left
// alone.
std::vector<double> Phases(const std::vector<double>& re, const std::vector<double>& im, double fill = -99.0) {
    std::vector<double> out(re.size(), fill);
    zelt::ContinuousPhase(re.data(), im.data(), static_cast<int>(re.size()), out.data());
    return out;
}

TEST(PhaseRule, PositiveRealAxisLiesInQuadrantFourAtTwoPi) {
    const auto p = Phases({1.0, 2.0, 3.0}, {0.0, 0.0, 0.0});
    for (double v : p) EXPECT_DOUBLE_EQ(v, 2 * kPi);
}

TEST(PhaseRule, EachReferenceMapsItsNeighboursContinuously) {
    // For each reference quadrant R the first point lies in R; the point then
    // swings back into the quadrant before R and forward into the one after it.
    // Over those three quadrants the phase follows the true angle up to one
    // constant multiple of 2π.
    for (int r = 1; r <= 4; ++r) {
        // For r = 1: centre is π/4, lo is −π/2 + 0.05 (inside quadrant four) and hi is π − 0.05
        // (inside quadrant two).
        const double centre = r * kPi / 2 - kPi / 4;
        const double lo = (r - 2) * kPi / 2 + 0.05, hi = (r + 1) * kPi / 2 - 0.05;
        std::vector<double> re, im, truth;
        auto add = [&](double a) {
            re.push_back(std::cos(a));
            im.push_back(std::sin(a));
            truth.push_back(a);
        };
        // The sweep runs from the centre back to lo, then forward to hi without repeating lo.
        for (int k = 0; k <= 20; ++k) add(centre + (lo - centre) * k / 20);
        for (int k = 1; k <= 40; ++k) add(lo + (hi - lo) * k / 40);
        const auto p = Phases(re, im);
        // Only the first point fixes the multiple of 2π, so every later point must keep that same
        // shift.
        const double shift = p[0] - truth[0];
        EXPECT_NEAR(std::remainder(shift, 2 * kPi), 0.0, 1e-12);
        for (size_t k = 0; k < p.size(); ++k) EXPECT_NEAR(p[k] - truth[k], shift, 1e-12) << "R " << r << " k " << k;
    }
}

TEST(PhaseRule, QuadrantOneIntoFourGivesSmallNegativePhases) {
    const auto p = Phases({1.0, 1.0}, {0.1, -0.1});
    EXPECT_NEAR(p[0], std::atan(0.1), 1e-15);
    EXPECT_NEAR(p[1], -std::atan(0.1), 1e-15);
}

TEST(PhaseRule, QuadrantFourIntoOneGivesPhasesAboveTwoPi) {
    const auto p = Phases({1.0, 1.0}, {-0.1, 0.1});
    EXPECT_NEAR(p[0], 2 * kPi - std::atan(0.1), 1e-15);
    EXPECT_NEAR(p[1], 2 * kPi + std::atan(0.1), 1e-15);
}

// Quadrant one to quadrant three is a jump of π with no direction, so the previous phase is kept.
TEST(PhaseRule, OppositeQuadrantRepeatsPreviousPhase) {
    const auto p = Phases({1.0, -1.0}, {1.0, -1.0});
    EXPECT_DOUBLE_EQ(p[1], p[0]);
}

// A real part of 1e-60 already counts as zero: that entry and every later one keep the fill.
TEST(PhaseRule, ZeroRealPartStopsAndLeavesTheRest) {
    const auto p = Phases({1.0, 1e-60, 1.0}, {1.0, 1.0, 1.0}, 7.0);
    EXPECT_NEAR(p[0], kPi / 4, 1e-15);
    EXPECT_EQ(p[1], 7.0);
    EXPECT_EQ(p[2], 7.0);
}

// Even the later points with nonzero real parts get 0, not the −99 fill.
TEST(PhaseRule, ZeroFirstRealPartGivesZeroEverywhereWritten) {
    const auto p = Phases({0.0, 1.0, -1.0}, {1.0, 1.0, 1.0});
    for (double v : p) EXPECT_EQ(v, 0.0);
}

}  // namespace
