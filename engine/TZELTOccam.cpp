/*
 * Keeps the observed amplitudes and sensitivity rows beside TZELT's kernel and E0, and turns a
 * water model into squared-amplitude sensitivities, right-hand sides and a relative misfit for an
 * Occam inversion. The set-up calls check their input before they change any state, mark the
 * kernel stale only when the pulses or cells really change, and recompute E0 at the end; the
 * survey and resistivity calls rebuild the kernel first. SetModel, CalcSensitivity and
 * CalcRightHandSide read the kernel, water contents and E0 as they stand, so their results follow
 * whatever kernel the last set-up left.
 */
#include "engine/TZELTOccam.h"

#include "engine/DiagnosticFile.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace zelt {
namespace {

// |E0| of a pulse, as the misfit and the amplitudes read it.
double Amplitude(const std::complex<double>& e) { return std::sqrt(e.real() * e.real() + e.imag() * e.imag()); }

bool AllFinite(const float* values, int n) {
    return std::all_of(values, values + n, [](float v) { return std::isfinite(v); });
}

}  // namespace

TZELTOccam::TZELTOccam() : TZELT() { ClearOccamTables(); }

TZELTOccam::TZELTOccam(double inclination_, double B0_, int nQ_, const double* pulseCurrent_, const double* tau_,
                       double loopRadius, const KorBase& model)
    : TZELT(inclination_, B0_, nQ_, pulseCurrent_, tau_, loopRadius, model) {
    ClearOccamTables();
}

TZELTOccam::~TZELTOccam() = default;

void TZELTOccam::ClearOccamTables() {
    std::fill(obs, obs + kMaxData, 0.0);
    for (auto& row : sens) std::fill(row, row + kMaxModel, 0.0);
}

bool TZELTOccam::HasMoment(int i, double moment) const {
    // The tolerance is relative to the moment, so a moment of 0 matches only an exact product of
    // 0; 1 A × 0.002 s matches 0.002.
    return std::abs(pulseCurrent[i] * tau[i] - moment) <= 1e-12 * std::abs(moment);
}

// ---- The model ----

void TZELTOccam::SetModel(const float* model) {
    for (int i = 0; i < nWater; ++i) {
        const double w = model[i];
        water[i] = w > 1.0 ? 1.0 : (w >= 0.0 ? w : 0.0);
    }
    UpdateE0();
}

void TZELTOccam::GetModel(int* count, float* values) const {
    *count = nWater;
    for (int i = 0; i < nWater; ++i) values[i] = static_cast<float>(water[i]);
    // With nWater = 3 this fills values[3] and values[4]; the last cell's thickness is not
    // returned.
    for (int i = 0; i + 1 < nWater; ++i) values[nWater + i] = static_cast<float>(thick[i]);
}

void TZELTOccam::CalcSensitivity(const float* weights) {
    // The scale comes from the single-precision square, so Σ_j S_ij·w_j equals 2·|E0_i|² only to
    // single precision.
    const float c2 = E0ScaleSquaredInSinglePrecision(omegaL, B0);
    for (int i = 0; i < nQ; ++i) {
        for (int j = 0; j < nZ; ++j) {
            double s = 0.0;
            for (int k = 0; k < nZ; ++k) {
                // Expands Re(K_ij·conj K_ik) into its real and imaginary products.
                const double cross = K[i][j].real() * K[i][k].real() + K[i][j].imag() * K[i][k].imag();
                s += cross * (c2 * dz[k] * dz[j]) * water[k];
            }
            sens[i][j] = weights[i] * (2.0 * s);
        }
    }
}

void TZELTOccam::CalcRightHandSide(float* rhs, const float* weights) {
    DiagnosticFile check("checkb.txt");
    for (int i = 0; i < nQ; ++i) {
        // P is |E0_i|² of the current model and e the squared observation; each pulse's row is
        // also logged to "checkb.txt".
        const double P = E0[i].real() * E0[i].real() + E0[i].imag() * E0[i].imag();
        const double e = obs[i] * obs[i];
        const double f = e + P;
        check.Printf("%5d           %12.6e   %12.6e     %12.6e\n", i, P, e, f);
        rhs[i] = static_cast<float>(f * weights[i]);
    }
}

// ---- Set-up ----

bool TZELTOccam::SetObservedData(const int* counts, const float* moments, const float* observed) {
    const int n = counts[0];
    // The count is checked first so that the finiteness checks read only n values.
    if (n < 0 || n > kMaxPulses) {
        errorText = platform::Utf8Text("The Occam inversion takes at most " + std::to_string(kMaxPulses) +
                                       " pulses (it was given " + std::to_string(n) + ").");
        return false;
    }
    if (!AllFinite(moments, n) || !AllFinite(observed, n)) {
        errorText = platform::Utf8Text("The pulse moments and observed amplitudes must be finite numbers.");
        return false;
    }
    errorText.clear();
    bool samePulses = n == nQ;
    for (int i = 0; i < n; ++i) {
        // A moment in A·ms becomes a length in s at 1 A: Q = 2 A·ms gives 0.002 s.
        const double length = moments[i] * 0.001;
        // HasMoment reads the old current and length of pulse i, so this check must run before
        // they are overwritten.
        samePulses = samePulses && HasMoment(i, length);
        pulseCurrent[i] = 1.0;
        tau[i] = length;
        obs[i] = observed[i] * 1e-9;
    }
    nQ = n;
    // Unchanged moments leave dirty as it was, so a current kernel is kept.
    if (!samePulses) dirty = true;
    return true;
}

