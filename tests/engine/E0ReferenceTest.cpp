// E0's absolute scale against values computed outside the engine.
//
// The sounding: a 50 m loop on free space (1e8 ohm·m, so at the Larmor
// frequency the loop field is the static Biot–Savart field) over a layer of
// pure water from 10 m to 12 m, pulse moments 1 to 4000 A·ms.
//
// The reference values come from tests/engine/reference/free_space_e0.py
// (run it with /usr/bin/python3; Debian's python3-scipy and python3-mpmath),
// which shares nothing with the engine: it takes the loop field from the
// complete elliptic integrals (checked against the Biot–Savart line integral),
// forms the part across the earth's field, the tip angle θ = (γ/2)·μ0·|H⊥|·q
// with γ = 2.67522e8 rad/(s·T), the receive sensitivity μ0·|H⊥| per ampere and
// the magnetisation 0.00329 A/m per tesla, and integrates
//   E0(q) = γB0 · 0.00329·B0 · w · ∫ μ0·|H⊥|·sin θ dV
// over the layer and the whole plane by Gauss–Legendre and trapezoidal rules
// (doubling every node count changes no value by more than 1e-14; at small q
// the integral matches its closed form, a Legendre function Q_{1/2}, to 1e-9).
//
// It also sums the same field and integrand at the mid-points of the forward
// model's cells (45 radial cells out to 4a, 48 azimuthal cells, ten depth
// cells per water layer). Those sums stay within 0.65 % of the integral at
// every row: 0.32–0.42 % below it for q ≤ 800 A·ms (mostly the azimuthal cells,
// which integrate cos²φ to about 0.5 %, and the 0.01–0.04 % beyond r = 4a that
// the cells leave out), 0.6 % at 4000 A·ms, where sin θ turns over within the
// wider cells. The engine departs from those sums only through its
// Hankel-transform field (and the induction it still sees at 1e8 ohm·m,
// 1e-7 of E0 in the imaginary part).
#include "LayeredModel.h"
#include "engine/TZELT.h"
#include "support/TempDirTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace {

// Two checks per value: against the integral, the physics, within what the
// cells cost; and against the cell sums, tight enough to pin each constant of
// E0's scale to 0.1 %.
//
// The engine against the sums over its cells. The Hankel transforms stop at an
// absolute 1e-7 on the integral within a radius of the loop's centre, 2.5e-6
// A/m for a 50 m loop, and at that tolerance times (R/d)³ at a distance d > R,
// where the free-space field has fallen as much. Measured: at most 1.9e-6 of
// E0 (at 1400 and 4000 A·ms, where the outer cells weigh most), 4e-7 for
// q ≤ 800 A·ms.
constexpr double kCellSumTol = 1e-3;
// The engine against the integral: the cells' departure (at most 0.65 %)
// and the field's, rounded up. Measured: at most 0.65 %.
constexpr double kDiscretisationTol = 8e-3;

constexpr int kPulses = 5;
constexpr double kMomentsAms[kPulses] = {1, 400, 800, 1400, 4000};
constexpr double kPulseLength = 0.04;  // s

struct Case {
    double inclinationDeg, B0;   // degrees, T
    double integralNv[kPulses];  // E0 of the volume integral, nV
    double cellSumNv[kPulses];   // the same integrand summed over the cells, nV
};

// E0 goes with B0² (ωL and the magnetisation each with B0): the 20 µT row is
// the first one times 0.16.
const Case kCases[] = {
    {0,
     50e-6,
     {1.356655313e+00, 4.896802818e+02, 7.053779368e+02, 3.857573834e+02, 3.926776361e+02},
     {1.351188180e+00, 4.877964221e+02, 7.031085096e+02, 3.857258216e+02, 3.902116991e+02}},
    {60,
     50e-6,
     {1.017491533e+00, 3.702252481e+02, 5.506383526e+02, 3.759513785e+02, 9.523633792e+01},
     {1.013248283e+00, 3.687182614e+02, 5.485946232e+02, 3.752521314e+02, 9.461914693e+01}},
    {0,
     20e-6,
     {2.170648501e-01, 7.834884508e+01, 1.128604699e+02, 6.172118135e+01, 6.282842178e+01},
     {2.161901089e-01, 7.804742753e+01, 1.124973615e+02, 6.171613146e+01, 6.243387185e+01}},
};

class E0ReferenceTest : public zelt_test::TempDirTest {};

TEST_F(E0ReferenceTest, FreeSpaceWaterLayerMatchesTheIndependentIntegral) {
    zelt::KorBase model = zelt_test::Layers({{1e8, 100}});
    model.nWater = 1;
    model.water[0] = 1.0;
    model.ztop[0] = 10;
    model.thick[0] = 2;
    std::vector<double> currents, lengths(kPulses, kPulseLength);
    for (double q : kMomentsAms) currents.push_back(q / 1000 / kPulseLength);

    for (const Case& c : kCases) {
        auto t = std::make_unique<zelt::TZELT>(zelt::FromDegrees(c.inclinationDeg), c.B0, kPulses, currents.data(),
                                               lengths.data(), 50.0, model);
        ASSERT_TRUE(t->ForwardE0()) << t->ErrorText().Bytes();
        for (int q = 0; q < kPulses; ++q) {
            const std::complex<double> e0Nv = t->E0[q] * 1e9;
            SCOPED_TRACE(::testing::Message()
                         << c.inclinationDeg << " deg, " << c.B0 << " T, " << kMomentsAms[q] << " A·ms");
            EXPECT_LE(std::abs(e0Nv - c.integralNv[q]), kDiscretisationTol * std::abs(c.integralNv[q]));
            EXPECT_LE(std::abs(e0Nv - c.cellSumNv[q]), kCellSumTol * std::abs(c.cellSumNv[q]));
        }
    }
}

}  // namespace
