/*
 * Checks each count and value of a sounding set-up against its limit and turns the first breach
 * into a sentence to show. Fits judges a value by what its six-digit written form reads back as,
 * and the field, angle and pulse checks first convert to the units the files write (nT, degrees,
 * ms, A·ms). SetupLimitError runs the checks in a fixed order (counts, loop, field, angle, pulses,
 * layers, amplitudes) and returns the first non-empty message. Because the counts come first, the
 * later loops only index tables whose counts are in range.
 */
#include "shell/SoundingLimits.h"

#include "platform/core/Conversions.h"

#include <cmath>
#include <limits>

namespace zelt {
namespace {

// The number a file gives back for `value`: written in the stream's six-digit
// form and read with the platform's conversion; infinity when that text is
// beyond double precision.
double WrittenBack(double value) {
    try {
        return platform::StrToFloat(platform::StreamNumber(value));
    } catch (const platform::EConvertError&) {
        return std::numeric_limits<double>::infinity();
    }
}

// Counts from 1 for the messages: index 2 gives "pulse 3".
std::string Numbered(const char* what, int index) { return std::string(what) + " " + std::to_string(index + 1); }

platform::Utf8Text CountError(const char* what, int low, int high, int count) {
    // The range is inclusive at both ends; with pulses from 0 to 100 and a count of 101 the text
    // is "The number of pulses must be from 0 to 100 (it is 101).".
    if (count >= low && count <= high) return {};
    return platform::Utf8Text("The number of " + std::string(what) + " must be from " + std::to_string(low) + " to " +
                              std::to_string(high) + " (it is " + std::to_string(count) + ").");
}

}  // namespace

bool Fits(double value, const ValueLimit& limit) {
    // The value must be finite itself, and the magnitude compared is the one read back. So a value
    // just under the limit whose six-digit rounding lands above it is refused, and a written text
    // beyond double range comes back as infinity and fails.
    return std::isfinite(value) && std::fabs(WrittenBack(value)) <= limit.max;
}

// Tesla to nanotesla: the default 5e-5 T is judged as 50000 nT.
bool FieldFits(double B0) { return Fits(B0 * 1e9, kFieldLimit); }

bool AngleFits(double inclination) { return Fits(ToDegrees(inclination), kAngleLimit); }

// The inner cast makes the product use the float's value of the ms, not the double typed.
float PulseLengthFromControlFile(double ms) { return static_cast<float>(static_cast<float>(ms) * 0.001); }

float PulseLengthFromDialog(double ms) { return static_cast<float>(ms * 0.001); }

platform::Utf8Text PulseError(const std::string& pulse, double current, double length) {
    // Written as a negation so that a NaN length is refused here too.
    if (!(length > 0)) return platform::Utf8Text("The length of " + pulse + " must be larger than 0 ms.");
    if (!Fits(length * 1000, kPulseLengthLimit)) return LimitText("The length of " + pulse, kPulseLengthLimit);
    // A tiny positive length can survive the ms round trip and still become 0 as a float in
    // seconds; that length is refused.
    if (!(PulseLengthFromControlFile(WrittenBack(length * 1000)) > 0))
        return platform::Utf8Text("The length of " + pulse + " is shorter than single precision holds.");
    // The exact product and the product of the two written-back values can round to opposite sides
    // of the limit, so both must fit.
    if (!Fits(current * length * 1000, kPulseMomentLimit) ||
        !Fits(WrittenBack(current) * WrittenBack(length) * 1000, kPulseMomentLimit))
        return LimitText("The moment of " + pulse, kPulseMomentLimit);
    return {};
}

bool PulseFits(double current, double length) { return PulseError("the pulse", current, length).empty(); }

platform::Utf8Text LimitText(const std::string& what, const ValueLimit& limit) {
    std::string text = what + " must not exceed " + platform::FloatToStr(limit.max);
    // An empty unit, as for layer values and the regularization factor, adds no word.
    if (*limit.unit) text += std::string(" ") + limit.unit;
    return platform::Utf8Text(text + " in magnitude.");
}

platform::Utf8Text RegularizationFactorError(double factor) {
    // The negation also refuses a NaN factor.
    if (!(factor >= 0)) return platform::Utf8Text("The regularization factor must be 0 or more!");
    if (!Fits(factor, kRegularizationFactorLimit))
        return LimitText("The regularization factor", kRegularizationFactorLimit);
    return {};
}

platform::Utf8Text PulseCountError(int count) { return CountError("pulses", 0, kMaxPulses, count); }

platform::Utf8Text ResistivityLayerCountError(int count) {
    return CountError("resistivity layers", 1, MaxResistivityLayers, count);
}

platform::Utf8Text WaterLayerCountError(int count) { return CountError("water layers", 0, MaxWaterLayers, count); }

platform::Utf8Text SetupLimitError(const SoundingSetup& setup) {
    const KorBase& m = setup.Model;
    // The counts are checked before any loop below reads Current, PulseLength or the layer tables
    // up to them.
    for (const platform::Utf8Text& error :
         {PulseCountError(setup.PulseCount), ResistivityLayerCountError(m.nRes), WaterLayerCountError(m.nWater)}) {
        if (!error.empty()) return error;
    }

    if (!Fits(setup.LoopRadius, kLoopRadiusLimit)) return LimitText("The loop radius", kLoopRadiusLimit);
    if (!FieldFits(setup.B0)) return LimitText("The earth's field", kFieldLimit);
    if (!AngleFits(setup.Inclination)) return LimitText("The angle of the field", kAngleLimit);
    // Pulses are checked in index order; the lowest failing pulse is the one named.
    for (int i = 0; i < setup.PulseCount; ++i) {
        platform::Utf8Text error = PulseError(Numbered("pulse", i), setup.Current[i], setup.PulseLength[i]);
        if (!error.empty()) return error;
    }
    for (int i = 0; i < m.nRes; ++i) {
        if (!Fits(m.rho[i], kLayerValueLimit))
            return LimitText("The resistivity of " + Numbered("resistivity layer", i), kLayerValueLimit);
        if (!Fits(m.h[i], kLayerValueLimit))
            return LimitText("The thickness of " + Numbered("resistivity layer", i), kLayerValueLimit);
    }
    for (int i = 0; i < m.nWater; ++i) {
        const std::string layer = Numbered("water layer", i);
        if (!Fits(m.water[i], kLayerValueLimit)) return LimitText("The water content of " + layer, kLayerValueLimit);
        if (!Fits(m.ztop[i], kLayerValueLimit)) return LimitText("The top of " + layer, kLayerValueLimit);
        if (!Fits(m.thick[i], kLayerValueLimit)) return LimitText("The thickness of " + layer, kLayerValueLimit);
    }
    // Amplitudes come last, after every pulse and layer has passed.
    for (int i = 0; i < setup.PulseCount; ++i) {
        if (!Fits(setup.AmplitudeNanoVolt(i), kAmplitudeLimit))
            return LimitText("The amplitude of " + Numbered("pulse", i), kAmplitudeLimit);
    }
    return {};
}

}  // namespace zelt
