// The loop's field by Hankel transform against closed forms and limits.
#include "LayeredModel.h"
#include "engine/TEMLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using zelt::KorBase;
using zelt::TEMLoop;
using Complex = std::complex<double>;

using zelt::kPi;
constexpr double kRadius = 50.0;
// What the transforms reach on the reference points below (within a few 1e-8).
constexpr double kFieldTol = 2e-7;
// Their own tolerance allows 1e-7 on the integral, 2.5e-6 A/m for a 50 m loop:
// points next to the wire, where the integrand decays slowest, come near it.
constexpr double kNearWireTol = 1e-5;

std::unique_ptr<TEMLoop> Loop(std::initializer_list<std::pair<double, double>> rhoAndH) {
    return std::make_unique<TEMLoop>(kRadius, zelt_test::Layers(rhoAndH), 1.0);
}

// Field of a loop of radius a and current I in free space, from the vector
// potential in complete elliptic integrals (modulus k, k² = 4ar/((a + r)² + z²)).
struct FreeField {
    double hz, hr;
};
FreeField FreeSpace(double a, double current, double r, double z) {
    const double far2 = (a + r) * (a + r) + z * z, near2 = (a - r) * (a - r) + z * z;
    const double k = std::sqrt(4 * a * r / far2);
    const double K = std::comp_ellint_1(k), E = std::comp_ellint_2(k);
    const double c = current / (2 * kPi * std::sqrt(far2));
    const double hz = c * (K + (a * a - r * r - z * z) / near2 * E);
    const double hr = r == 0 ? 0.0 : c * z / r * (-K + (a * a + r * r + z * z) / near2 * E);
    return {hz, hr};
}

void ExpectField(Complex got, Complex want, double tol, const std::string& what) {
    EXPECT_NEAR(got.real(), want.real(), tol) << what;
    EXPECT_NEAR(got.imag(), want.imag(), tol) << what;
}

TEST(LoopField, ClosedFormReproducesTheReferencePoints) {
    // The test's own elliptic-integral form against independently known values.
    const FreeField inside = FreeSpace(kRadius, 1.0, 25, 10), outside = FreeSpace(kRadius, 1.0, 100, 20);
    EXPECT_NEAR(inside.hz, 0.0109884106, 1e-10);
    EXPECT_NEAR(inside.hr, 0.0021376780, 1e-10);
    EXPECT_NEAR(outside.hz, -0.000630521808, 1e-12);
    EXPECT_NEAR(outside.hr, 0.000534419501, 1e-12);
}

TEST(LoopField, FreeSpaceMatchesTheEllipticIntegrals) {
    // A resistive earth at 2 kHz and any earth at f = 0 are free space.
    struct Case {
        double r, z, tol;
    };
    const Case points[] = {{25, 10, kFieldTol},   {100, 20, kFieldTol},  {0, 10, kFieldTol},
                           {10, 2, kFieldTol},    {150, 60, kFieldTol},  {5, 100, kFieldTol},
                           {45, 4, kNearWireTol}, {55, 4, kNearWireTol}, {49.8, 2, kNearWireTol}};
    auto resistive = Loop({{1e8, 0}});
    auto conductiveStill = Loop({{1, 15}, {30, 0}});
    for (const Case& p : points) {
        const FreeField ref = FreeSpace(kRadius, 1.0, p.r, p.z);
        const std::string at = "(" + std::to_string(p.r) + ", " + std::to_string(p.z) + ")";
        ExpectField(resistive->CalcHz(2000, p.r, p.z), ref.hz, p.tol, "Hz 1e8 ohm·m " + at);
        ExpectField(resistive->CalcHr(2000, p.r, p.z), ref.hr, p.tol, "Hr 1e8 ohm·m " + at);
        ExpectField(conductiveStill->CalcHz(0, p.r, p.z), ref.hz, p.tol, "Hz f = 0 " + at);
        ExpectField(conductiveStill->CalcHr(0, p.r, p.z), ref.hr, p.tol, "Hr f = 0 " + at);
    }
    // On the axis: I·R²/(2(R² + z²)^(3/2)).
    EXPECT_NEAR(resistive->CalcHz(2000, 0, 10).real(), 2500.0 / (2 * std::pow(2600.0, 1.5)), 1e-8);
}

