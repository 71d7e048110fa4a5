// The layered-earth response at one wavenumber, the model checks and the
// continued-fraction summation.
#include "LayeredModel.h"
#include "engine/Bessel.h"
#include "engine/TEMLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using zelt::KorBase;
using zelt::TEMLoop;
using Complex = std::complex<double>;

using zelt::kPi;

using zelt_test::Layers;

std::unique_ptr<TEMLoop> Loop(const KorBase& m, double radius = 50.0) {
    return std::make_unique<TEMLoop>(radius, m, 1.0);
}

// 2λ²/(λ + u)·J0(λr)·e^(−uz): the half-space response, written out here (with
// the engine's J0, so that only the layer recursion is compared).
Complex HalfSpaceHz(double rho, double f, double lambda, double r, double z) {
    const Complex u = std::sqrt(Complex(lambda * lambda, -2 * kPi * f * zelt::Mu0 / rho));
    return 2 * lambda * lambda / (lambda + u) * zelt::BesselJ(0, lambda * r) * std::exp(-u * z);
}

void ExpectClose(Complex a, Complex b, double rel, const std::string& what) {
    EXPECT_LE(std::abs(a - b), rel * std::abs(b)) << what << ": " << a << " vs " << b;
}

TEST(KorBase, DefaultIsOneLayerOfHundredOhmMetresAndEverythingElseZero) {
    const KorBase m;
    EXPECT_EQ(m.nRes, 1);
    EXPECT_EQ(m.rho[0], 100.0);
    EXPECT_EQ(m.h[0], 100.0);
    EXPECT_EQ(m.nWater, 0);
    for (int i = 1; i < zelt::kMaxLayers; ++i) EXPECT_EQ(m.rho[i] + m.h[i], 0.0);
    for (int i = 0; i < zelt::kMaxLayers; ++i) EXPECT_EQ(m.water[i] + m.ztop[i] + m.thick[i], 0.0);
}

TEST(TEMLoop, LayerIndexPutsBoundariesInTheLayerAbove) {
    auto loop = Loop(Layers({{10, 10}, {10, 20}, {10, 0}}));
    struct Case {
        double z;
        int layer;
    };
    const Case cases[] = {{-0.5, 0}, {0, 1}, {10, 1}, {10.5, 2}, {30, 2}, {31, 3}, {1e9, 3}, {std::nan(""), 0}};
    for (const Case& c : cases) EXPECT_EQ(loop->LayerIndex(c.z), c.layer) << "z " << c.z;
    auto single = Loop(Layers({{10, 0}}));
    EXPECT_EQ(single->LayerIndex(0), 1);
    EXPECT_EQ(single->LayerIndex(500), 1);
}

TEST(TEMLoop, ModelChecksRefuseWhatTheRecursionCannotTake) {
    struct Case {
        const char* what;
        int nRes;
        double rho1, h1, radius;
        bool valid;
    };
    const Case cases[] = {
        {"two layers", 2, 10, 5, 50, true},
        {"zero-thickness layer", 2, 10, 0, 50, true},
        {"no layers", 0, 10, 5, 50, false},
        {"too many layers", 128, 10, 5, 50, false},
        {"zero resistivity", 2, 0, 5, 50, false},
        {"negative resistivity", 2, -1, 5, 50, false},
        {"resistivity NaN", 2, std::nan(""), 5, 50, false},
        {"resistivity infinite", 2, INFINITY, 5, 50, false},
        {"resistivity whose conductivity is infinite", 2, 1e-310, 5, 50, false},
        {"tiny resistivity", 2, 1e-200, 5, 50, true},
        {"negative thickness", 2, 10, -1, 50, false},
        {"zero radius", 2, 10, 5, 0, false},
    };
    for (const Case& c : cases) {
        KorBase m = Layers({{c.rho1, c.h1}});
        for (int j = 1; j < zelt::kMaxLayers; ++j) m.rho[j] = 100;
        m.nRes = c.nRes;
        auto loop = Loop(m, c.radius);
        EXPECT_EQ(loop->FieldModelError().empty(), c.valid) << c.what;
        int status = 0;
        const Complex v = loop->HankelIntegrate(1.0, 10, 10, 2000, status, zelt::KernelId::LayeredHz);
        EXPECT_EQ(std::isfinite(v.real()), c.valid) << c.what;
        if (!c.valid) {
            EXPECT_EQ(status, 1) << c.what;
            EXPECT_EQ(loop->evaluationCount, 0) << c.what;
        }
    }
    // The bottom layer's thickness is never used, so it is never checked.
    KorBase m = Layers({{10, 5}, {10, -1}});
    EXPECT_TRUE(Loop(m)->FieldModelError().empty());
    m.nRes = 127;
    for (int j = 0; j < 127; ++j) m.rho[j] = 10, m.h[j] = 1;
    EXPECT_TRUE(Loop(m)->FieldModelError().empty());
}

