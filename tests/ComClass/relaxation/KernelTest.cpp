// The relaxation kernel against its closed form and the T2 grid's rounding.
#include "ComClass/relaxation/Kernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using zelt::relaxation::GetA;
using zelt::relaxation::GetT2;

TEST(GetA, IsTheExponentialKernelColumnMajor) {
    const double t[3] = {0.0, 10.0, 100.0}, t2[2] = {10.0, 50.0};
    double a[6];
    const std::int32_t ndata = 3, nt2 = 2;
    GET_A(a, t, t2, &ndata, &nt2);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 2; ++j) EXPECT_EQ(a[(i - 1) + (j - 1) * 3], std::exp(-t[i - 1] / t2[j - 1]));
    EXPECT_EQ(a[0], 1.0);             // t = 0: no decay yet
    EXPECT_EQ(a[1], std::exp(-1.0));  // one relaxation time
}

TEST(GetA, WritesNothingWithoutDataOrUnknowns) {
    const double t[1] = {1.0}, t2[1] = {1.0};
    double a[1] = {-7.0};
    GetA(a, t, t2, 0, 1);
    GetA(a, t, t2, 1, 0);
    GetA(a, t, t2, -1, 1);
    EXPECT_EQ(a[0], -7.0);
}

TEST(GetT2, LogarithmicGridWithItsStepRoundedToSinglePrecision) {
    std::vector<float> t2(64);
    GetT2(64, 10.0f, 5000.0f, t2.data());
    EXPECT_EQ(t2.front(), 10.0f);
    EXPECT_EQ(t2.back(), 4999.999f);  // within the step's rounding of 5000, not on it
    const float step = static_cast<float>(std::log(500.0) / 63);
    EXPECT_EQ(step, 0.09864457f);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(t2[i], static_cast<float>(std::exp(std::log(10.0) + i * static_cast<double>(step)))) << i;
    // Equal ratios from point to point: a straight line on a log axis.
    for (int i = 1; i < 64; ++i) EXPECT_NEAR(std::log(t2[i] / t2[i - 1]), step, 2e-6) << i;
}

TEST(GetT2, SmallGrids) {
    float t2[3] = {-1.0f, -1.0f, -1.0f};
    GetT2(0, 10.0f, 5000.0f, t2);
    EXPECT_EQ(t2[0], -1.0f);
    GetT2(1, 10.0f, 5000.0f, t2);  // one point: the lower end, no division by zero
    EXPECT_EQ(t2[0], 10.0f);
    EXPECT_EQ(t2[1], -1.0f);
    GetT2(2, 10.0f, 5000.0f, t2);
    EXPECT_EQ(t2[0], 10.0f);
    EXPECT_NEAR(t2[1], 5000.0f, 1e-3f);
}

}  // namespace