// ---- Beyond the loop ----
//
// The set-up of the loop-field dialog at a Larmor frequency: a 50 m loop with
// 3 A on 1e8 ohm·m (its skin depth, 109 km, makes it free space to a part in
// 1e4 within a kilometre) at 2129 Hz.
constexpr double kLarmor = 2129.0;
constexpr double kCurrent = 3.0;

// |H| of the field as a vector (Hz, Hr) and the size of a departure from it.
double Size(Complex hz, Complex hr) { return std::sqrt(std::norm(hz) + std::norm(hr)); }

TEST(LoopField, FreeSpaceFieldIsRightAtEveryDistanceFromTheLoop) {
    // The integrand carries J1(λR) of the loop and J0(λr) or J1(λr) of the
    // point; beyond the loop the point's factor oscillates faster, and at odd
    // multiples of R the zeros of the two fall in step. Near the loop, inside
    // and out, the two factors beat, and the interval integrals follow two
    // patterns on which the extrapolation can settle early (r = 42.5 m, 62 m,
    // 86 m). Far out the field is far below 1e-7 A/m.
    const double radii[] = {0,   25,  42.5,  49.5, 50,  50.5, 62,  75,  86,  100, 127.5, 140, 148.5, 150,
                            160, 165, 179.5, 200,  250, 350,  450, 500, 550, 650, 750,   850, 950,   1000};
    const double depths[] = {0.1, 0.5, 1, 2, 3, 5, 10, 30};
    auto loop = std::make_unique<TEMLoop>(kRadius, zelt_test::Layers({{1e8, 0}}), kCurrent);
    for (double z : depths) {
        for (double r : radii) {
            const FreeField ref = FreeSpace(kRadius, kCurrent, r, z);
            const Complex hz = loop->CalcHz(kLarmor, r, z), hr = loop->CalcHr(kLarmor, r, z);
            const double size = std::hypot(ref.hz, ref.hr);
            const double error = Size(hz - ref.hz, hr - ref.hr) / size;
            EXPECT_LE(error, 2e-3) << "r " << r << " m, z " << z << " m: Hz " << hz << " vs " << ref.hz << ", Hr " << hr
                                   << " vs " << ref.hr;
        }
    }
}

// Hz on the surface of a homogeneous half-space, at a distance r from a
// vertical magnetic dipole of moment m lying on it:
//     Hz = m/(2πk²r⁵)·[9 − (9 + 9ikr − 4k²r² − ik³r³)·e^(−ikr)],
// k² = −iωμ0σ with Im k < 0, the vertical wavenumber being sqrt(λ² − k²). The
// transforms' vertical wavenumber is its conjugate, sqrt(λ² − iωμ0σ), and so
// is their field. For kr → 0 it is the static −m/(4πr³). A loop of radius R
// is that dipole (m = I·πR²) up to a part of about (R/r)² of the field.
Complex DipoleOnHalfSpace(double moment, double rho, double f, double r) {
    using C = std::complex<long double>;
    const long double d = r, pi = kPi;
    const C k2(0.0L, -2.0L * pi * f * zelt::Mu0 / rho);
    const C k = std::sqrt(k2), i(0.0L, 1.0L);
    const C ikr = i * k * d;
    const C bracket = 9.0L - (9.0L + 9.0L * ikr - 4.0L * k2 * d * d - i * k2 * k * d * d * d) * std::exp(-ikr);
    const C hz = static_cast<long double>(moment) / (2.0L * pi * k2 * std::pow(d, 5)) * bracket;
    return std::conj(Complex(static_cast<double>(hz.real()), static_cast<double>(hz.imag())));
}

