#pragma once
// The field of a circular loop lying on a horizontally layered earth.
//
// Layer 0 is the air, layers 1..n the resistivity layers from the top, layer n
// the bottom half-space; depth z is positive downwards from the surface, where
// the loop lies. For one horizontal wavenumber λ the layered earth answers
// with a down-going and an up-going term in every layer; integrating that
// response against J1(λR) over λ (a Hankel transform) gives the vertical and
// radial field Hz and Hr of the loop at a radius r and a depth z.
//
// Sign convention: Hz is positive downwards and Hr outwards, so that on the
// axis below the loop Hz = I·R²/(2(R² + z²)^(3/2)) > 0 and Hr > 0 below the
// loop's plane. The time factor makes the wavenumber of a conductor
// k² = −i·ω·μ0·σ.
//
// One object evaluates one field value at a time: the quadrature state lives
// in the object, so an evaluation allocates nothing.
#include "engine/KorBase.h"

#include <cmath>
#include <complex>
#include <string>

namespace zelt {

// Both parts of a field value are finite numbers.
inline bool IsFinite(const std::complex<double>& v) { return std::isfinite(v.real()) && std::isfinite(v.imag()); }

// Integrands of the Hankel transforms (the loop factor J1(λR) and the scale
// current·R/2 are applied by the transform).
enum class KernelId {
    HalfSpaceHz = 22,  // 2λ²/(λ + u)·J0(λr)·e^(−uz) on a half-space of rho[0]
    LayeredHr = 31,    // the layered radial value
    LayeredHz = 32,    // the layered vertical value
};

class TEMLoop : public KorBase {
public:
    using Complex = std::complex<double>;

    static constexpr int kFrequencies = 200;
    static constexpr int kMaxIntervals = 100;

    // Loop of the given radius (m) and current (A) on a copy of the model.
    TEMLoop(double radius, const KorBase& model, double current);
    // A 1 m, 1 A loop on one layer of 100 ohm·m.
    TEMLoop();

    // Empty when fields can be computed, else the reason for the caller to show:
    // the resistivity layers (KorBase::ResistivityError) or a loop radius that
    // is not a positive number. Field operations on such a model give NaN.
    platform::Utf8Text FieldModelError() const;

    // frequencyTable from 1e-4 to 1e5 Hz: mode 0 linear, any other logarithmic.
    void InitFrequencyTable(int mode);

    // ---- Layered-earth response at one wavenumber ----

    // Number of the layer holding depth z: 0 above the ground (or for NaN), 1..n
    // below; a depth on a boundary belongs to the layer above it.
    int LayerIndex(double z) const;
    // k² = −i·2π·f·μ0·σ.
    static Complex WaveNumberSquared(double f, double sigma);
    // u = sqrt(λ² + k²), principal root.
    static Complex VerticalWaveNumber(double lambda, Complex k2);
    // Fills downFactor and upFactor for layers 0..n at (f, λ): the potential
    // in layer j (1..n) is downFactor[j]·e^(−u_j(z − S_j)) + upFactor[j]·
    // e^(−u_j(D_j − z)), S_j and D_j its top and bottom depth, continuous
    // across every interface; the bottom layer has no up-going term. Each
    // factor is the size of its term where the term is largest (the top of
    // the layer for the down-going, the bottom for the up-going one), so
    // none can overflow. In the air a_0 = 1 and b_0 = R_0, the reflection of
    // the whole earth.
    void LayerRecursion(double f, double lambda);
    // Layered integrand values for depth z in layer L from the current factors.
    // Above the ground (L = 0) the field is the up-going continuation of the
    // field at the surface: Hz = λ·J0·T·e^(λz), Hr = −λ·J1·T·e^(λz), T being
    // the surface value of the layer-1 bracket (so free space is mirrored).
    Complex HrLayeredValue(double f, int layer, double lambda, double r, double z) const;
    Complex HzLayeredValue(double f, int layer, double lambda, double r, double z) const;
    // The integrands: layer of z, recursion, value.
    Complex IntegrandHrLayered(double lambda, double r, double z, double f);
    Complex IntegrandHzLayered(double lambda, double r, double z, double f);
    Complex IntegrandHzHalfSpace(double lambda, double r, double z, double f) const;
    Complex Integrand(KernelId id, double lambda, double r, double z, double f);