TEST(TEMLoop, SingleLayerAndTwoEqualLayersGiveTheHalfSpaceResponse) {
    const double f = 2000;
    auto one = Loop(Layers({{10, 0}}));
    auto two = Loop(Layers({{10, 20}, {10, 0}}));
    for (double lambda : {1e-3, 0.02, 0.3, 4.0}) {
        for (double z : {0.0, 5.0, 19.0, 45.0}) {
            const Complex ref = HalfSpaceHz(10, f, lambda, 12, z);
            ExpectClose(one->IntegrandHzLayered(lambda, 12, z, f), ref, 1e-12, "one layer");
            ExpectClose(two->IntegrandHzLayered(lambda, 12, z, f), ref, 1e-12, "two equal layers");
            ExpectClose(one->IntegrandHzHalfSpace(lambda, 12, z, f), ref, 1e-12, "kernel 22");
        }
        two->LayerRecursion(f, lambda);
        EXPECT_LT(std::abs(two->upFactor[1]), 1e-15) << "no reflection between equal layers";
    }
}

TEST(TEMLoop, ZeroFrequencyMakesTheEarthTransparent) {
    // Nothing reflects; the down-going term at the top of each layer is the
    // free-space e^(−λ·S_j).
    auto loop = Loop(Layers({{1, 10}, {100, 30}, {0.1, 0}}));
    loop->LayerRecursion(0.0, 0.07);
    const double top[4] = {0, 0, 10, 40};
    for (int j = 1; j <= 3; ++j) {
        ExpectClose(loop->downFactor[j], std::exp(-0.07 * top[j]), 1e-15, "top of layer " + std::to_string(j));
        EXPECT_EQ(loop->upFactor[j], Complex(0.0)) << j;
    }
    for (double z : {3.0, 25.0, 80.0}) {
        const double free = 0.07 * zelt::BesselJ(0, 0.07 * 12) * std::exp(-0.07 * z);
        ExpectClose(loop->IntegrandHzLayered(0.07, 12, z, 0.0), free, 1e-15, "free space");
    }
}

TEST(TEMLoop, OpaqueLayerHidesEverythingBelowIt) {
    // Re(u·h) ≥ 50: the middle layer acts as a half-space for the layer above.
    const double f = 2000, lambda = 0.01;
    auto three = Loop(Layers({{100, 10}, {0.01, 300}, {1000, 0}}));
    auto two = Loop(Layers({{100, 10}, {0.01, 0}}));
    three->LayerRecursion(f, lambda);
    two->LayerRecursion(f, lambda);
    const Complex u = TEMLoop::VerticalWaveNumber(lambda, TEMLoop::WaveNumberSquared(f, 100.0));
    ASSERT_GE((u * 300.0).real(), 50.0);  // the middle layer: 100 S/m, 300 m
    ExpectClose(three->upFactor[0], two->upFactor[0], 1e-15, "reflection at the surface");
    ExpectClose(three->downFactor[1], two->downFactor[1], 1e-15, "first-layer factor");
    ExpectClose(three->upFactor[1], two->upFactor[1], 1e-15, "first-layer reflection");
}

TEST(TEMLoop, BottomThicknessPlaysNoPart) {
    // Not even a thickness that would overflow the (absent) up-going term.
    const double f = 2000;
    for (double bottom : {0.0, 10.0, 1e10, -1e10}) {
        auto loop = Loop(Layers({{100, 10}, {5, bottom}}));
        auto reference = Loop(Layers({{100, 10}, {5, 0}}));
        for (double lambda : {0.005, 0.5}) {
            const Complex hz = loop->IntegrandHzLayered(lambda, 30, 40, f);
            const Complex hr = loop->IntegrandHrLayered(lambda, 30, 40, f);
            EXPECT_EQ(hz, reference->IntegrandHzLayered(lambda, 30, 40, f)) << bottom;
            EXPECT_EQ(hr, reference->IntegrandHrLayered(lambda, 30, 40, f)) << bottom;
            EXPECT_TRUE(std::isfinite(hz.real()) && std::isfinite(hr.real())) << bottom;
        }
    }
}