TEST(LoopField, FarFieldFallsWithDistanceAsTheDipoleOnTheHalfSpace) {
    // Out to 100 km, where 1e8 ohm·m is no longer free space (r is near the
    // skin depth): |Hz| just below the surface falls all the way and is the
    // dipole's field on the half-space. The loop departs from the dipole by
    // about (9/8)(R/r)², 7e-4 at 2 km.
    const double radii[] = {500, 1000, 2000, 5000, 1e4, 2e4, 5e4, 1e5};
    const double moment = kCurrent * kPi * kRadius * kRadius;
    auto loop = std::make_unique<TEMLoop>(kRadius, zelt_test::Layers({{1e8, 0}}), kCurrent);
    double before = INFINITY;
    for (double r : radii) {
        const Complex hz = loop->CalcHz(kLarmor, r, 0.1);
        const Complex ref = DipoleOnHalfSpace(moment, 1e8, kLarmor, r);
        EXPECT_LT(std::abs(hz), before) << "r " << r << " m: " << hz;
        if (r >= 2000) {
            EXPECT_LE(std::abs(hz - ref), 1e-3 * std::abs(ref)) << "r " << r << " m: " << hz << " vs " << ref;
        }
        before = std::abs(hz);
    }
}

// ∫₀^∞ g(λ)·J1(λR) dλ by brute force: 8-point Gauss–Legendre on panels of
// half a period of the fastest oscillation (at r + R), J1(λR) from the
// standard library, sums in long double. Panels shrink geometrically towards
// 0, where the response turns over at λ ≈ |k| of the layers (0.06 /m for
// 5 ohm·m, 1.3e-5 /m for 1e8 ohm·m at 2129 Hz); beyond 60/z the factor
// e^(−λz) leaves nothing. The layered response g is the
// engine's, held to an independent solution of the layer equations elsewhere.
Complex BruteForceField(TEMLoop& loop, zelt::KernelId id, double f, double r, double z) {
    static const double node[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267, 0.9602898564975363};
    static const double weight[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};
    const double R = loop.radius;
    long double re = 0, im = 0;
    auto panel = [&](double lo, double hi) {
        const double c = (lo + hi) / 2, h = (hi - lo) / 2;
        for (int i = 0; i < 4; ++i) {
            for (double lambda : {c - h * node[i], c + h * node[i]}) {
                const Complex v = loop.Integrand(id, lambda, r, z, f) * std::cyl_bessel_j(1.0, lambda * R);
                re += static_cast<long double>(weight[i] * h) * v.real();
                im += static_cast<long double>(weight[i] * h) * v.imag();
            }
        }
    };
    const double width = kPi / (std::max(r, R) + R);
    double hi = width;
    for (int n = 0; n < 80; ++n, hi *= 0.7) panel(0.7 * hi, hi);
    const double end = 60.0 / z;
    for (int n = 1; n * width < end; ++n) panel(n * width, (n + 1) * width);
    return Complex(static_cast<double>(re), static_cast<double>(im)) * (loop.current * R / 2);
}

