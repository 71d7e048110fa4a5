#include "engine/RandomNormal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(RandomNormal, FirstValuesFromStateThree) {
    // First product: 3·2053 + 13849 = 20008, so the first uniform is 20008/65536;
    // the values below follow from the generator by hand (all exact in binary).
    double state = 3.0;
    std::vector<double> out(3);
    zelt::RandomNormal(0.0, 1.0, &state, 3, out.data());
    EXPECT_EQ(out[0], -0.941619873046875);
    EXPECT_EQ(out[1], -0.421844482421875);
    EXPECT_EQ(out[2], -0.695037841796875);
}

TEST(RandomNormal, MeanAndSpreadOfALongSeries) {
    double state = 3.0;
    std::vector<double> out(20000);
    zelt::RandomNormal(5.0, 2.0, &state, static_cast<int>(out.size()), out.data());
    double mean = 0, var = 0;
    for (double v : out) mean += v;
    mean /= out.size();
    for (double v : out) var += (v - mean) * (v - mean);
    var /= out.size() - 1;
    EXPECT_NEAR(mean, 5.0, 0.05);
    EXPECT_NEAR(std::sqrt(var), 2.0, 0.05);
    // The sum of twelve uniforms never leaves ±6 standard deviations.
    for (double v : out) EXPECT_LE(std::fabs(v - 5.0), 12.0);
}

}  // namespace