TEST(TEMLoop, HalfSpaceKernelIgnoresDeeperLayers) {
    auto one = Loop(Layers({{10, 5}}));
    auto three = Loop(Layers({{10, 5}, {0.5, 5}, {1000, 0}}));
    for (double z : {2.0, 30.0}) {
        EXPECT_EQ(one->IntegrandHzHalfSpace(0.1, 20, z, 2000), three->IntegrandHzHalfSpace(0.1, 20, z, 2000));
    }
}

// ---- An independent solution of the layer equations ----

// The potential φ of one wavenumber obeys φ'' = u_j²·φ in layer j, with φ and
// φ' continuous at every interface, only the decaying e^(−u_n z) in the
// bottom layer, and e^(−λz) + R_0·e^(λz) above the ground (the source and
// the earth's reflection). This solves those equations by transfer matrices
// from the bottom up, in long double, with the growth e^(u·h) of each layer
// taken out into a running logarithm so that nothing overflows however deep
// the stack: independent of the engine's impedance recursion.
using LongComplex = std::complex<long double>;

struct Potential {
    LongComplex phi, slope;  // φ(z) and φ'(z)
};

Potential TransferSolution(const KorBase& m, double f, double lambda, double z) {
    const int n = m.nRes;
    std::vector<long double> top(n + 1, 0.0L);  // top[j]: top depth of layer j
    for (int j = 2; j <= n; ++j) top[j] = top[j - 1] + m.h[j - 2];
    auto wavenumber = [&](int j) {
        const long double k2 = -2.0L * kPi * f * zelt::Mu0 / m.rho[j - 1];
        return std::sqrt(LongComplex(static_cast<long double>(lambda) * lambda, k2));
    };
    // The state (φ, φ') is held as v·e^(scale), v of order 1.
    LongComplex v[2], scale = 0.0L, atZ[2], scaleAtZ = 0.0L;
    auto normalise = [&] {
        const long double size = std::max(std::abs(v[0]), std::abs(v[1]));
        v[0] /= size;
        v[1] /= size;
        scale += std::log(size);
    };
    // Bottom layer: e^(−u_n(z − S_n)), held from the top of the layer.
    const LongComplex un = wavenumber(n);
    v[0] = 1.0L;
    v[1] = -un;
    const bool inBottom = n == 1 || z > top[n];
    if (inBottom) {
        atZ[0] = v[0];
        atZ[1] = v[1];
        scaleAtZ = -un * (static_cast<long double>(z) - top[n]);
    }
    // Up through layers n − 1 … 1: over a height d, φ(z − d) = φ·cosh(ud) −
    // φ'/u·sinh(ud) and φ'(z − d) = −uφ·sinh(ud) + φ'·cosh(ud), with e^(ud) taken out.
    auto rise = [&](const LongComplex& u, long double d) {
        const LongComplex e = std::exp(-2.0L * u * d);
        const LongComplex c = (1.0L + e) / 2.0L, s = (1.0L - e) / 2.0L;
        const LongComplex phi = v[0] * c - v[1] / u * s, slope = -u * v[0] * s + v[1] * c;
        v[0] = phi;
        v[1] = slope;
        scale += u * d;
        normalise();
    };
    for (int j = n - 1; j >= 1; --j) {
        const LongComplex u = wavenumber(j);
        const long double bottom = top[j] + m.h[j - 1];
        if (!inBottom && z > top[j] && z <= bottom) {
            rise(u, bottom - z);
            atZ[0] = v[0];
            atZ[1] = v[1];
            scaleAtZ = scale;
            rise(u, z - top[j]);
        } else {
            rise(u, bottom - top[j]);
        }
    }
    // Above the ground: c·φ(0) = 1 + R_0 and c·φ'(0) = −λ(1 − R_0).
    const LongComplex c = 2.0L / (v[0] - v[1] / static_cast<long double>(lambda));
    const LongComplex factor = c * std::exp(scaleAtZ - scale);
    return {factor * atZ[0], factor * atZ[1]};
}