TEST(LoopField, FarPointsOverALayeredEarthMatchABruteForceIntegral) {
    // 10 m of 50 ohm·m over 30 m of 5 ohm·m (skin depth 24 m) over 200 ohm·m:
    // points out to 40 radii, in every layer.
    struct Case {
        double r, z;
    };
    const Case points[] = {{150, 1}, {250, 25}, {500, 0.5}, {1000, 1}, {1000, 60}, {2000, 2}};
    auto loop = std::make_unique<TEMLoop>(kRadius, zelt_test::Layers({{50, 10}, {5, 30}, {200, 0}}), kCurrent);
    for (const Case& p : points) {
        const Complex hzRef = BruteForceField(*loop, zelt::KernelId::LayeredHz, kLarmor, p.r, p.z);
        const Complex hrRef = BruteForceField(*loop, zelt::KernelId::LayeredHr, kLarmor, p.r, p.z);
        const Complex hz = loop->CalcHz(kLarmor, p.r, p.z), hr = loop->CalcHr(kLarmor, p.r, p.z);
        EXPECT_LE(Size(hz - hzRef, hr - hrRef), 5e-4 * Size(hzRef, hrRef))
            << "r " << p.r << " m, z " << p.z << " m: Hz " << hz << " vs " << hzRef << ", Hr " << hr << " vs " << hrRef;
    }
    // The brute force itself, on free space, against the closed form.
    auto free = std::make_unique<TEMLoop>(kRadius, zelt_test::Layers({{1e8, 0}}), kCurrent);
    const FreeField ref = FreeSpace(kRadius, kCurrent, 500, 2);
    EXPECT_NEAR(BruteForceField(*free, zelt::KernelId::LayeredHz, kLarmor, 500, 2).real(), ref.hz,
                1e-6 * std::abs(ref.hz));
    EXPECT_NEAR(BruteForceField(*free, zelt::KernelId::LayeredHr, kLarmor, 500, 2).real(), ref.hr,
                1e-6 * std::abs(ref.hz));
}

TEST(LoopField, FieldScalesWithTheCurrent) {
    KorBase m;
    m.rho[0] = 1e8;
    auto loop = std::make_unique<TEMLoop>(kRadius, m, 3.5);
    ExpectField(loop->CalcHz(2000, 25, 10), 3.5 * FreeSpace(kRadius, 1.0, 25, 10).hz, 3.5 * kFieldTol, "Hz at 3.5 A");
}

TEST(LoopField, AboveTheGroundFreeSpaceIsMirrored) {
    auto loop = Loop({{1e8, 0}});
    for (double r : {0.0, 20.0, 80.0}) {
        const Complex hzBelow = loop->CalcHz(2000, r, 7), hrBelow = loop->CalcHr(2000, r, 7);
        ExpectField(loop->CalcHz(2000, r, -7), hzBelow, 1e-9, "Hz mirrored");
        ExpectField(loop->CalcHr(2000, r, -7), -hrBelow, 1e-9, "Hr mirrored");
    }
}

TEST(LoopField, HalfSpaceCentreFieldClosedFormAndItsLimits) {
    auto loop = Loop({{10, 0}});
    ExpectField(loop->CalcHzCentreHalfSpace(2000), Complex(0.00717070473, 0.00370986198), 1e-11, "10 ohm·m, 2 kHz");
    // f = 0: the free-space centre field I/(2R), through the series.
    EXPECT_EQ(loop->CalcHzCentreHalfSpace(0.0), Complex(1.0 / (2 * kRadius)));
    // Series and closed form join where they switch (|kR| = 0.1).
    const double fSwitch = 1e-2 * 10 / (2 * kPi * zelt::Mu0 * kRadius * kRadius);
    const Complex below = loop->CalcHzCentreHalfSpace(fSwitch * (1 - 1e-13));
    const Complex above = loop->CalcHzCentreHalfSpace(fSwitch * (1 + 1e-13));
    EXPECT_LT(std::abs(below - above), 1e-13 * std::abs(above));
    // A conductive earth screens the centre.
    loop->rho[0] = 1e-3;
    EXPECT_LT(std::abs(loop->CalcHzCentreHalfSpace(2000)), 0.01 / (2 * kRadius));
}

TEST(LoopField, HalfSpaceByTransformMatchesTheClosedForms) {
    auto loop = Loop({{10, 0}});
    const Complex centre = loop->CalcHzCentreHalfSpace(2000);
    ExpectField(loop->CalcHz(2000, 0, 0.001), centre, 5e-7, "layered just below the centre");
    ExpectField(loop->CalcHzHalfSpace(2000, 0, 0.001), centre, 5e-7, "half-space kernel just below the centre");
    ExpectField(loop->CalcHz(2000, 0, 10), Complex(0.0060003860, 0.0042690736), kFieldTol, "Hz(0, 10)");
    for (double r : {0.05, 2.0, 30.0, 100.0}) {
        ExpectField(loop->CalcHzHalfSpace(2000, r, 5), loop->CalcHz(2000, r, 5), 1e-9, "kernel 22 vs 32");
    }
}

