#include "engine/Bessel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using zelt::BesselJ;
using zelt::BesselZero;

TEST(Bessel, OrdersZeroAndOneMatchTheStandardLibraryOnBothSidesOfTheBranch) {
    // Rational approximations below |x| = 8, asymptotic forms above: both good
    // to about 1e-8 absolute, and continuous across the switch.
    for (double x = 0.0; x <= 60.0; x += 0.173) {
        for (int n = 0; n <= 1; ++n) {
            const double ref = std::cyl_bessel_j(n, x);
            EXPECT_NEAR(BesselJ(n, x), ref, 5e-8) << "n " << n << " x " << x;
            EXPECT_NEAR(BesselJ(n, -x), n == 0 ? ref : -ref, 5e-8) << "n " << n << " x " << -x;
        }
    }
    for (int n = 0; n <= 1; ++n) EXPECT_NEAR(BesselJ(n, 8.0 - 1e-12), BesselJ(n, 8.0), 5e-8);
}

TEST(Bessel, HigherOrdersByRecurrenceMatchTheStandardLibrary) {
    // Upward recurrence for |x| > n, Miller's downward recurrence otherwise.
    for (int n = 2; n <= 12; ++n) {
        for (double x : {0.01, 0.5, 1.9, 3.0, 7.5, 11.0, 12.5, 25.0}) {
            EXPECT_NEAR(BesselJ(n, x), std::cyl_bessel_j(n, x), 2e-7) << "n " << n << " x " << x;
            const double sign = n % 2 == 1 ? -1.0 : 1.0;
            EXPECT_NEAR(BesselJ(n, -x), sign * std::cyl_bessel_j(n, x), 2e-7) << "n " << n << " x " << -x;
        }
    }
    EXPECT_DOUBLE_EQ(BesselJ(-3, 2.0), -BesselJ(3, 2.0));
    EXPECT_DOUBLE_EQ(BesselJ(-2, 2.0), BesselJ(2, 2.0));
}

TEST(Bessel, ValuesAtTheOrigin) {
    // The rational approximation's two leading coefficients differ by 3e-9.
    EXPECT_NEAR(BesselJ(0, 0.0), 1.0, 5e-9);
    EXPECT_EQ(BesselJ(1, 0.0), 0.0);
    EXPECT_EQ(BesselJ(2, 0.0), 0.0);
    EXPECT_EQ(BesselJ(5, 0.0), 0.0);
}

TEST(Bessel, McMahonZerosBracketTheTrueZeros) {
    // The expansion's own values, and a sign change of J_nu within a window
    // that shrinks as the expansion sharpens with s.
    EXPECT_DOUBLE_EQ(BesselZero(1, 1), 3.8317564289146833);
    EXPECT_DOUBLE_EQ(BesselZero(2, 1), 7.015587064485213);
    EXPECT_DOUBLE_EQ(BesselZero(1, 0), 2.4019371020857716);
    for (int nu = 0; nu <= 1; ++nu) {
        for (int s = 1; s <= 100; ++s) {
            const double zero = BesselZero(s, nu);
            const double window = s == 1 ? 5e-3 : 1e-5;
            EXPECT_LT(std::cyl_bessel_j(nu, zero - window) * std::cyl_bessel_j(nu, zero + window), 0.0)
                << "nu " << nu << " s " << s;
            if (s > 1) {
                EXPECT_GT(zero - BesselZero(s - 1, nu), 3.0);
            }
        }
    }
    EXPECT_TRUE(std::isnan(BesselZero(1, 2)));
}

}  // namespace