TEST(TEMLoop, LayerEquationsAtDepthMatchAnIndependentTransferSolution) {
    // Hz's integrand is λ·J0(λr)·φ(z) and Hr's −J1(λr)·φ'(z). The deep models
    // overflowed a recursion that carried its factors from the surface: 300 m
    // of 100 ohm·m over 1e-3 ohm·m, the same conductor 100 m thick (opaque)
    // over 100 ohm·m again, and 127 layers of 10 m alternating 100 and 0.01
    // ohm·m. Fields that have decayed below what a double holds must come
    // out as (nearly) 0, never as a NaN or an infinity.
    struct Case {
        const char* what;
        KorBase model;
        std::vector<double> depths;
    };
    const Case cases[] = {
        {"three shallow layers", Layers({{50, 8}, {2, 12}, {300, 0}}), {3.0, 8.0, 15.0, 40.0}},
        {"deep conductor", Layers({{100, 300}, {1e-3, 0}}), {150.0, 300.5, 305.0, 310.0, 315.0}},
        {"opaque layer at depth", Layers({{100, 300}, {1e-3, 100}, {100, 0}}), {301.0, 310.0, 399.0, 400.5, 450.0}},
        {"127 alternating layers", zelt_test::AlternatingStack(), {5.0, 15.0, 95.0, 805.0, 1265.0, 1300.0}},
    };
    const double f = zelt::kGyromagnetic * 5e-5 / (2 * kPi), r = 12.0;
    for (const Case& c : cases) {
        auto loop = Loop(c.model);
        for (double lambda : {1e-3, 0.02, 0.3, 2.0}) {
            for (double z : c.depths) {
                const std::string at =
                    std::string(c.what) + ", λ " + std::to_string(lambda) + ", z " + std::to_string(z);
                const Potential ref = TransferSolution(c.model, f, lambda, z);
                const Complex hz = loop->IntegrandHzLayered(lambda, r, z, f);
                const Complex hr = loop->IntegrandHrLayered(lambda, r, z, f);
                ASSERT_TRUE(std::isfinite(hz.real()) && std::isfinite(hz.imag())) << at;
                ASSERT_TRUE(std::isfinite(hr.real()) && std::isfinite(hr.imag())) << at;
                const LongComplex hzRef = static_cast<long double>(lambda * zelt::BesselJ(0, lambda * r)) * ref.phi;
                const LongComplex hrRef = static_cast<long double>(-zelt::BesselJ(1, lambda * r)) * ref.slope;
                for (const auto& [got, want, name] : {std::tuple{hz, hzRef, "Hz"}, std::tuple{hr, hrRef, "Hr"}}) {
                    const long double size = std::abs(want);
                    const long double error = std::abs(LongComplex(got.real(), got.imag()) - want);
                    // Below 1e-280 a double keeps few digits (or none): there the
                    // value only has to be as small as the truth.
                    if (size > 1e-280L) {
                        EXPECT_LE(error, 1e-11L * size) << name << ", " << at;
                    } else {
                        EXPECT_LE(std::abs(got), 1e-280) << name << ", " << at;
                    }
                }
            }
        }
    }
}