TEST(LoopField, TwoLayersMatchTheReferenceNumbers) {
    auto loop = Loop({{100, 20}, {1, 0}});
    ExpectField(loop->CalcHz(2000, 0, 10), Complex(0.0050062464, 0.0016988264), kFieldTol, "Hz(0, 10)");
    ExpectField(loop->CalcHr(2000, 25, 10), Complex(0.0037217339, -0.0005405927), kFieldTol, "Hr(25, 10)");
    ExpectField(loop->CalcHz(2000, 0, 40), Complex(-0.00047668145, 0.00035258867), kFieldTol, "Hz(0, 40)");
}

TEST(LoopField, TwoEqualLayersAreOneHalfSpace) {
    auto two = Loop({{5, 12}, {5, 0}});
    auto one = Loop({{5, 0}});
    for (double r : {0.0, 30.0, 70.0}) {
        for (double z : {3.0, 12.0, 30.0}) {
            ExpectField(two->CalcHz(2000, r, z), one->CalcHz(2000, r, z), 1e-10, "Hz");
            ExpectField(two->CalcHr(2000, r, z), one->CalcHr(2000, r, z), 1e-10, "Hr");
        }
    }
}

TEST(LoopField, TransformOfTermsThatAreNotFiniteStopsAtOnce) {
    // No order or interval can mend a term that is not a number: the first
    // interval at order 1 (three evaluations) ends the transform, status 1.
    struct Case {
        const char* what;
        double f, r, z;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"frequency NaN", nan, 10, 10},
        {"infinite frequency", INFINITY, 10, 10},
        {"radius NaN", 2000, nan, 10},
        {"depth NaN", 2000, 10, nan},
    };
    for (const Case& c : cases) {
        auto loop = Loop({{100, 20}, {1, 0}});
        int status = 0;
        const Complex v = loop->HankelIntegrate(1.0, c.r, c.z, c.f, status, zelt::KernelId::LayeredHz);
        EXPECT_FALSE(std::isfinite(v.real()) && std::isfinite(v.imag())) << c.what;
        EXPECT_EQ(status, 1) << c.what;
        EXPECT_EQ(loop->evaluationCount, 3) << c.what;
    }
}

// ---- Every loop size and distance the program takes ----

// The free-space field in long double, from complete elliptic integrals by the
// arithmetic-geometric mean (its own, not the library's): with m = k² and
// k'² = 1 − m = near²/far² taken directly (no cancellation next to the wire),
// K = π/(2·AGM(1, k')) and E = K·(1 − Σ 2^(n−1)·c_n²), c_0 = k.
struct FieldL {
    long double hz, hr;
};
FieldL FreeSpaceAgm(long double a, long double current, long double r, long double z) {
    const long double pi = 3.141592653589793238462643383279502884L;
    const long double far2 = (a + r) * (a + r) + z * z, near2 = (a - r) * (a - r) + z * z;
    long double an = 1, bn = std::sqrt(near2 / far2), cn = std::sqrt(4 * a * r / far2), sum = cn * cn / 2, p = 0.5L;
    for (int i = 0; i < 40 && cn != 0; ++i) {
        const long double a1 = (an + bn) / 2;
        cn = (an - bn) / 2;
        bn = std::sqrt(an * bn);
        an = a1;
        p *= 2;
        sum += p * cn * cn;
    }
    const long double K = pi / (2 * an), E = K * (1 - sum);
    const long double c = current / (2 * pi * std::sqrt(far2));
    const long double hz = c * (K + (a * a - r * r - z * z) / near2 * E);
    const long double hr = r == 0 ? 0.0L : c * z / r * (-K + (a * a + r * r + z * z) / near2 * E);
    return {hz, hr};
}

