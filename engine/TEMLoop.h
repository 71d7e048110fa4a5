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

// The two components of the field at a point (or of their integrands and
// transforms): the vertical and the radial one.
struct FieldPair {
    std::complex<double> z, r;
};
inline FieldPair operator+(const FieldPair& a, const FieldPair& b) { return {a.z + b.z, a.r + b.r}; }
inline FieldPair operator-(const FieldPair& a, const FieldPair& b) { return {a.z - b.z, a.r - b.r}; }
inline FieldPair operator*(double w, const FieldPair& a) { return {w * a.z, w * a.r}; }
// The size of the field vector: sqrt(|z|² + |r|²).
inline double Size(const FieldPair& v) { return std::sqrt(std::norm(v.z) + std::norm(v.r)); }
inline bool IsFinite(const FieldPair& v) { return IsFinite(v.z) && IsFinite(v.r); }

class TEMLoop : public KorBase {
public:
    using Complex = std::complex<double>;

    static constexpr int kFrequencies = 200;
    // Pieces of the λ axis one transform may integrate (the intervals between
    // the cuts, and the parts the first of them may be split into). Next to
    // the wire of a large loop on a conductor, where the two Bessel factors
    // beat slowly and the integrand decays only beyond the conductor's
    // wavenumber, the sum settles after up to about 350 (a loop of 300 m on
    // 0.01 ohm·m); typical points need a few dozen.
    static constexpr int kMaxIntervals = 400;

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
    Complex HrLayeredValue(int layer, double lambda, double r, double z) const;
    Complex HzLayeredValue(int layer, double lambda, double r, double z) const;
    // The integrands: layer of z, recursion, value.
    Complex IntegrandHrLayered(double lambda, double r, double z, double f);
    Complex IntegrandHzLayered(double lambda, double r, double z, double f);
    Complex IntegrandHzHalfSpace(double lambda, double r, double z, double f) const;
    Complex Integrand(KernelId id, double lambda, double r, double z, double f);

    // The brackets b of the pair of integrands that `id` belongs to, from one
    // layer recursion: Hz's integrand is λ·J0(λr)·b.z and Hr's J1(λr)·b.r. On
    // the half-space of rho[0] Hz's is kernel 22's and Hr's
    // 2λu/(λ + u)·J1(λr)·e^(−uz); above the ground both are continued upwards.
    FieldPair IntegrandBrackets(KernelId id, double lambda, double z, double f);

    // ---- Field operations (A/m, scaled by current) ----

    // Each transform ends with a status: 0 when it converged, 1 when it did
    // not (the value is then not to be used) or when the value is not a
    // finite number (on the wire itself, or from a model or point that gives
    // none). The forms without a status give NaN in place of a value whose
    // transform did not converge, so that no caller can take it for a field.
    Complex CalcHz(double f, double r, double z, int& status);
    Complex CalcHr(double f, double r, double z, int& status);
    Complex CalcHzHalfSpace(double f, double r, double z, int& status);
    Complex CalcHz(double f, double r, double z);
    Complex CalcHr(double f, double r, double z);
    Complex CalcHzHalfSpace(double f, double r, double z);
    // Hz and Hr at one point from one transform of the pair; the status as above.
    int CalcField(double f, double r, double z, Complex& hz, Complex& hr);
    // Closed form at the centre on the surface of a half-space of rho[0]:
    // I/(k²a³)·[3 − (3 + 3ka + k²a²)·e^(−ka)]; its power series for tiny |ka|.
    Complex CalcHzCentreHalfSpace(double f) const;
    // The free-space transforms of the pair at (r, z) in closed form (complete
    // elliptic integrals): ∫ λ·J0(λr)·J1(λR)·e^(−λ|z|) dλ and
    // sign(z)·∫ λ·J1(λr)·J1(λR)·e^(−λ|z|) dλ. Not finite on the wire itself
    // (r = R, z = 0), where the field is infinite.
    FieldPair FreeSpaceTransform(double r, double z) const;

    // ---- Hankel transform ∫₀^∞ g_id(λ)·J_ν(λR) dλ ----