bool TZELTOccam::SetWaterLayers(int n, const float* values) {
    if (n == 0) return true;
    if (n < 0 || n > kMaxCells) {
        errorText = platform::Utf8Text("The Occam model takes between 1 and " + std::to_string(kMaxCells) +
                                       " layers (it was given " + std::to_string(n) + ").");
        return false;
    }
    // The thicknesses follow the n contents: values[n] to values[2n − 1].
    std::vector<double> thickness(values + n, values + 2 * n);
    for (double t : thickness) {
        // The negated comparison also rejects NaN.
        if (!(t >= 0.0) || !std::isfinite(t)) {
            errorText = platform::Utf8Text("Every layer of the Occam model needs a finite thickness of at least 0 m.");
            return false;
        }
    }
    // A kernel computed for other cells no longer matches the new ones.
    const bool sameCells = nZ == n && std::equal(thickness.begin(), thickness.end(), dz.begin());
    if (!SetCellThickness(n, thickness.data())) {
        errorText = platform::Utf8Text("The depth cells of the Occam model could not be set.");
        return false;
    }
    errorText.clear();
    if (!sameCells) dirty = true;
    nWater = n;
    for (int i = 0; i < n; ++i) {
        // The contents are stored as given, without the clamp that SetModel applies.
        water[i] = values[i];
        thick[i] = thickness[i];
    }
    UpdateE0();
    return true;
}

bool TZELTOccam::SetSurvey(SurveyRecord record) {
    const double length = record.pulseLength;
    if (!(length > 0.0) || !std::isfinite(length) || !std::isfinite(record.B0) || !std::isfinite(record.inclination)) {
        errorText = platform::Utf8Text("The survey needs a positive pulse length and a finite field and inclination.");
        return false;
    }
    // Taken back when the new loop cannot be computed.
    const double oldRadius = radius;
    // The radial state is saved so that a radius ModelError refuses leaves the loop as it was.
    const std::vector<double> oldDr = dr;
    const int oldR = nR;
    const bool oldDirty = dirty;
    radius = record.radius;
    InitRadialCells();
    errorText = ModelError();
    if (!errorText.empty()) {
        radius = oldRadius;
        dr = oldDr;
        nR = oldR;
        dirty = oldDirty;
        return false;
    }

    B0 = record.B0;
    inclination = record.inclination;
    omegaL = kGyromagnetic * B0;
    for (int i = 0; i < nQ; ++i) {
        // The new current is the old length over the new one: 0.002 s at 1 A with a new length of
        // 0.04 s gives 0.05 A. The moment stays the same only when the old current was 1 A, as
        // SetObservedData sets it.
        pulseCurrent[i] = tau[i] / length;
        tau[i] = length;
    }
    if (nZ == 0) InitDepthCells();
    InitAzimuthCells();
    dirty = true;
    if (!CalcKernel()) return false;
    UpdateE0();
    return true;
}

bool TZELTOccam::SetResistivityLayers(int n, const float* rho_, const float* h_) {
    if (n < 1 || n > kMaxResistivityLayers) {
        errorText = platform::Utf8Text("The earth model takes between 1 and " + std::to_string(kMaxResistivityLayers) +
                                       " resistivity layers (it was given " + std::to_string(n) + ").");
        return false;
    }
    // The layers are checked on a copy of the record; rho and h reach the object only when
    // ResistivityError is empty.
    KorBase layers = *this;
    layers.nRes = n;
    for (int i = 0; i < n; ++i) {
        layers.rho[i] = rho_[i];
        layers.h[i] = h_[i];
    }
    errorText = layers.ResistivityError();
    if (!errorText.empty()) return false;
    nRes = n;
    std::copy(layers.rho, layers.rho + n, rho);
    std::copy(layers.h, layers.h + n, h);
    dirty = true;
    if (!CalcKernel()) return false;
    UpdateE0();
    return true;
}

// ---- Results ----

void TZELTOccam::GetE0Amplitude(int* count, float* amplitudes) const {
    *count = nQ;
    for (int i = 0; i < nQ; ++i) amplitudes[i] = static_cast<float>(Amplitude(E0[i]));
}

float TZELTOccam::Misfit(const float* weights) const {
    if (nQ <= 0) return 0.0f;
    float sum = 0.0f;
    for (int i = 0; i < nQ; ++i) {
        const float a = static_cast<float>(Amplitude(E0[i]));
        // The difference and the sum are formed in double from the single-precision amplitude.
        const double difference = obs[i] - a, total = obs[i] + a;
        // Both zero: the pulse fits (the quotient would be 0/0).
        const float d = difference == 0.0 ? 0.0f : static_cast<float>(difference / total);
        // Example: obs 1e-7 V and a 0.8e-7 V give d ≈ 0.111; at weight 1 this adds about 0.0123 to
        // the sum.
        sum = sum + d * d * weights[i] * weights[i];
    }
    return std::sqrt(sum / static_cast<float>(nQ));
}

}  // namespace zelt