TEST(LoopField, FreeSpaceIsRightForEveryLoopSizeDepthAndDistance) {
    // f = 0 on a layered earth is free space. Loops of 1 mm to 30 km; points
    // on and off the axis, 0.01 to 10,000 radii deep and out to 1,000 radii,
    // next to the wire and above the loop's plane. Among them what the
    // transform once took for the field: deep on the axis (z ≫ R) it took
    // the first interval, between whose nodes the integrand lived, for the
    // whole; for small and large loops its absolute tolerances exceeded the
    // field; next to the wire its intervals ran out unnoticed. A hair's
    // breadth from the wire (1e-8 R) the modulus of the elliptic integrals
    // rounds to 1: the closed form the transform subtracts there must start
    // from its complement.
    // The reference itself against the standard library's elliptic integrals
    // where those keep their digits (away from the wire).
    for (const double x : {0.0, 0.3, 0.9, 1.5, 4.0}) {
        for (const double y : {0.05, 0.5, 3.0}) {
            const FieldL agm = FreeSpaceAgm(1, 1, x, y);
            const FreeField lib = FreeSpace(1, 1, x, y);
            EXPECT_NEAR(static_cast<double>(agm.hz), lib.hz, 1e-12 * std::hypot(lib.hz, lib.hr)) << x << " " << y;
            EXPECT_NEAR(static_cast<double>(agm.hr), lib.hr, 1e-12 * std::hypot(lib.hz, lib.hr)) << x << " " << y;
        }
    }
    const double radii[] = {1e-3, 1.0, 173.0, 1e3, 3e4, 1e5};
    const double across[] = {0, 0.3, 0.6, 0.999, 1, 1.001, 1.7, 10, 1000};                            // r/R
    const double deep[] = {-2, -1e-4, 1e-8, 1e-6, 1e-4, 0.01, 0.3, 1, 20, 100, 230, 300, 1000, 1e4};  // z/R
    for (double R : radii) {
        auto loop = std::make_unique<TEMLoop>(R, zelt_test::Layers({{1, 20}, {0.01, 0}}), kCurrent);
        for (double x : across) {
            for (double y : deep) {
                const double r = x * R, z = y * R;
                const FieldL ref = FreeSpaceAgm(R, kCurrent, r, z);
                const Complex hz = loop->CalcHz(0, r, z), hr = loop->CalcHr(0, r, z);
                const double size = std::hypot(static_cast<double>(ref.hz), static_cast<double>(ref.hr));
                EXPECT_LE(Size(hz - static_cast<double>(ref.hz), hr - static_cast<double>(ref.hr)), 1e-4 * size)
                    << "R " << R << " m, r " << r << " m, z " << z << " m: Hz " << hz << " vs " << ref.hz << ", Hr "
                    << hr << " vs " << ref.hr;
            }
        }
    }
    // The near-wire point of a 173 m loop: 1e-3 R inside the wire, 6.9 mm deep.
    auto loop = std::make_unique<TEMLoop>(173, zelt_test::Layers({{1e8, 0}}), kCurrent);
    const FieldL ref = FreeSpaceAgm(173, kCurrent, 172.827, 0.0069);
    EXPECT_NEAR(loop->CalcHz(0, 172.827, 0.0069).real(), static_cast<double>(ref.hz), 1e-6 * ref.hz);
}

