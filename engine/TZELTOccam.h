#pragma once
// The surface NMR forward model as an Occam inversion sees it.
//
// The model is the water content of each depth cell; the data are the observed
// amplitudes |E0| of the pulses. The inversion fits squared amplitudes: with
// E0_i = c·Σ_j K_ij·w_j·Δz_j (c = ωL·0.00329·B0), |E0_i|² is a quadratic form
// in the water contents, so its gradient row
//     S_ij = ∂|E0_i|²/∂w_j = 2·Σ_k Re(K_ij·conj K_ik)·c²·Δz_j·Δz_k·w_k
// satisfies Σ_j S_ij·w_j = 2·|E0_i|² and the Gauss–Newton step m that fits the
// observations solves Σ_j S_ij·m_j = obs_i² + |E0_i|² (the right-hand side).
//
// Two drivers use it: the engine's own Occam driver through the four virtual
// operations and a few plain ones, and OccamByLibrary, a damped Occam loop
// whose linear solves run in the numerical library.
//
// The object is large (fixed tables): create it on the heap.
#include "engine/TZELT.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace zelt {

// The survey the own Occam driver hands to its forward model.
struct SurveyRecord {
    float radius;        // loop radius, m
    float pulseLength;   // s, the same for every pulse
    double B0;           // strength of the earth's field, T
    double inclination;  // of the earth's field, rad
};

class TZELTOccam : public TZELT {
public:
    static constexpr int kMaxData = 256;   // rows of obs and sens
    static constexpr int kMaxModel = 128;  // columns of sens
    // The loop ends when the misfit of a re-solve falls below this.
    static constexpr double kLibraryTargetMisfit = 0.005;

    // TZELT's default construction: field, pulses and loop to be set.
    TZELTOccam();
    // TZELT's construction from a sounding (see TZELT).
    TZELTOccam(double inclination, double B0, int nQ, const double* pulseCurrent, const double* tau, double loopRadius,
               const KorBase& model);

    // ---- The model, in the slot order the drivers rely on ----

    // Water content of each of the nWater cells := model[i], clamped to [0, 1]
    // (anything not at least 0, NaN included, becomes 0); E0 recomputed.
    virtual void SetModel(const float* model);
    // count := nWater; values: the nWater water contents, then the first
    // nWater − 1 thicknesses (2·nWater − 1 floats in all).
    virtual void GetModel(int* count, float* values) const;
    // sens[i][j] := w_i·∂|E0_i|²/∂water_j for the kernel and water as they stand.
    virtual void CalcSensitivity(const float* weights);
    // rhs[i] := w_i·(obs_i² + |E0_i|²); writes "checkb.txt".
    virtual void CalcRightHandSide(float* rhs, const float* weights);
    // Writes TZELT's E0 file.
    virtual ~TZELTOccam();

    // ---- Set-up (false with ErrorText and nothing changed on a refusal) ----

    // counts[0] pulses of moment Q (A·ms) and observed amplitude (nV): each
    // pulse gets 1 A and a length of Q·0.001 s, obs := observed·1e-9 V. Refuses
    // more than 100 pulses and values that are not finite. A kernel built for
    // other pulses is marked stale.
    bool SetObservedData(const int* counts, const float* moments, const float* observed);
    // n water layers (values: n contents, then n thicknesses in m) that become
    // the depth cells, one cell per layer; E0 recomputed with the current
    // kernel. n = 0 changes nothing. Refuses n beyond 100 cells and thicknesses
    // that are negative or not finite. A kernel built for other cells is marked stale.
    bool SetWaterLayers(int n, const float* values);
    // Field, loop and one pulse length for every pulse (each pulse keeps its
    // moment: current := old length / new length); default depth cells when
    // there are none, new radial and azimuthal cells; kernel and E0 recomputed.
    // False when the kernel cannot be computed (ErrorText).
    bool SetSurvey(SurveyRecord record);
    // The resistivity layers; kernel and E0 recomputed.
    bool SetResistivityLayers(int n, const float* rho, const float* h);

