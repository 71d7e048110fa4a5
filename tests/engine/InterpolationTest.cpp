// Aitken and continued-fraction interpolation and the kernel integration rule,
// held against functions they must reproduce exactly.
#include "engine/Interpolation.h"
#include "engine/TZELT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

using zelt::AitkenInterpolate;
using zelt::FractionInterpolate;

// An uneven ascending table of n nodes from 0.3 on.
std::vector<double> Nodes(int n) {
    std::vector<double> x;
    for (int i = 0; i < n; ++i) x.push_back(0.3 + i + 0.25 * std::sin(1.7 * i));
    return x;
}

std::vector<double> Values(const std::vector<double>& x, const std::function<double(double)>& f) {
    std::vector<double> y;
    for (double v : x) y.push_back(f(v));
    return y;
}

TEST(Interpolation, EmptyAndSingleEntryTables) {
    const double x[1] = {2.0}, y[1] = {7.5};
    for (double at : {-1.0, 2.0, 9.0}) {
        EXPECT_EQ(AitkenInterpolate(x, y, 0, at, 1e-10), 0.0);
        EXPECT_EQ(FractionInterpolate(x, y, 0, at), 0.0);
        EXPECT_EQ(AitkenInterpolate(x, y, 1, at, 1e-10), 7.5);
        EXPECT_EQ(FractionInterpolate(x, y, 1, at), 7.5);
    }
}

TEST(Interpolation, AitkenReproducesPolynomialsOfItsOrder) {
    // Ten nodes carry a polynomial of degree 9 exactly, wherever x lies: in
    // the middle, beside either end (the nodes continue on one side) and
    // beyond the table. With eps 0 every order is used.
    struct Case {
        int n;       // table length
        int degree;  // of the polynomial, at most min(10, n) − 1
    };
    const Case cases[] = {{2, 1}, {3, 2}, {10, 9}, {25, 9}};
    for (const Case& c : cases) {
        const auto p = [&](double t) {
            double s = 0.0;
            for (int k = 0; k <= c.degree; ++k) s = s * t + (k % 3 - 1) * 0.5;
            return s + 2.0;
        };
        const std::vector<double> x = Nodes(c.n), y = Values(x, p);
        std::vector<double> points = {x.front() - 0.4, x.front() + 0.1, x.back() - 0.2, x.back() + 0.3};
        if (c.n > 4) points.push_back(0.5 * (x[c.n / 2] + x[c.n / 2 + 1]));
        for (double at : points) {
            double scale = 0.0;
            for (double v : y) scale = std::max(scale, std::abs(v));
            EXPECT_NEAR(AitkenInterpolate(x.data(), y.data(), c.n, at, 0.0), p(at), 1e-9 * scale) << c.n << " " << at;
        }
    }
}

TEST(Interpolation, AitkenStopsWhenTwoOrdersAgree) {
    // A straight line: orders 1 and 2 agree at once, and the value is exact.
    const std::vector<double> x = Nodes(30), y = Values(x, [](double t) { return 3.0 - 0.5 * t; });
    EXPECT_NEAR(AitkenInterpolate(x.data(), y.data(), 30, 12.6, 1e-10), 3.0 - 0.5 * 12.6, 1e-12);
}

TEST(Interpolation, ContinuedFractionReproducesRationalFunctions) {
    // Thiele's fraction through 8 nodes holds every rational function of
    // degrees up to (4, 3); one of lower degree ends the fraction early (an
    // inverse difference meets a vanishing difference).
    struct Case {
        const char* what;
        int minNodes;  // n + 1 nodes hold degrees up to (⌈n/2⌉, ⌊n/2⌋)
        std::function<double(double)> f;
    };
    const Case cases[] = {
        {"line", 2, [](double t) { return 2.0 + 3.0 * t; }},
        {"constant", 2, [](double) { return -4.25; }},
        {"1/(1+t²)", 5, [](double t) { return 1.0 / (1.0 + t * t); }},
        {"(1+2t+t³)/(2+t²)", 6, [](double t) { return (1.0 + 2.0 * t + t * t * t) / (2.0 + t * t); }},
        {"(t⁴+1)/((t+1)(t+2)(t+3))", 8, [](double t) { return (t * t * t * t + 1.0) / ((t + 1) * (t + 2) * (t + 3)); }},
    };
    for (const Case& c : cases) {
        for (int n : {2, 5, 6, 8, 20}) {
            if (n < c.minNodes) continue;
            const std::vector<double> x = Nodes(n), y = Values(x, c.f);
            for (double at : {x.front() + 0.2, x[n / 2] - 0.4, x.back() - 0.3, x.back() + 0.5}) {
                EXPECT_NEAR(FractionInterpolate(x.data(), y.data(), n, at), c.f(at), 1e-9 * (1 + std::abs(c.f(at))))
                    << c.what << " n=" << n << " at " << at;
            }
        }
    }
}

TEST(Interpolation, KernelIntegrationOfExactlyInterpolatedFunctions) {
    // The interpolant reproduces these, so the integral is the closed form to
    // the ten digits of the Gauss weights (their sum is 2.0000000001).
    const std::vector<double> x = Nodes(30);
    const auto near = [](double got, double want) { EXPECT_NEAR(got, want, 1e-10 * std::abs(want)); };
    const std::vector<double> constant(30, 1.5);
    near(zelt::TZELT::IntegrateKernel(2.0, 9.0, 1e-12, x.data(), constant.data(), 30), 1.5 * 7.0);
    const std::vector<double> y = Values(x, [](double t) { return 1.0 / (1.0 + t * t); });
    near(zelt::TZELT::IntegrateKernel(0.5, 20.0, 1e-12, x.data(), y.data(), 30), std::atan(20.0) - std::atan(0.5));
    const std::vector<double> line = Values(x, [](double t) { return 2.0 - t; });
    // Backwards over [4, 10]: −∫(2 − t) dt = −(2·6 − (100 − 16)/2) = 30.
    near(zelt::TZELT::IntegrateKernel(10.0, 4.0, 1e-12, x.data(), line.data(), 30), 30.0);
    // An interval of no width integrates to 0.
    EXPECT_EQ(zelt::TZELT::IntegrateKernel(3.0, 3.0, 1e-12, x.data(), y.data(), 30), 0.0);
}

}  // namespace