    // ---- Field operations (A/m, scaled by current) ----

    Complex CalcHz(double f, double r, double z);
    Complex CalcHr(double f, double r, double z);
    Complex CalcHzHalfSpace(double f, double r, double z);
    // Closed form at the centre on the surface of a half-space of rho[0]:
    // I/(k²a³)·[3 − (3 + 3ka + k²a²)·e^(−ka)]; its power series for tiny |ka|.
    Complex CalcHzCentreHalfSpace(double f) const;

    // ---- Hankel transform ∫₀^∞ g_id(λ)·J_ν(λR) dλ ----

    // Raises the Patterson order from 1 to 7 until two orders agree to
    // 1e-6 relative + 1e-7 absolute (the absolute part scaled by
    // AbsoluteToleranceScale); status 0, or 1 when they never did. A value
    // that is not finite ends the transform at once (status 1, the value
    // returned as it is).
    Complex HankelIntegrate(double nu, double r, double z, double f, int& status, KernelId id);
    // One order: intervals between the zeros of the faster Bessel factor
    // (J_ν(λR) for |r| ≤ R, else the point's J_μ(λr)), summed with the
    // continued-fraction extrapolation until it has stayed settled over three
    // successive intervals, or the first interval is within the absolute
    // tolerance of 0 (status 1 after 100 intervals, or at once, with that
    // value, after an interval integral or a sum that is not finite). Pass 1
    // clears the node store, later passes reuse it.
    Complex IntegrateBetweenZeros(double nu, int order, double r, double z, double f, double rel, double abs, int pass,
                                  int& status, KernelId id);
    // One interval [a, b] at the order; mode 1 fresh, mode 2 reusing the stored
    // lower orders of interval intervalIndex.
    Complex PattersonQuad(double a, double b, int order, int mode, double nu, double r, double z, double f,
                          KernelId id);
    // Adds term s_count (terms[0..count−1] are s_1..s_count) and returns the
    // extrapolated sum; falls back to the plain partial sum when a denominator
    // of the fraction is zero.
    Complex UpdateContinuedFraction(const Complex* terms, int count);
    // a_1/(1 + a_2/(1 + … + a_(L−1)/(1 + a_L))); ok := false on a zero denominator.
    Complex EvalContinuedFraction(int count, bool& ok) const;
    static double LoopFactor(double x, double nu);
    // Order μ of the point's Bessel factor J_μ(λr) in the integrand of `id`.
    static int PointBesselOrder(KernelId id);
    // Factor of the absolute tolerances at (r, z): 1 within the loop's radius
    // of its centre, (R/d)³ at a distance d beyond.
    double AbsoluteToleranceScale(double r, double z) const;

    // ---- State ----

    double current;  // loop current, A
    double radius;   // loop radius R, m
    bool dirty;      // kernel-stale flag of the forward model
    double frequencyTable[kFrequencies];
    Complex downFactor[kMaxLayers];  // a_j of the last LayerRecursion: down-going term at the top of layer j
    Complex upFactor[kMaxLayers];    // b_j: up-going term at the bottom of layer j

    // Continued fraction: auxiliary table X[1..], terms T[0..], coefficients a[1..].
    Complex cfAux[kMaxLayers];
    Complex cfTerm[kMaxLayers];
    Complex cfCoef[kMaxLayers];
    // Per interval: the centre value at [0] and the pair sum of node i at [i].
    Complex nodeValues[kMaxIntervals][128];
    int storedOrder[kMaxIntervals];  // highest order held per interval (0 none)
    int intervalIndex;               // intervals integrated in the current pass
    int storedCount;                 // leading intervals whose values are stored
    long long evaluationCount;       // integrand evaluations since construction

private:
    void ClearTables();
    // Vertical wavenumber u of layer L (1..n) and its down- and up-going terms
    // a_L·e^(−u(z − S_L)) and b_L·e^(−u(D_L − z)) at depth z.
    void LayerTerms(double f, int layer, double lambda, double z, Complex& u, Complex& down, Complex& up) const;
    // Value of the layer-1 potential a_1 + b_1·e^(−u_1·h_1) at the surface.
    Complex SurfaceBracket(double f, double lambda) const;
    Complex Transform(double f, double r, double z, KernelId id);

    bool cfBroken_;  // a zero denominator ended the fraction in this pass
};

}  // namespace zelt