    // ---- Results ----

    // count := nQ; amplitudes[i] := |E0_i| in V.
    void GetE0Amplitude(int* count, float* amplitudes) const;
    // The relative misfit √(Σ_i (w_i·(obs_i − a_i)/(obs_i + a_i))² / nQ) with
    // a_i = |E0_i|, in single precision: 0 for a perfect fit, at most 1 for
    // non-negative data and weights of at most 1. A pulse whose observation and
    // amplitude are both 0 fits; no pulses give 0.
    float Misfit(const float* weights) const;

    // ---- The library-driven Occam loop ----

    // n pulses of moment Q (A·ms; the pulse lengths stay those given at
    // construction) with observed amplitudes (nV), inverted for the water
    // content of every depth cell by at most nine damped Gauss–Newton steps,
    // each choosing the regularisation parameter among 20 trials solved by the
    // library routine of the method (OccamRoutine). The object keeps the last
    // model (clamped) and its E0. Writes "Kernel.TXT", "checkb.txt",
    // "Occam.txt", "WC.txt" and "CompEo.txt". A missing library or routine
    // shows its message and changes nothing. Refused (ErrorText, nothing
    // changed, nothing loaded) for fewer than 1 or more than 100 pulses,
    // values that are not finite, pulses without a positive length, a model
    // whose kernel cannot be computed, or water layers that are not the depth
    // cells; refused after the binding (ErrorText, nothing changed, no file
    // written) when the kernel of the new pulses is not finite. A kernel
    // computed for the same pulse moments is kept.
    void OccamByLibrary(int n, const double* moments, const double* observed, int method);

    double obs[kMaxData];              // observed amplitude of each pulse, V
    double sens[kMaxData][kMaxModel];  // sensitivity rows: pulse × depth cell

private:
    // The set-up of OccamByLibrary: the pulse moments and observations, the
    // kernel ("Kernel.TXT") and E0. False (ErrorText, the pulses and
    // observations as they were) when the kernel cannot be computed.
    bool PrepareLibraryRun(int n, const double* moments, const double* observed);
    // Refusal of OccamByLibrary's input (empty when it can run).
    platform::Utf8Text LibraryOccamInputError(int n, const double* moments, const double* observed) const;
    void ClearOccamTables();
    // Whether pulse i already has this moment (A·s) to rounding, so that a
    // kernel computed for it still holds.
    bool HasMoment(int i, double moment) const;
};

// The step control of the library-driven Occam loop. While the model m solved
// in this iteration fits worse than the accepted model p (misfit phiPrevious),
// m is pulled towards p in passes: m := p + s·(m − p) for s = 0.5, 0.25, …,
// each pass shrinking the model of the pass before, so that pass k lies at
// 0.5^(k(k+1)/2) of the solved step. The passes end when the misfit is no
// longer above phiPrevious, when it changes by less than a relative 1e-4 from
// it, or after the pass with s < 0.01: at most 7 passes, and the last model
// stands even when it still fits worse. setAndMeasure(m) sets a model and
// returns its misfit (a misfit that is not a number counts as worse). Returns
// the misfit of the model left set; phi when no pass was needed.
template <class SetAndMeasure>
float LibraryStepControl(std::vector<float>& m, const std::vector<double>& p, float phi, double phiPrevious,
                         SetAndMeasure&& setAndMeasure) {
    if (phi <= phiPrevious) return phi;
    for (float s = 0.5f;; s *= 0.5f) {
        for (std::size_t j = 0; j < m.size(); ++j) m[j] = static_cast<float>((m[j] - p[j]) * s + p[j]);
        phi = setAndMeasure(m);
        if (s < 0.01f || std::abs(phi - phiPrevious) / (phi + phiPrevious) < 1e-4) break;
        if (phi <= phiPrevious) break;
    }
    return phi;
}

}  // namespace zelt