    // The transform of the pair that `id` belongs to (the layered or the
    // half-space one), returning the component of `id`; status as above.
    Complex HankelIntegrate(double nu, double r, double z, double f, int& status, KernelId id);
    // The pair's transform ∫₀^∞ g(λ)·J_ν(λR) dλ at (r, z, f), judged as a
    // vector: it has converged when the extrapolated sum has stayed within
    // kSettleTolerance of its size over three successive intervals and every
    // interval's two highest Patterson orders agree within kOrderTolerance of
    // it. Near the loop's plane the free-space part (subtracted from the
    // integrand and added in closed form) is what converges slowly; it is
    // taken out first there, and where that does not converge or cannot be
    // resolved (a field far below the free-space one), the plain transform
    // is taken. Status 0 or 1.
    FieldPair TransformPair(double nu, double r, double z, double f, int& status, KernelId id);
    // One attempt: the integrand less `subtracted`·(free-space integrand),
    // with `offset` (its closed form) added to judge the size of the field.
    FieldPair IntegrateBetweenZeros(double nu, double r, double z, double f, bool subtract, const FieldPair& offset,
                                    int& status, KernelId id);
    // One piece [a, b] at the order; `known` lower orders are stored in slot.
    FieldPair PattersonQuad(double a, double b, int order, int known, int slot, double nu, double r, double z, double f,
                            bool subtract, KernelId id);
    // Adds term s_count (terms[0..count−1] are s_1..s_count) and returns the
    // extrapolated sum; falls back to the plain partial sum when a denominator
    // of the fraction is zero. The fraction's tables are those of `table`
    // (0 for the vertical component, 1 for the radial one).
    Complex UpdateContinuedFraction(const Complex* terms, int count, int table = 0);
    // a_1/(1 + a_2/(1 + … + a_(L−1)/(1 + a_L))); ok := false on a zero denominator.
    Complex EvalContinuedFraction(int count, bool& ok, int table = 0) const;
    static double LoopFactor(double x, double nu);
    // Order μ of the point's Bessel factor J_μ(λr) in the integrand of `id`.
    static int PointBesselOrder(KernelId id);

    // ---- State ----

    double current;  // loop current, A
    double radius;   // loop radius R, m
    bool dirty;      // kernel-stale flag of the forward model
    double frequencyTable[kFrequencies];
    Complex downFactor[kMaxLayers];  // a_j of the last LayerRecursion: down-going term at the top of layer j
    Complex upFactor[kMaxLayers];    // b_j: up-going term at the bottom of layer j

    // Continued fraction, one set per component: auxiliary table X[1..],
    // terms T[0..], coefficients a[1..].
    Complex cfAux[2][kMaxIntervals + 1];
    Complex cfTerm[2][kMaxIntervals + 1];
    Complex cfCoef[2][kMaxIntervals + 1];
    // Per piece of the λ axis: the centre value at [0] and the pair sum of
    // node i at [i].
    FieldPair nodeValues[kMaxIntervals][128];
    int storedOrder[kMaxIntervals];  // highest order held per piece (0 none)
    int intervalIndex;               // intervals (terms) integrated in the current attempt
    int storedCount;                 // pieces whose values are stored
    long long evaluationCount;       // integrand evaluations since construction

private:
    void ClearTables();
    // Vertical wavenumber u of layer L (1..n) and its down- and up-going terms
    // a_L·e^(−u(z − S_L)) and b_L·e^(−u(D_L − z)) at depth z, from the last
    // LayerRecursion (its f and λ).
    void LayerTerms(int layer, double z, Complex& u, Complex& down, Complex& up) const;
    // Value of the layer-1 potential a_1 + b_1·e^(−u_1·h_1) at the surface,
    // from the last LayerRecursion.
    Complex SurfaceBracket() const;
    // The layered brackets at depth z in layer L from the last LayerRecursion,
    // and those of the half-space (see IntegrandBrackets).
    FieldPair LayeredBrackets(int layer, double lambda, double z) const;
    FieldPair HalfSpaceBrackets(double lambda, double z, double f) const;
    Complex Component(double f, double r, double z, int& status, KernelId id);

    bool cfBroken_[2];  // a zero denominator ended the fraction in this attempt
    // Scratch of a transform, kept here so that a transform does not clear
    // it: per piece its ends, interval, value and last change of order; per
    // interval the terms of each component and the extrapolated sums.
    struct TransformScratch {
        double pieceA[kMaxIntervals], pieceB[kMaxIntervals], change[kMaxIntervals];
        int pieceTerm[kMaxIntervals];
        FieldPair piece[kMaxIntervals];
        Complex termZ[kMaxIntervals], termR[kMaxIntervals];
        FieldPair sums[kMaxIntervals];
    };
    TransformScratch scratch_;
    // Scratch of LayerRecursion, kept here so that a call does not clear it.
    Complex u_[kMaxLayers], impedance_[kMaxLayers], surface_[kMaxLayers], reflection_[kMaxLayers], decay_[kMaxLayers],
        transmission_[kMaxLayers];
};

}  // namespace zelt
