#include "engine/TEMLoop.h"

#include "engine/Bessel.h"

#include <cmath>

namespace zelt {
namespace {

// An impedance of exactly zero (f = 0) would make every reflection factor 0/0;
// a tiny real part keeps them 0 and changes nothing measurable otherwise.
constexpr double kImpedanceFloor = 1e-16;
// Below this |u·h|, 1 − e^(−2u·h) loses digits to cancellation: tanh(u·h) is
// computed directly.
constexpr double kSmallTanhArgument = 0.5;

// a/b by Smith's method: the larger part of b divides, so that no square of it
// can overflow or underflow. Inline, it spares the recursion the library call
// that complex division otherwise is; both parts are as accurate.
inline std::complex<double> Quotient(std::complex<double> a, std::complex<double> b) {
    const double br = b.real(), bi = b.imag();
    if (std::fabs(br) >= std::fabs(bi)) {
        const double ratio = bi / br, d = br + bi * ratio;
        return {(a.real() + a.imag() * ratio) / d, (a.imag() - a.real() * ratio) / d};
    }
    const double ratio = br / bi, d = bi + br * ratio;
    return {(a.real() * ratio + a.imag()) / d, (a.imag() * ratio - a.real()) / d};
}

}  // namespace

TEMLoop::TEMLoop(double loopRadius, const KorBase& model, double loopCurrent) : KorBase(model) {
    ClearTables();
    current = loopCurrent;
    radius = loopRadius;
    InitFrequencyTable(1);
    dirty = true;
}

TEMLoop::TEMLoop() {
    ClearTables();
    radius = 1.0;
    current = 1.0;
    nRes = 1;
    rho[0] = 100.0;
    h[0] = 1e10;
    nWater = 0;
    InitFrequencyTable(1);
    dirty = true;
}

void TEMLoop::ClearTables() {
    current = 0.0;
    radius = 0.0;
    dirty = false;
    for (double& v : frequencyTable) v = 0.0;
    for (int j = 0; j < kMaxLayers; ++j) downFactor[j] = upFactor[j] = 0.0;
    for (int c = 0; c < 2; ++c) {
        for (int k = 0; k <= kMaxIntervals; ++k) cfAux[c][k] = cfTerm[c][k] = cfCoef[c][k] = 0.0;
    }
    for (auto& interval : nodeValues)
        for (FieldPair& v : interval) v = FieldPair{};
    for (int& v : storedOrder) v = 0;
    intervalIndex = 0;
    storedCount = 0;
    evaluationCount = 0;
    cfBroken_[0] = cfBroken_[1] = false;
}

platform::Utf8Text TEMLoop::FieldModelError() const {
    platform::Utf8Text error = ResistivityError();
    if (error.empty() && (!(radius > 0.0) || !std::isfinite(radius)))
        error = platform::Utf8Text("The loop radius must be a positive number.");
    return error;
}

void TEMLoop::InitFrequencyTable(int mode) {
    const double lo = 1e-4, hi = 1e5;
    for (int i = 0; i < kFrequencies; ++i) {
        if (mode == 0) {
            frequencyTable[i] = lo + i * (hi - lo) / (kFrequencies - 1);
        } else {
            frequencyTable[i] = std::exp(std::log(lo) + i * (std::log(hi) - std::log(lo)) / (kFrequencies - 1));
        }
    }
}

int TEMLoop::LayerIndex(double z) const {
    if (!(z >= 0.0)) return 0;
    double boundary = 0.0;
    for (int j = 1; j <= nRes - 1; ++j) {
        boundary += h[j - 1];
        if (z <= boundary) return j;
    }
    return nRes;
}

TEMLoop::Complex TEMLoop::WaveNumberSquared(double f, double sigma) {
    return Complex(0.0, -2.0 * kPi * f * Mu0 * sigma);
}

TEMLoop::Complex TEMLoop::VerticalWaveNumber(double lambda, Complex k2) { return std::sqrt(lambda * lambda + k2); }

void TEMLoop::LayerRecursion(double f, double lambda) {
    // Layer impedances Z_j = −iωμ0/u_j; surface impedances C_j of the stack
    // below each interface, from the bottom up; reflection factors R_j at the
    // bottom of layer j. The potential in layer j is
    //     a_j·e^(−u_j(z − S_j)) + b_j·e^(−u_j(D_j − z)),
    // S_j and D_j the top and bottom depth of the layer: a_j is the down-going
    // term at the top of the layer, b_j = R_j·a_j·e^(−u_j h_j) the up-going one
    // at its bottom. Continuity at the top of layer j gives
    //     a_j·(1 + R_j·e^(−2u_j h_j)) = (1 + R_(j−1))·a_(j−1)·e^(−u_(j−1) h_(j−1)).
    // Every exponent has a real part of at most 0, so nothing can overflow
    // however deep and conductive the stack: a field that has decayed below
    // the smallest double becomes 0. (Carried relative to the surface, the
    // factors grow like e^((u_j − u_(j−1))·S_j) and overflow below a few
    // hundred metres of a good conductor.)
    const int n = nRes;
    const double omega = 2.0 * kPi * f;
    const Complex minusIOmegaMu(0.0, -omega * Mu0);
    // The scratch tables are members: as locals of 128 complex numbers each
    // they would be cleared on every call, which cost more than the
    // recursion itself for a few layers.
    Complex* u = u_;
    Complex* Z = impedance_;
    Complex* C = surface_;
    Complex* R = reflection_;
    Complex* T = transmission_;
    Complex* decay = decay_;

    // One exponential per layer serves the whole recursion: decay_j =
    // e^(−u_j h_j) across layer j, its square e^(−2u_j h_j), and tanh(u_j h_j) =
    // (1 − decay_j²)/(1 + decay_j²), which is 1 once decay_j² underflows (an
    // opaque layer). For small |u_j h_j| that difference cancels, so those
    // layers take tanh itself. The air (layer 0) has thickness 0: decay_0 = 1.
    u[0] = lambda;
    decay[0] = 1.0;
    for (int j = 1; j <= n; ++j) u[j] = VerticalWaveNumber(lambda, WaveNumberSquared(f, 1.0 / rho[j - 1]));
    for (int j = 0; j <= n; ++j) Z[j] = Quotient(minusIOmegaMu, u[j]) + kImpedanceFloor;
    for (int j = 1; j <= n - 1; ++j) decay[j] = std::exp(-u[j] * h[j - 1]);

    C[n] = Z[n];
    for (int j = n - 1; j >= 1; --j) {
        const Complex uh = u[j] * h[j - 1];
        const Complex decay2 = decay[j] * decay[j];
        const Complex t = std::norm(uh) < kSmallTanhArgument * kSmallTanhArgument
                              ? std::tanh(uh)
                              : Quotient(1.0 - decay2, 1.0 + decay2);
        C[j] = Quotient(Z[j] * (C[j + 1] + Z[j] * t), Z[j] + C[j + 1] * t);
    }
    // R_j = (C − Z)/(C + Z) and the transmission 1 + R_j = 2C/(C + Z), with
    // C = C_(j+1) and Z = Z_j. Where the stack below is far more conductive
    // than layer j (in the air for λ ≪ |k|, far from the loop) R_j is near −1,
    // and 1 + R_j formed from it would keep only the digits of 2λ/|k|: the
    // transmission is formed from the impedances directly.
    for (int j = 0; j <= n - 1; ++j) {
        const Complex inverse = Quotient(1.0, C[j + 1] + Z[j]);
        R[j] = (C[j + 1] - Z[j]) * inverse;
        T[j] = 2.0 * C[j + 1] * inverse;
    }

    // a_0 = 1 is the source term at the surface and b_0 = R_0 its reflection.
    downFactor[0] = 1.0;
    upFactor[0] = R[0];
    for (int j = 1; j <= n - 1; ++j) {
        downFactor[j] = Quotient(T[j - 1], 1.0 + R[j] * (decay[j] * decay[j])) * (downFactor[j - 1] * decay[j - 1]);
        upFactor[j] = R[j] * downFactor[j] * decay[j];
    }
    downFactor[n] = downFactor[n - 1] * T[n - 1] * decay[n - 1];
    upFactor[n] = 0.0;
}

TEMLoop::Complex TEMLoop::SurfaceBracket() const {
    Complex u, down, up;
    LayerTerms(1, 0.0, u, down, up);
    return down + up;
}

void TEMLoop::LayerTerms(int layer, double z, Complex& u, Complex& down, Complex& up) const {
    u = u_[layer];  // of the recursion at (f, λ), which the factors come from
    double top = 0.0;
    for (int j = 0; j < layer - 1; ++j) top += h[j];
    down = downFactor[layer] * std::exp(-u * (z - top));
    up = 0.0;
    // The bottom layer has no up-going term (and its thickness may be anything).
    if (layer < nRes) {
        const double bottom = top + h[layer - 1];
        up = upFactor[layer] * std::exp(-u * (bottom - z));
    }
}

FieldPair TEMLoop::LayeredBrackets(int layer, double lambda, double z) const {
    if (layer == 0) {
        const Complex t = SurfaceBracket() * std::exp(lambda * z);
        return {t, -lambda * t};
    }
    Complex u, down, up;
    LayerTerms(layer, z, u, down, up);
    return {down + up, u * (down - up)};
}

TEMLoop::Complex TEMLoop::HrLayeredValue(int layer, double lambda, double r, double z) const {
    return BesselJ(1, lambda * r) * LayeredBrackets(layer, lambda, z).r;
}

TEMLoop::Complex TEMLoop::HzLayeredValue(int layer, double lambda, double r, double z) const {
    return lambda * BesselJ(0, lambda * r) * LayeredBrackets(layer, lambda, z).z;
}

TEMLoop::Complex TEMLoop::IntegrandHrLayered(double lambda, double r, double z, double f) {
    const int layer = LayerIndex(z);
    LayerRecursion(f, lambda);
    return HrLayeredValue(layer, lambda, r, z);
}

TEMLoop::Complex TEMLoop::IntegrandHzLayered(double lambda, double r, double z, double f) {
    const int layer = LayerIndex(z);
    LayerRecursion(f, lambda);
    return HzLayeredValue(layer, lambda, r, z);
}

FieldPair TEMLoop::HalfSpaceBrackets(double lambda, double z, double f) const {
    const Complex u = std::sqrt(lambda * lambda + Complex(0.0, -2.0 * kPi * f * Mu0 / rho[0]));
    const Complex transmission = 2.0 * lambda / (lambda + u);
    if (z >= 0.0) {
        const Complex t = transmission * std::exp(-u * z);
        return {t, u * t};
    }
    // Above the ground the field decays upwards from its surface value.
    const Complex t = transmission * std::exp(lambda * z);
    return {t, -lambda * t};
}

TEMLoop::Complex TEMLoop::IntegrandHzHalfSpace(double lambda, double r, double z, double f) const {
    return lambda * BesselJ(0, lambda * r) * HalfSpaceBrackets(lambda, z, f).z;
}

FieldPair TEMLoop::IntegrandBrackets(KernelId id, double lambda, double z, double f) {
    if (id == KernelId::HalfSpaceHz) return HalfSpaceBrackets(lambda, z, f);
    const int layer = LayerIndex(z);
    LayerRecursion(f, lambda);
    return LayeredBrackets(layer, lambda, z);
}

TEMLoop::Complex TEMLoop::Integrand(KernelId id, double lambda, double r, double z, double f) {
    switch (id) {
    case KernelId::HalfSpaceHz:
        return IntegrandHzHalfSpace(lambda, r, z, f);
    case KernelId::LayeredHr:
        return IntegrandHrLayered(lambda, r, z, f);
    case KernelId::LayeredHz:
        return IntegrandHzLayered(lambda, r, z, f);
    }
    return 0.0;
}

}  // namespace zelt
