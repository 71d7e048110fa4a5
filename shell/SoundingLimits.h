#pragma once
// What the sounding set-up takes: the counts the program can compute, and the
// largest magnitude of each value. Every way into the set-up (the model,
// control and station files, the dialogs) keeps to the one rule: a value is
// refused when a file the program writes could not hold it so that the program
// reads it back, or when a step the engine takes in single precision would
// overflow with it.
//
// The files write numbers with six significant digits; a value is therefore
// judged as the files write it, so that what is accepted, saved and read
// again is accepted again. Each limit lies below the bound it comes from by
// more than that rounding (a relative 5e-6 a value, 1e-5 for the product of
// two) and more than the rounding to single precision (6e-8), so that the
// engine's steps stay finite for every value a file gives back.
//
// A breach is named in an English sentence (UTF-8): the window shows it as it
// is, the readers' GBK messages convert it.
#include "engine/KorBase.h"
#include "engine/TZELT.h"
#include "platform/core/EncodedText.h"
#include "shell/SoundingSetup.h"

#include <string>

// The layered-earth response indexes its 128-entry tables with the layer
// count itself, so 127 resistivity layers can be computed.
constexpr int MaxResistivityLayers = zelt::kMaxResistivityLayers;

// The forward model turns each water layer into a gap cell and ten cells of a
// tenth of its thickness, and closes the column with one more cell; its depth
// table holds kMaxCells cells.
constexpr int MaxWaterLayers = (zelt::kMaxCells - 1) / 11;

namespace zelt {

// The largest magnitude of a value, in the unit the files and dialogs use.
struct ValueLimit {
    double max;
    const char* unit;  // as the messages write it; empty for values of several units
};

// Single precision holds magnitudes up to 3.40282e38. It holds the loop radius
// and the pulse length of the own Occam inversion, the pulse moments of both
// Occam inversions, the resistivity layers of the own Occam inversion, the
// pulse length in ms that the control file reader takes, and every value of a
// station file (pulse moments, amplitudes, layer values), which the exported
// station files must give back.
inline constexpr double kSingleLimit = 3.4e38;

inline constexpr ValueLimit kLoopRadiusLimit{kSingleLimit, "m"};
// E0 and its single-precision table scale with c = ωL·0.00329·B0 =
// 2.67522e8·0.00329·B0², whose square the E0 table and the Occam
// sensitivities form in single precision: c² overflows from B0 = 4.578067e6 T
// on. The limit leaves 0.7 % of c² to spare.
inline constexpr ValueLimit kFieldLimit{4.57e15, "nT"};
// No single-precision step takes the angle. The files write it in degrees,
// radians × (1/π) × 180 (ToDegrees), which gives back the degrees read within
// 2 ulps, so no angle a double holds overflows on the way; the limit lies a
// factor of three under the largest double.
inline constexpr ValueLimit kAngleLimit{5.72e307, "degrees"};
// A pulse length must be positive and at least what single precision holds
// of it in ms (the control file reader) and in s, about 7e-43 ms, and at most
// kSingleLimit ms. The current needs no limit of its own: the moment and the
// length bound it to about 5e80 A, far inside what the model file writes.
inline constexpr ValueLimit kPulseLengthLimit{kSingleLimit, "ms"};
inline constexpr ValueLimit kPulseMomentLimit{kSingleLimit, "A*ms"};
// Resistivities and layer thicknesses (the own Occam inversion and the
// resistivity station file hold them in single precision), water contents,
// tops and thicknesses (the station files hold them so).
inline constexpr ValueLimit kLayerValueLimit{kSingleLimit, ""};
// |E0| in nV, as station files hold it.
inline constexpr ValueLimit kAmplitudeLimit{kSingleLimit, "nV"};
// The start (R, Z) of the line of the loop-field check, a length as every
// length of the set-up.
inline constexpr ValueLimit kLinePointLimit{kSingleLimit, "m"};
// The regularisation factor of the free-space inversion and of its search:
// the search tries a fifth of it, and a fifth of that, each held in single
// precision and written to its table; the result file is named after it.
inline constexpr ValueLimit kRegularizationFactorLimit{kSingleLimit, ""};

// True when `value` (in the limit's unit), written with six significant digits
// as the files write it and read back, is a number within ±limit.max.
bool Fits(double value, const ValueLimit& limit);
// The earth's field B0 (T) and its angle (rad) as the files write them (nT,
// degrees).
bool FieldFits(double B0);
bool AngleFits(double inclination);
// The pulse length in s that a control file's pulse length in ms gives: held
// in single precision in ms, then in s.
float PulseLengthFromControlFile(double ms);
// The pulse length in s that the configuration dialog's length in ms gives:
// the length in s held in single precision. The control file's rounding in ms
// first lands one float lower or higher for about a quarter of the lengths
// typed with three decimals (33.3 ms among them).
float PulseLengthFromDialog(double ms);
// Empty when a pulse of `current` A lasting `length` s fits the set-up, else
// the sentence to show (`pulse` names it, e.g. "pulse 3"): its length must be
// positive and, as the control file writes it in ms and reads it back, within
// its limit and no less than single precision holds; its moment in A·ms, as
// current × length and as the model file's written current and length give
// it, within its limit.
platform::Utf8Text PulseError(const std::string& pulse, double current, double length);
bool PulseFits(double current, double length);

// "<what> must not exceed <max> <unit> in magnitude."
platform::Utf8Text LimitText(const std::string& what, const ValueLimit& limit);

// Empty when a regularisation factor can be used, else the sentence to show:
// it must be 0 (the undamped solve) or more, and within its limit.
platform::Utf8Text RegularizationFactorError(double factor);

// Empty when the count lies in the program's range, else the sentence to show:
// 0 to kMaxPulses pulses, 1 to MaxResistivityLayers resistivity layers, 0 to
// MaxWaterLayers water layers.
platform::Utf8Text PulseCountError(int count);
platform::Utf8Text ResistivityLayerCountError(int count);
platform::Utf8Text WaterLayerCountError(int count);

// Empty when the set-up keeps to every limit: its counts, and every value of
// the loop, the field, the pulses, the layers and the amplitudes |E0|. Else the
// first breach, as a sentence to show.
platform::Utf8Text SetupLimitError(const SoundingSetup& setup);

}  // namespace zelt