TEST(TEMLoop, OpaqueLayerAtDepthActsAsAHalfSpace) {
    // Re(u·h) ≥ 50 deep down: inside the conductor the field is that of the
    // conductor as the bottom half-space (its far side reflects e^(−2uh) ≈
    // e^(−580) of it), it decays as the pure down-going e^(−u·Δz), and below
    // it next to nothing is left, yet a finite number.
    const double f = zelt::kGyromagnetic * 5e-5 / (2 * kPi), lambda = 0.01, r = 12.0;
    auto sandwich = Loop(Layers({{100, 300}, {1e-3, 100}, {100, 0}}));
    auto halfSpace = Loop(Layers({{100, 300}, {1e-3, 0}}));
    const Complex u = TEMLoop::VerticalWaveNumber(lambda, TEMLoop::WaveNumberSquared(f, 1e3));
    ASSERT_GE((u * 100.0).real(), 50.0);
    for (double z : {300.5, 305.0, 320.0}) {
        ExpectClose(sandwich->IntegrandHzLayered(lambda, r, z, f), halfSpace->IntegrandHzLayered(lambda, r, z, f),
                    1e-12, "Hz at " + std::to_string(z));
        ExpectClose(sandwich->IntegrandHrLayered(lambda, r, z, f), halfSpace->IntegrandHrLayered(lambda, r, z, f),
                    1e-12, "Hr at " + std::to_string(z));
    }
    const Complex upper = sandwich->IntegrandHzLayered(lambda, r, 301.0, f);
    ExpectClose(sandwich->IntegrandHzLayered(lambda, r, 306.0, f), upper * std::exp(-u * 5.0), 1e-12, "decay");
    const Complex surface = sandwich->IntegrandHzLayered(lambda, r, 0.5, f);
    const Complex below = sandwich->IntegrandHzLayered(lambda, r, 450.0, f);
    EXPECT_TRUE(std::isfinite(below.real()) && std::isfinite(below.imag()));
    EXPECT_LT(std::abs(below), 1e-100 * std::abs(surface));
}

TEST(TEMLoop, PotentialIsContinuousAcrossInterfaces) {
    // Hz, and u/λ-scaled Hr, are continuous across every interface.
    const double f = 3000, lambda = 0.04;
    auto loop = Loop(Layers({{50, 8}, {2, 12}, {300, 0}}));
    for (double boundary : {8.0, 20.0}) {
        const Complex above = loop->IntegrandHzLayered(lambda, 0, boundary, f);
        const Complex below = loop->IntegrandHzLayered(lambda, 0, std::nextafter(boundary, 1e9), f);
        ExpectClose(below, above, 1e-12, "Hz across " + std::to_string(boundary));
    }
}

TEST(TEMLoop, ContinuedFractionSumsGeometricSeriesAfterTwoTerms) {
    auto loop = Loop(Layers({{10, 0}}));
    for (Complex ratio : {Complex(0.5), Complex(-0.8), Complex(0.3, 0.6)}) {
        const Complex s1(2.0, -1.0);
        Complex terms[3] = {s1, s1 * ratio, s1 * ratio * ratio};
        const Complex limit = s1 / (1.0 - ratio);
        EXPECT_EQ(loop->UpdateContinuedFraction(terms, 1), s1);
        ExpectClose(loop->UpdateContinuedFraction(terms, 2), limit, 1e-15, "two terms");
        ExpectClose(loop->UpdateContinuedFraction(terms, 3), limit, 1e-15, "three terms");
    }
}

TEST(TEMLoop, ContinuedFractionAcceleratesTheAlternatingHarmonicSeries) {
    auto loop = Loop(Layers({{10, 0}}));
    Complex terms[14];
    Complex value;
    double partial = 0;
    for (int k = 1; k <= 14; ++k) {
        terms[k - 1] = (k % 2 == 1 ? 1.0 : -1.0) / k;
        partial += terms[k - 1].real();
        value = loop->UpdateContinuedFraction(terms, k);
    }
    EXPECT_NEAR(value.real(), std::log(2.0), 2e-11);
    EXPECT_GT(std::abs(partial - std::log(2.0)), 1e-2);  // the plain sum is far off
}

TEST(TEMLoop, ContinuedFractionFallsBackToThePartialSumOnAZeroDenominator) {
    // A first term of exactly 0 leaves the next coefficient undefined.
    auto loop = Loop(Layers({{10, 0}}));
    Complex terms[4] = {0.0, 1.0, 0.5, 0.25};
    EXPECT_EQ(loop->UpdateContinuedFraction(terms, 1), Complex(0.0));
    EXPECT_EQ(loop->UpdateContinuedFraction(terms, 2), Complex(1.0));
    EXPECT_EQ(loop->UpdateContinuedFraction(terms, 3), Complex(1.5));
    EXPECT_EQ(loop->UpdateContinuedFraction(terms, 4), Complex(1.75));
    // A fresh series starts over with the fraction.
    Complex geometric[2] = {1.0, 0.5};
    EXPECT_EQ(loop->UpdateContinuedFraction(geometric, 1), Complex(1.0));
    ExpectClose(loop->UpdateContinuedFraction(geometric, 2), 2.0, 1e-15, "restart");
}

}  // namespace
