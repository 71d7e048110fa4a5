/*
 * Builds the default sounding set-up and keeps its four pulse vectors sized together, with helpers
 * for moments, amplitudes, phases and noise over the set-up's pulses. ReplacePulseArrays is where
 * PulseCount and the vector lengths change together; the constructor calls it, then fills the
 * currents and lengths.
 */
#include "shell/SoundingSetup.h"

#include "engine/PhaseRule.h"
#include "engine/RandomNormal.h"

#include <algorithm>
#include <cmath>

namespace zelt {

SoundingSetup::SoundingSetup() {
    // All five tables are zeroed over kMaxLayers before the single default layers are set.
    for (double* table : {Model.rho, Model.h, Model.water, Model.ztop, Model.thick})
        std::fill(table, table + kMaxLayers, 0.0);
    Model.nRes = 1;
    Model.rho[0] = 1e5;
    Model.h[0] = 100;
    Model.nWater = 1;
    Model.water[0] = 0.3;
    Model.ztop[0] = 20;
    Model.thick[0] = 10;

    LoopRadius = 50;
    B0 = 5e-5;
    Inclination = 0;
    ConstrainMode = 3;

    ReplacePulseArrays(60);
    for (int i = 0; i < PulseCount; ++i) {
        // With first 3 and ratio 66 over 60 pulses, pulse 0 gets 3 A and pulse 59 gets 198 A.
        Current[i] = LogSpacedCurrent(3.0, 66.0, i, PulseCount);
        PulseLength[i] = kStandardPulseLength;
    }
}

double LogSpacedCurrent(double first, double ratio, int i, int n) {
    return std::exp(std::log(first) + i * std::log(ratio) / (n - 1));
}

void SoundingSetup::ReplacePulseArrays(int count) {
    // A negative count makes empty vectors.
    const std::size_t n = static_cast<std::size_t>(std::max(count, 0));
    // All four are made before any is replaced, so a failed allocation leaves
    // the set-up whole.
    std::vector<double> current(n), length(n), re(n), im(n);
    PulseCount = count;
    Current.swap(current);
    PulseLength.swap(length);
    ReE0.swap(re);
    ImE0.swap(im);
}

void SoundingSetup::SetPulseLengthKeepingMoments(float tau) {
    for (int i = 0; i < PulseCount; ++i) {
        // Example: 10 A for 0.04 s with tau 0.02 becomes 20 A, the moment staying 400 A·ms.
        Current[i] = Current[i] * PulseLength[i] / tau;
        PulseLength[i] = tau;
    }
}

double SoundingSetup::AmplitudeNanoVolt(int i) const { return std::sqrt(ReE0[i] * ReE0[i] + ImE0[i] * ImE0[i]) * 1e9; }

void ComputePhases(const SoundingSetup& setup, double* phase) {
    ContinuousPhase(setup.ReE0.data(), setup.ImE0.data(), setup.PulseCount, phase);
}

std::vector<double> ComputePhases(const SoundingSetup& setup) {
    // Sized from PulseCount clamped at zero; entries the phase rule leaves untouched stay 0.
    std::vector<double> phase(static_cast<std::size_t>(std::max(setup.PulseCount, 0)), 0.0);
    ComputePhases(setup, phase.data());
    return phase;
}

void ApplyNoise(const SoundingSetup& setup, float* values) {
    AddGaussianNoise(values, setup.PulseCount, setup.NoiseLevel);
}

}  // namespace zelt
