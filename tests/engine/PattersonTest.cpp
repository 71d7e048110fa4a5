#include "engine/Patterson.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace {

namespace pt = zelt::patterson;
using Complex = std::complex<double>;

// ∫ g over [a, b] by the rule of the given order, evaluated fresh.
template <class F>
double Rule(int order, F f, double a = -1.0, double b = 1.0) {
    Complex values[128];
    long long evaluations = 0;
    const auto g = [&f](double x) { return Complex(f(x), 0.0); };
    return pt::Integrate(a, b, order, 0, values, g, evaluations).real();
}

TEST(Patterson, EachOrderIntegratesPolynomialsToItsExactDegree) {
    // Order p is exact up to degree 3·2^p − 1 and no further. The Legendre
    // polynomials P_n (|P_n| ≤ 1, ∫ P_n = 0 for n ≥ 1) show it sharply: every
    // one up to that degree integrates to 0 within a few ulps (a wrong digit in
    // the first fourteen of any node or weight would show), the next one
    // visibly not. Orders 6 and 7 miss P_(d+1) by less than an ulp: their
    // error constants are below double precision, so only orders 1..5 can show
    // where exactness ends.
    for (int p = 1; p <= pt::kMaxOrder; ++p) {
        const int degree = 3 * (1 << p) - 1;
        EXPECT_NEAR(Rule(p, [](double) { return 1.0; }), 2.0, 1e-15) << "order " << p;
        for (int n = 1; n <= degree; ++n) {
            EXPECT_NEAR(Rule(p, [n](double x) { return std::legendre(n, x); }), 0.0, 1e-14)
                << "order " << p << " degree " << n;
        }
        if (p <= 5) {
            EXPECT_GT(std::abs(Rule(p, [degree](double x) { return std::legendre(degree + 1, x); })), 1e-11)
                << "order " << p;
        }
    }
}

TEST(Patterson, ExactnessHoldsOnAShiftedInterval) {
    for (int p = 1; p <= 3; ++p) {
        const int d = 3 * (1 << p) - 1;
        const double exact = (std::pow(1.5, d + 1) - std::pow(0.5, d + 1)) / (d + 1);
        EXPECT_NEAR(Rule(
                        p, [d](double x) { return std::pow(x, d); }, 0.5, 1.5),
                    exact, 1e-14 * exact)
            << "order " << p;
    }
}

TEST(Patterson, OrderOneIsTheThreePointGaussRule) {
    EXPECT_DOUBLE_EQ(pt::kNode[0], std::sqrt(0.6));
    EXPECT_DOUBLE_EQ(pt::WeightBlock(1)[0], 5.0 / 9.0);
    EXPECT_DOUBLE_EQ(pt::WeightBlock(1)[1], 8.0 / 9.0);
    EXPECT_DOUBLE_EQ(pt::kNode[1], 0.9604912687080203);
    EXPECT_DOUBLE_EQ(pt::kNode[2], 0.43424374934680254);
    EXPECT_DOUBLE_EQ(pt::WeightBlock(2)[0], 0.26848808986833345);
    EXPECT_DOUBLE_EQ(pt::WeightBlock(2)[3], 0.45091653865847414);
}

TEST(Patterson, EveryOrderInterlacesNewNodesBetweenTheOldOnes) {
    // Between two neighbouring nodes of order p − 1 (counting 0 and 1 as ends)
    // lies exactly one new node of order p; all nodes lie in (0, 1) and every
    // weight is positive.
    for (int p = 1; p <= pt::kMaxOrder; ++p) {
        std::vector<double> old(pt::kNode, pt::kNode + pt::PositiveNodes(p - 1));
        old.push_back(0.0);
        old.push_back(1.0);
        std::sort(old.begin(), old.end());
        std::vector<int> hits(old.size() - 1, 0);
        for (int i = pt::PositiveNodes(p - 1); i < pt::PositiveNodes(p); ++i) {
            const double x = pt::kNode[i];
            ASSERT_GT(x, 0.0);
            ASSERT_LT(x, 1.0);
            const auto above = std::upper_bound(old.begin(), old.end(), x);
            ++hits[above - old.begin() - 1];
        }
        for (size_t k = 0; k < hits.size(); ++k) EXPECT_EQ(hits[k], 1) << "order " << p << " gap " << k;
        for (int i = 0; i <= pt::PositiveNodes(p); ++i) EXPECT_GT(pt::WeightBlock(p)[i], 0.0);
    }
}

TEST(Patterson, RaisingTheOrderReusesTheStoredValues) {
    // Raising the order on stored values evaluates only the 2^p new points and
    // gives exactly the result of a fresh evaluation.
    const auto g = [](double x) { return Complex(std::exp(x) * std::cos(3 * x), std::sin(x * x)); };
    Complex kept[128], fresh[128];
    long long keptCount = 0;
    pt::Integrate(0.2, 1.7, 1, 0, kept, g, keptCount);
    for (int p = 2; p <= pt::kMaxOrder; ++p) {
        const long long before = keptCount;
        const Complex reused = pt::Integrate(0.2, 1.7, p, p - 1, kept, g, keptCount);
        long long freshCount = 0;
        const Complex direct = pt::Integrate(0.2, 1.7, p, 0, fresh, g, freshCount);
        EXPECT_EQ(keptCount - before, 1LL << p);
        EXPECT_EQ(freshCount, (2LL << p) - 1);
        EXPECT_EQ(reused, direct);
    }
}

}  // namespace
