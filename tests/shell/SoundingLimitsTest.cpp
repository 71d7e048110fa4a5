// The set-up's limits: each keeps the engine step it comes from finite for
// every value a file can give back, sits close under that step's bound, and
// judges a value as the files write it.
#include "shell/SoundingLimits.h"

#include "engine/Constants.h"
#include "engine/TZELT.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

namespace {

using zelt::Fits;
using zelt::PulseError;

// The largest factor by which a file gives a value back above the value
// accepted: the six-digit rounding of two values multiplied.
constexpr double kGivenBack = 1 + 1e-5;

bool FitsSingle(double v) { return std::isfinite(static_cast<float>(v)); }

TEST(SoundingLimits, EachLimitKeepsItsStepFiniteAndLiesCloseUnderItsBound) {
    // Single precision: the station files, the control file's pulse length in
    // ms, the Occam inversions' radius, pulse lengths, moments and layers.
    for (const zelt::ValueLimit* limit :
         {&zelt::kLoopRadiusLimit, &zelt::kPulseLengthLimit, &zelt::kPulseMomentLimit, &zelt::kLayerValueLimit,
          &zelt::kAmplitudeLimit}) {
        EXPECT_TRUE(FitsSingle(limit->max * kGivenBack)) << limit->unit;
        EXPECT_GE(limit->max, 0.99 * FLT_MAX) << limit->unit;
    }
    // The square of the E0 scale c = ωL·0.00329·B0, in single precision as
    // the E0 table and the Occam sensitivities form it.
    const auto scaleSquared = [](double nanoTesla) {
        const double B0 = nanoTesla * 1e-9;
        return zelt::E0ScaleSquaredInSinglePrecision(zelt::kGyromagnetic * B0, B0);
    };
    EXPECT_TRUE(std::isfinite(scaleSquared(zelt::kFieldLimit.max * kGivenBack)));
    EXPECT_TRUE(std::isinf(scaleSquared(zelt::kFieldLimit.max * 1.01)));
    // The angle as the files write it, radians × (1/π) × 180, stays finite
    // up to the largest double.
    const auto written = [](double degrees) { return zelt::ToDegrees(zelt::FromDegrees(degrees)); };
    EXPECT_TRUE(std::isfinite(written(zelt::kAngleLimit.max * kGivenBack)));
    EXPECT_TRUE(std::isfinite(written(DBL_MAX)));
}

TEST(SoundingLimits, ValuesAreJudgedAsTheFilesWriteThem) {
    struct Case {
        double value;
        bool fits;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {3.4e38, true},        {-3.4e38, true},  {3.4000049e38, true},  // written 3.4e+38
        {3.40001e38, false},   {3.4000051e38, false},                   // written 3.40001e+38
        {FLT_MAX, false},      {DBL_MAX, false}, {nan, false},
        {inf, false},          {0, true},        {-4.9e-324, true},
    };
    for (const Case& c : cases) EXPECT_EQ(Fits(c.value, zelt::kLayerValueLimit), c.fits) << c.value;
    // A limit near the top of double precision: the written text must read back.
    EXPECT_TRUE(Fits(5.72e307, zelt::kAngleLimit));
    EXPECT_FALSE(Fits(1.7976931348623157e308, zelt::ValueLimit{1.79e308, ""}));
}

// The dialog holds the length in s in single precision: the float nearest the
// typed length. The control file holds the length in ms so first, which lands
// one float away for some lengths.
TEST(SoundingLimits, DialogAndControlFileRoundThePulseLengthEachTheirWay) {
    struct Case {
        double ms;
        float dialog, controlFile;  // s
    };
    const Case cases[] = {
        {40, 0.04f, 0.04f},
        {20, 0.02f, 0.02f},
        {33.3, 0.0333f, std::nextafter(0.0333f, 0.0f)},
        {0.1, 1e-4f, std::nextafter(1e-4f, 1.0f)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zelt::PulseLengthFromDialog(c.ms), c.dialog) << c.ms;
        EXPECT_EQ(zelt::PulseLengthFromControlFile(c.ms), c.controlFile) << c.ms;
    }
}

TEST(SoundingLimits, PulseErrorsNameThePulseAndTheBreach) {
    struct Case {
        double current, length;  // A, s
        const char* error;
    };
    const Case cases[] = {
        {3, 0.04, ""},
        {3, 0, "The length of pulse 4 must be larger than 0 ms."},
        {3, -0.04, "The length of pulse 4 must be larger than 0 ms."},
        // 1e-45 ms is below the smallest single-precision number in s.
        {3, 1e-48, "The length of pulse 4 is shorter than single precision holds."},
        {1e40, 1e-42, ""},
        {1e-3, 3.4e35, ""},
        {1e-3, 3.40001e35, "The length of pulse 4 must not exceed 3.4E38 ms in magnitude."},
        {8.5e36, 0.04, ""},
        {-8.5e36, 0.04, ""},
        {8.50003e36, 0.04, "The moment of pulse 4 must not exceed 3.4E38 A*ms in magnitude."},
        // 3.4000034e38 A·ms, but the model file writes 3.40001e+35 A and 1 s.
        {3.4000051e35, 0.99999951, "The moment of pulse 4 must not exceed 3.4E38 A*ms in magnitude."},
        {3.4000049e35, 0.99999951, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PulseError("pulse 4", c.current, c.length).Bytes(), c.error)
            << c.current << " A, " << c.length << " s";
    }
    EXPECT_TRUE(zelt::SetupLimitError(zelt::SoundingSetup()).empty());
}

}  // namespace
