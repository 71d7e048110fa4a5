// The files of the own Occam command: the water profile and the comparison of
// observed and computed amplitudes, line by line, and the start model.
#include "shell/InversionFiles.h"

#include "support/TempDirTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zelt_test::TempDirTest;

TEST(OccamStartModelTest, ContentsThenThicknesses) {
    const std::vector<float> m = zelt::OccamStartModel(3, 0.1f, 2.0f);
    EXPECT_EQ(m, (std::vector<float>{0.1f, 0.1f, 0.1f, 2.0f, 2.0f, 2.0f}));
}

class InversionFilesTest : public TempDirTest {};

TEST_F(InversionFilesTest, WaterProfileListsEveryLayerWithItsTop) {
    const float water[] = {0.1f, 0.25f, 0.0f};
    const float thick[] = {2.0f, 10.5f, 100.0f};
    zelt::WriteWaterProfile("water.txt", 3, water, thick);
    const std::vector<std::string> lines = ReadLines("water.txt");
    const std::vector<std::string> expected = {
        "dz        z        Wc",
        //  12 wide, 3 blanks, 12 wide, 4 blanks, 12 wide
        "         2.0            0.0           0.100",
        "        10.5            2.0           0.250",
        "       100.0           12.5           0.000",
    };
    EXPECT_EQ(lines, expected);
}

// The tops are summed in single precision: 0.1 m ten thousand times is not
// 1000 m in floats (the running float sum drifts to about 999.9 m).
TEST_F(InversionFilesTest, WaterProfileSumsTopsInSinglePrecision) {
    const int n = 10001;
    const std::vector<float> water(n, 0.5f), thick(n, 0.1f);
    zelt::WriteWaterProfile("water.txt", n, water.data(), thick.data());
    float top = 0.0f;
    for (int k = 0; k < n - 1; ++k) top = top + 0.1f;
    ASSERT_GT(std::abs(double(top) - 1000.0), 0.05);  // the drift shows at 0.1 m
    char line[64];
    std::snprintf(line, sizeof line, "%12.1f   %12.1f    %12.3f", 0.1, double(top), 0.5);
    const std::vector<std::string> lines = ReadLines("water.txt");
    ASSERT_EQ(lines.size(), std::size_t(n) + 1);
    EXPECT_EQ(lines.back(), line);
}

// Rows follow ascending pulse moment, each with its own moment beside its own
// amplitudes, whatever order the pulses come in; equal moments keep their order.
TEST_F(InversionFilesTest, FitComparisonPairsEachPulseWithItsOwnMoment) {
    // clang-format off
    const std::vector<std::string> expected = {
        "Q(A.ms)        Eo_OBS/nV        Eo_TH/nV",
        "       120.0      1.000e+01       1.100e+01",
        "       300.0      2.000e+01       2.200e+01",
        "       300.0      2.500e+01       2.600e+01",
        "      7920.0      3.000e+02       2.990e+02",
    };
    // clang-format on
    const std::vector<zelt::FitPoint> ascending = {{120, 10, 11}, {300, 20, 22}, {300, 25, 26}, {7920, 300, 299}};
    const std::vector<zelt::FitPoint> descending = {{7920, 300, 299}, {300, 20, 22}, {300, 25, 26}, {120, 10, 11}};
    for (const auto& points : {ascending, descending}) {
        zelt::WriteFitComparison("compEo.txt", points);
        EXPECT_EQ(ReadLines("compEo.txt"), expected);
    }
}

TEST_F(InversionFilesTest, FilesThatCannotBeOpenedAreSkipped) {
    const float one[] = {0.1f};
    zelt::WriteWaterProfile("no-such-folder/water.txt", 1, one, one);
    zelt::WriteFitComparison("no-such-folder/compEo.txt", {{120, 1, 1}});
    EXPECT_FALSE(Exists("no-such-folder"));
}

}  // namespace
