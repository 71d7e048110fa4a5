/*
 * Builds the Occam start model and writes the water profile and fit comparison as fixed-width text
 * through DiagnosticFile. Both writers emit their header, then one line per item in the given or
 * sorted order.
 */
#include "shell/InversionFiles.h"

#include "engine/DiagnosticFile.h"

#include <algorithm>

namespace zelt {

std::vector<float> OccamStartModel(int layers, float water, float thickness) {
    std::vector<float> model(static_cast<std::size_t>(layers), water);
    // Resize keeps the first layers entries and appends the thicknesses. With layers 3, water 0.2
    // and thickness 5, the result is {0.2, 0.2, 0.2, 5, 5, 5}.
    model.resize(2 * static_cast<std::size_t>(layers), thickness);
    return model;
}

void WriteWaterProfile(const std::string& name, int count, const float* water, const float* thickness) {
    DiagnosticFile out(name);
    out.Printf("dz        z        Wc\n");
    float top = 0.0f;
    for (int k = 0; k < count; ++k) {
        out.Printf("%12.1f   %12.1f    %12.3f\n", static_cast<double>(thickness[k]), static_cast<double>(top),
                   static_cast<double>(water[k]));
        // Each line is printed before top advances, so it shows the layer's top. Thicknesses 2 and
        // 3 give tops 0 and 2.
        top = static_cast<float>(top + thickness[k]);
    }
}

void WriteFitComparison(const std::string& name, std::vector<FitPoint> points) {
    // The sort works on the by-value copy and leaves the caller's vector as it was. Being stable,
    // it keeps equal moments in their input order.
    std::stable_sort(points.begin(), points.end(),
                     [](const FitPoint& a, const FitPoint& b) { return a.moment < b.moment; });
    DiagnosticFile out(name);
    out.Printf("Q(A.ms)        Eo_OBS/nV        Eo_TH/nV\n");
    for (const FitPoint& p : points) out.Printf("%12.1f   %12.3e    %12.3e\n", p.moment, p.observed, p.computed);
}

}  // namespace zelt
