#pragma once
// What the Occam commands of the main window hand to the user besides the
// charts: the start model of the inversion and two text files in the working
// directory, the water profile and the comparison of observed and computed
// amplitudes. A file that cannot be opened is skipped without a word.
#include <string>
#include <vector>

namespace zelt {

inline constexpr char kWaterProfileFile[] = "water.txt";
inline constexpr char kFitComparisonFile[] = "compEo.txt";

// The model vector of the Occam commands: `layers` water contents, then
// `layers` thicknesses in m.
std::vector<float> OccamStartModel(int layers, float water, float thickness);

// The water profile: the header "dz        z        Wc", then one line per
// layer with its thickness (m), its top depth (m) and its water content. The
// tops are summed from 0 in single precision.
void WriteWaterProfile(const std::string& name, int count, const float* water, const float* thickness);

// One pulse of the comparison: its moment (A·ms), the observed and the
// computed amplitude (nV).
struct FitPoint {
    double moment;
    double observed;
    double computed;
};

// The comparison: the header "Q(A.ms)        Eo_OBS/nV        Eo_TH/nV", then
// one line per pulse in ascending order of pulse moment (the order in which
// the chart holds them; pulses of equal moment keep their order). Every line
// carries the pulse's own moment beside its own two amplitudes.
void WriteFitComparison(const std::string& name, std::vector<FitPoint> points);

}  // namespace zelt
