#pragma once
// The sounding set-up that the main window owns for the life of the program:
// the pulses with their currents, lengths and E0 values, the earth's field and
// its angle, the loop, the Occam constraint mode, the noise level, the depth
// cells shown for editing and the layered earth model. Units inside are SI
// (T, rad, s, A, m, V); the files and dialogs convert at their edges.
#include "engine/KorBase.h"
#include "engine/TZELT.h"

#include <array>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace zelt {

// kMaxPulses (100, what the forward model and the phase buffers hold) comes
// with TZELT, kMaxLayers (128, the earth model record's tables) with KorBase,
// kPi and the degree conversions (ToDegrees, FromDegrees) with the engine's
// constants.
constexpr int kMaxDepthCells = kMaxCells;  // size of DZ: the depth cells the forward model holds
// The pulse length of the pulses of the default sounding and of those that a
// station file, the new-model and the pulse commands make, s.
constexpr double kStandardPulseLength = 0.04;

struct SoundingSetup {
    // The default sounding: 60 pulses of 0.04 s with currents from 3 A to
    // 198 A in equal ratios, a 50 m loop, 5e-5 T at inclination 0, smooth
    // constraint, one resistivity layer (1e5 ohm·m, 100 m) and one water layer
    // (0.3 from 20 m, 10 m thick). Everything else is zero.
    SoundingSetup();

    // Sets PulseCount and makes the four pulse arrays that size, all zero: the
    // caller fills Current and PulseLength, and E0 stays zero until computed or read.
    // When the arrays cannot be made, nothing is changed (std::bad_alloc).
    void ReplacePulseArrays(int count);

    // Gives every pulse the length `tau` (s) and keeps its moment: the current
    // becomes current × old length / tau. The length comes already rounded to
    // single precision, each way in as it rounds it (PulseLengthFromDialog,
    // PulseLengthFromControlFile).
    void SetPulseLengthKeepingMoments(float tau);

    // Pulse moment q = current × pulse length × 1000, in A·ms.
    double PulseMoment(int i) const { return Current[i] * PulseLength[i] * 1000; }
    // |E0| of pulse i in nV.
    double AmplitudeNanoVolt(int i) const;

    std::vector<double> ReE0;         // V, PulseCount entries
    std::vector<double> ImE0;         // V
    std::vector<double> Current;      // A
    std::vector<double> PulseLength;  // s
    std::int32_t PulseCount = 0;
    double B0 = 0;                   // T
    double Inclination = 0;          // rad
    double LoopRadius = 0;           // m
    std::int32_t ConstrainMode = 0;  // 2 flattest ("Flat"), 3 smoothest ("Smooth")
    double NoiseLevel = 0;           // signal-to-noise ratio in dB; below 0.001 no noise is added
    std::int32_t ZCount = 0;
    std::array<double, kMaxDepthCells> DZ{};  // m
    KorBase Model;
};

// A forward model (a TZELT or a model derived from it) of the set-up's
// sounding: its pulses, the earth's field and its angle, the loop and the earth.
template <class Model = TZELT>
std::unique_ptr<Model> NewForwardModel(const SoundingSetup& setup) {
    return std::make_unique<Model>(setup.Inclination, setup.B0, setup.PulseCount, setup.Current.data(),
                                   setup.PulseLength.data(), setup.LoopRadius, setup.Model);
}

// Current i of n pulses spaced in equal ratios from `first`, the last being
// `first` times `ratio`: exp(log(first) + i·log(ratio)/(n − 1)), n ≥ 2.
double LogSpacedCurrent(double first, double ratio, int i, int n);

// The continuous phase of (ReE0[i], ImE0[i]) in radians for i = 0 … PulseCount − 1
// by the forward model's phase rule; the entries from the rule's stopping point
// on (a real part of zero) are left as they were.
void ComputePhases(const SoundingSetup& setup, double* phase);
// The same into a new array whose entries from the stopping point on are 0.
std::vector<double> ComputePhases(const SoundingSetup& setup);

// Adds Gaussian noise at NoiseLevel dB to PulseCount single-precision values:
// the noise variance is the data's variance divided by 10^(NoiseLevel/10).
// Leaves the values alone when NoiseLevel < 0.001 or when there are fewer than
// two of them (no variance).
void ApplyNoise(const SoundingSetup& setup, float* values);

}  // namespace zelt
