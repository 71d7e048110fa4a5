#pragma once
// Field-by-field equality of two sounding set-ups as a test assertion, exact
// or within the six significant digits of the files' number form.
#include "platform/core/Conversions.h"
#include "testing/SetupDifference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace zelt_test {

inline ::testing::AssertionResult SameSetup(const zelt::SoundingSetup& a, const zelt::SoundingSetup& b) {
    if (const char* field = SetupDifference(a, b))
        return ::testing::AssertionFailure() << "set-ups differ in " << field;
    return ::testing::AssertionSuccess();
}

// a within the six significant digits of b (half a unit of the sixth digit).
inline bool CloseWithinSixDigits(double a, double b) { return std::fabs(a - b) <= 5e-6 * std::fabs(b); }

// The counts equal and every value of the loop, the field, the pulses and the
// layers within six significant digits (E0 and the settings not compared).
inline ::testing::AssertionResult SameWithinSixDigits(const zelt::SoundingSetup& a, const zelt::SoundingSetup& b) {
    const zelt::KorBase& m = a.Model;
    const zelt::KorBase& n = b.Model;
    if (a.PulseCount != b.PulseCount || m.nRes != n.nRes || m.nWater != n.nWater)
        return ::testing::AssertionFailure() << "the counts differ";
    std::string differ;
    const auto compare = [&](double x, double y, const std::string& name) {
        if (!CloseWithinSixDigits(x, y))
            differ += " " + name + " (" + platform::FloatToStr(x) + ", " + platform::FloatToStr(y) + ")";
    };
    compare(a.LoopRadius, b.LoopRadius, "LoopRadius");
    compare(a.B0, b.B0, "B0");
    compare(a.Inclination, b.Inclination, "Inclination");
    for (int i = 0; i < a.PulseCount; ++i) {
        compare(a.Current[i], b.Current[i], "Current");
        compare(a.PulseLength[i], b.PulseLength[i], "PulseLength");
    }
    for (int i = 0; i < m.nRes; ++i) {
        compare(m.rho[i], n.rho[i], "rho");
        compare(m.h[i], n.h[i], "h");
    }
    for (int i = 0; i < m.nWater; ++i) {
        compare(m.water[i], n.water[i], "water");
        compare(m.ztop[i], n.ztop[i], "ztop");
        compare(m.thick[i], n.thick[i], "thick");
    }
    if (!differ.empty()) return ::testing::AssertionFailure() << "set-ups differ in" << differ;
    return ::testing::AssertionSuccess();
}

}  // namespace zelt_test