TEST(LoopField, FarFieldOnAResistiveHalfSpaceIsTheDipoles) {
    // 1e5 ohm·m at 2128.87 Hz, 0.1 m deep: beyond the skin depth (3.4 km) Hz
    // falls as 1/r⁵, the remainder of terms up to 1e12 times larger. There the
    // earth's transmission 1 + R_0 = 2λ/(λ + u) is a small number (λ ≪ |k|),
    // which must not be formed as 1 plus a reflection near −1. Out to 1e9 m
    // the field is resolved; farther out, where the terms' rounding may
    // exceed what is asked of it, the transform either is right or says it is
    // not (a value that is not a number).
    const double f = 2128.87, moment = kCurrent * kPi * kRadius * kRadius;
    auto loop = std::make_unique<TEMLoop>(kRadius, zelt_test::Layers({{1e5, 0}}), kCurrent);
    for (double r : {1e4, 1e5, 1e6, 1e7, 3e7, 1e8, 3e8, 1e9}) {
        const Complex hz = loop->CalcHz(f, r, 0.1), ref = DipoleOnHalfSpace(moment, 1e5, f, r);
        EXPECT_LE(std::abs(hz - ref), 1e-3 * std::abs(ref)) << "r " << r << " m: " << hz << " vs " << ref;
    }
    for (double r : {1e10, 1e12, 1e15, 1e20, 3.4e38}) {
        const Complex hz = loop->CalcHz(f, r, 0.1), ref = DipoleOnHalfSpace(moment, 1e5, f, r);
        EXPECT_TRUE((std::isnan(hz.real()) && std::isnan(hz.imag())) || std::abs(hz - ref) <= 1e-3 * std::abs(ref))
            << "r " << r << " m: " << hz << " vs " << ref;
    }
}

TEST(LoopField, OverAndBelowConductorsMatchABruteForceIntegral) {
    // Over and below layers of 0.002 to 100 ohm·m at 2128.87 Hz: fields far
    // below the free-space one (the first row is 1e-7 of it), which the
    // transform once accepted from its first interval.
    struct Case {
        double R;
        std::initializer_list<std::pair<double, double>> layers;
        double r, z;
    };
    const Case cases[] = {
        {50, {{0.002, 0}}, 500, 2},
        {17.3, {{100, 20}, {0.002, 10}, {100, 0}}, 51.9, 25},
        {17.3, {{100, 20}, {0.002, 10}, {100, 0}}, 10, 19},
        {50, {{100, 300}, {1e-3, 0}}, 25, 305},
        {50, {{100, 300}, {1e-3, 0}}, 60, 295},
        {50, {{0.1, 5}, {100, 0}}, 40, 1},
        {50, {{20, 0}}, 150, 0.5},
        // Next to the wire of large loops on conductors: the beat of the two
        // Bessel factors decays only beyond the conductor's wavenumber, and
        // the sum settles after 160 and 140 intervals.
        {300, {{1, 0}}, 302.68592432054947, 2},
        {150, {{0.01, 0}}, 138.08129915239726, 2},
    };
    const double f = 2128.87;
    for (const Case& c : cases) {
        auto loop = std::make_unique<TEMLoop>(c.R, zelt_test::Layers(c.layers), kCurrent);
        const Complex hzRef = BruteForceField(*loop, zelt::KernelId::LayeredHz, f, c.r, c.z);
        const Complex hrRef = BruteForceField(*loop, zelt::KernelId::LayeredHr, f, c.r, c.z);
        const Complex hz = loop->CalcHz(f, c.r, c.z), hr = loop->CalcHr(f, c.r, c.z);
        EXPECT_LE(Size(hz - hzRef, hr - hrRef), 1e-3 * Size(hzRef, hrRef))
            << "R " << c.R << " m, r " << c.r << " m, z " << c.z << " m: Hz " << hz << " vs " << hzRef << ", Hr " << hr
            << " vs " << hrRef;
    }
}

TEST(LoopField, AxisRadialFieldIsZeroAtOnce) {
    // J1(0) = 0 at every λ: Hr on the axis is exactly 0 without an evaluation.
    auto loop = Loop({{10, 0}});
    int status = 1;
    EXPECT_EQ(loop->CalcHr(2000, 0, 10, status), Complex(0.0));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(loop->evaluationCount, 0);
}

}  // namespace
