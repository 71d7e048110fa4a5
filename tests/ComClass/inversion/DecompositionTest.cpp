// The decomposition against reference LAPACK, its return form and edge cases,
// the pseudo-inverse by the Penrose conditions, the matrix product, and the
// allocation-failure and refused-count paths.
#include "ComClass/inversion/Decomposition.h"

#include "../AllocationFailure.h"
#include "../MatrixSupport.h"
#include "TikhonovReference.h"
#include "support/TempDirTest.h"
#include "support/TimeLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace zelt::inversion;
using zelt_test::Matrix;

constexpr double kSentinel = 777.0;

struct Decomposition {
    Matrix a, u, v;  // a in the return form, v transposed
    std::int32_t status;
};

// Decomposes a copy; U starts filled with a sentinel.
Decomposition Decompose(const Matrix& input, double eps) {
    Decomposition d{input, Matrix(input.rows, input.rows, kSentinel), Matrix(input.cols, input.cols), -1};
    const std::int32_t ka = std::max(input.rows, input.cols) + 1;
    std::vector<double> e(ka), s(ka), w(ka);
    d.status = Svd(d.a.Data(), input.rows, input.cols, d.u.Data(), d.v.Data(), eps, ka, e.data(), s.data(), w.data());
    return d;
}

Decomposition DecomposeThroughGetUav(const Matrix& input) {
    Decomposition d{input, Matrix(input.rows, input.rows, kSentinel), Matrix(input.cols, input.cols), -1};
    GET_UAV(d.u.Data(), d.a.Data(), d.v.Data(), &input.rows, &input.cols, &d.status);
    return d;
}

// U's first min(M, N) columns, where the left singular vectors are.
Matrix LeadingColumns(const Matrix& u, int count) {
    Matrix c(u.rows, count);
    std::copy(u.data.begin(), u.data.begin() + static_cast<std::ptrdiff_t>(u.rows) * count, c.data.begin());
    return c;
}

// Checks everything a converged decomposition promises, to a tolerance
// relative to the largest singular value.
void ExpectConvergedDecomposition(const Matrix& input, const Decomposition& d, double valueTolerance,
                                  double reconstructionTolerance) {
    const int m = input.rows, n = input.cols, kmin = std::min(m, n);
    ASSERT_EQ(d.status, 0);
    const std::vector<double> reference = zelt_test::ReferenceSingularValues(input);
    const double largest = reference[0];
    for (int i = 1; i <= m; ++i) {
        for (int j = 1; j <= n; ++j) {
            if (i != j) {  // the superdiagonal too, A(M, M+1) of a wide matrix included
                EXPECT_EQ(d.a(i, j), 0.0) << "off-diagonal (" << i << ", " << j << ")";
                continue;
            }
            EXPECT_GE(d.a(j, j), 0.0);
            if (j > 1) {
                EXPECT_LE(d.a(j, j), d.a(j - 1, j - 1));
            }
            EXPECT_NEAR(d.a(j, j), reference[j - 1], valueTolerance * largest) << "singular value " << j;
        }
    }
    const Matrix leading = LeadingColumns(d.u, kmin);
    EXPECT_LT(zelt_test::MaxAbsDifference(zelt_test::Product(zelt_test::Transpose(leading), leading),
                                          zelt_test::Identity(kmin)),
              1e-13 * m);
    EXPECT_LT(zelt_test::MaxAbsDifference(zelt_test::Product(d.v, zelt_test::Transpose(d.v)), zelt_test::Identity(n)),
              1e-13 * n);
    // U * A * V reproduces the input (V as returned, transposed).
    const Matrix uav = zelt_test::Product(zelt_test::Product(d.u, d.a), d.v);
    EXPECT_LT(zelt_test::MaxAbsDifference(uav, input), reconstructionTolerance * largest);
    // Columns the decomposition does not write keep the caller's values.
    for (int j = kmin + 1; j <= m; ++j)
        for (int i = 1; i <= m; ++i) EXPECT_EQ(d.u(i, j), kSentinel);
}

struct Shape {
    int rows, cols, rank;  // rank 0: full
    unsigned seed;
};

const Shape kShapes[] = {
    {12, 7, 0, 1},  {7, 12, 0, 2}, {10, 10, 0, 3}, {40, 25, 0, 4}, {25, 40, 0, 5},  {15, 10, 4, 6},
    {10, 15, 3, 7}, {1, 5, 0, 8},  {5, 1, 0, 9},   {2, 2, 0, 10},  {60, 60, 0, 11}, {30, 30, 12, 12},
};

TEST(Svd, AgreesWithLapackAtTheWrappersTolerance) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(std::to_string(shape.rows) + " x " + std::to_string(shape.cols));
        const Matrix input = zelt_test::RandomMatrix(shape.rows, shape.cols, shape.seed, shape.rank);
        ExpectConvergedDecomposition(input, DecomposeThroughGetUav(input), 1e-6, 1e-6);
    }
}

TEST(Svd, AgreesWithLapackToRoundingAtATightTolerance) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(std::to_string(shape.rows) + " x " + std::to_string(shape.cols));
        const Matrix input = zelt_test::RandomMatrix(shape.rows, shape.cols, shape.seed, shape.rank);
        ExpectConvergedDecomposition(input, Decompose(input, 1e-15), 1e-13, 1e-13);
    }
}

TEST(Svd, ClusteredAndGradedSpectra) {
    // Known singular values: U0 * diag(sigma) * V0^T with orthogonal factors
    // from a decomposition of random matrices.
    struct Case {
        std::vector<double> sigma;
        const char* name;
    };
    const Case cases[] = {
        {{5, 5, 5, 1, 1, 1e-3}, "repeated values"},
        {{1, 1e-3, 1e-6, 1e-9, 1e-12, 1e-15}, "graded over fifteen decades"},
        {{1, 1 - 1e-12, 1 - 2e-12, 0.5 + 1e-14, 0.5, 0}, "clusters and a zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = static_cast<int>(c.sigma.size());
        const Decomposition left = Decompose(zelt_test::RandomMatrix(n, n, 21), 1e-15);
        const Decomposition right = Decompose(zelt_test::RandomMatrix(n, n, 22), 1e-15);
        const Matrix input = zelt_test::Product(zelt_test::Product(left.u, zelt_test::Diagonal(c.sigma)), right.v);
        const Decomposition d = Decompose(input, 1e-15);
        ASSERT_EQ(d.status, 0);
        for (int k = 1; k <= n; ++k) EXPECT_NEAR(d.a(k, k), c.sigma[k - 1], 1e-14) << k;
        EXPECT_LT(zelt_test::MaxAbsDifference(zelt_test::Product(zelt_test::Product(d.u, d.a), d.v), input), 1e-14);
    }
}

TEST(Svd, SmallCasesOfTheReturnForm) {
    // [-3]: the sign moves into V.
    Decomposition d = Decompose(Matrix(1, 1, -3.0), kUavTolerance);
    EXPECT_EQ(d.status, 0);
    EXPECT_EQ(d.a(1, 1), 3.0);
    EXPECT_EQ(d.u(1, 1), 1.0);
    EXPECT_EQ(d.v(1, 1), -1.0);

    // diag(1, 3, 2) comes back sorted; U and V are signed permutations.
    const Matrix diag = zelt_test::Diagonal({1, 3, 2});
    d = Decompose(diag, kUavTolerance);
    EXPECT_EQ(d.status, 0);
    EXPECT_EQ(d.a(1, 1), 3.0);
    EXPECT_EQ(d.a(2, 2), 2.0);
    EXPECT_EQ(d.a(3, 3), 1.0);
    EXPECT_EQ(zelt_test::MaxAbsDifference(zelt_test::Product(zelt_test::Product(d.u, d.a), d.v), diag), 0.0);

    // Equal values do not swap: only a strictly smaller value moves down, so
    // U and V stay diagonal.
    d = Decompose(zelt_test::Diagonal({2, 2}), kUavTolerance);
    EXPECT_EQ(d.a(1, 1), 2.0);
    EXPECT_EQ(d.a(2, 2), 2.0);
    EXPECT_EQ(d.u(1, 2), 0.0);
    EXPECT_EQ(d.u(2, 1), 0.0);
    EXPECT_EQ(d.v(1, 2), 0.0);
    EXPECT_EQ(d.v(2, 1), 0.0);

    // A zero matrix decomposes into zeros with identity factors.
    d = Decompose(Matrix(3, 2), kUavTolerance);
    EXPECT_EQ(d.status, 0);
    EXPECT_EQ(zelt_test::MaxAbs(d.a), 0.0);
    EXPECT_EQ(zelt_test::MaxAbsDifference(d.v, zelt_test::Identity(2)), 0.0);
}

TEST(Svd, AnExhaustedBudgetReportsTheOpenValuesInTheReturnForm) {
    // A negative tolerance finds nothing negligible: every sweep fails to
    // converge until the 60-sweep budget is spent. The orthogonal factors and
    // the bidiagonal still reproduce the input.
    for (const Shape& shape : {Shape{6, 6, 0, 41}, Shape{8, 5, 0, 42}}) {
        const Matrix input = zelt_test::RandomMatrix(shape.rows, shape.cols, shape.seed);
        const Decomposition d = Decompose(input, -1.0);
        EXPECT_EQ(d.status, std::min(shape.rows, shape.cols));
        double superdiagonal = 0.0;
        for (int j = 1; j < shape.cols; ++j) superdiagonal += std::fabs(d.a(j, j + 1));
        EXPECT_GT(superdiagonal, 0.0);
        EXPECT_LT(zelt_test::MaxAbsDifference(zelt_test::Product(zelt_test::Product(d.u, d.a), d.v), input), 1e-13);
    }
}

TEST(Svd, NonFiniteInputIsRefusedBeforeAnythingIsWritten) {
    // NaN or an infinity anywhere, on the diagonal and off it, in tall, wide
    // and square matrices: status 1 at once, A, U and V as the caller left them.
    struct Case {
        int rows, cols, i, j;
        double value;
    };
    const Case cases[] = {
        {4, 3, 2, 2, NAN}, {4, 3, 1, 3, INFINITY}, {3, 5, 3, 3, -INFINITY}, {2, 2, 1, 1, INFINITY},
        {2, 2, 2, 1, NAN}, {5, 5, 5, 5, NAN},      {1, 4, 1, 4, -INFINITY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.cols) + " at (" + std::to_string(c.i) + ", " +
                     std::to_string(c.j) + ") " + std::to_string(c.value));
        Matrix input = zelt_test::RandomMatrix(c.rows, c.cols, 43);
        input(c.i, c.j) = c.value;
        const auto same = [](const Matrix& x, const Matrix& y) {
            return std::equal(x.data.begin(), x.data.end(), y.data.begin(), y.data.end(),
                              [](double p, double q) { return p == q || (std::isnan(p) && std::isnan(q)); });
        };
        for (double eps : {kUavTolerance, kInverseTolerance}) {
            const Decomposition d = Decompose(input, eps);
            EXPECT_EQ(d.status, kFailedStatus);
            EXPECT_TRUE(same(d.a, input));
            EXPECT_EQ(d.u.data, Matrix(c.rows, c.rows, kSentinel).data);
            EXPECT_EQ(d.v.data, Matrix(c.cols, c.cols).data);
        }
        const Decomposition g = DecomposeThroughGetUav(input);
        EXPECT_EQ(g.status, kFailedStatus);
        EXPECT_TRUE(same(g.a, input));
        EXPECT_EQ(g.u.data, Matrix(c.rows, c.rows, kSentinel).data);
        Matrix a = input, ainv(c.cols, c.rows, kSentinel);
        std::int32_t l = 0;
        GET_A_INV(a.Data(), &input.rows, &input.cols, ainv.Data(), &l);
        EXPECT_EQ(l, kFailedStatus);
        EXPECT_TRUE(same(a, input));
        EXPECT_EQ(ainv.data, Matrix(c.cols, c.rows, kSentinel).data);
    }
    // A tolerance that is not a number is refused the same way.
    const Matrix input = zelt_test::RandomMatrix(3, 3, 44);
    for (double eps : {NAN, INFINITY}) {
        const Decomposition d = Decompose(input, eps);
        EXPECT_EQ(d.status, kFailedStatus);
        EXPECT_EQ(d.a.data, input.data);
    }
}

// The decomposition of 2^k * A is 2^k times that of A, bit for bit: matrices
// beyond the double's comfortable range are scaled by a power of two before
// and after, and inside it the arithmetic scales exactly. U and V are equal.
TEST(Svd, PowerOfTwoScaledMatricesGiveExactlyScaledSingularValues) {
    for (const Shape& shape : kShapes) {
        const Matrix input = zelt_test::RandomMatrix(shape.rows, shape.cols, shape.seed, shape.rank);
        const Decomposition base = Decompose(input, kUavTolerance);
        ASSERT_EQ(base.status, 0);
        for (int k : {-1000, -700, -450, -200, 200, 450, 700, 1000}) {
            SCOPED_TRACE(std::to_string(shape.rows) + " x " + std::to_string(shape.cols) + " times 2^" +
                         std::to_string(k));
            Matrix scaled = input;
            for (double& x : scaled.data) x = std::ldexp(x, k);
            const Decomposition d = Decompose(scaled, kUavTolerance);
            ASSERT_EQ(d.status, 0);
            for (std::size_t e = 0; e < d.a.data.size(); ++e)
                ASSERT_EQ(d.a.data[e], std::ldexp(base.a.data[e], k)) << e;
            EXPECT_EQ(d.u.data, base.u.data);
            EXPECT_EQ(d.v.data, base.v.data);
        }
    }
}

// Large and small finite matrices decompose to the singular values of the
// same matrix at unit size (LAPACK), never to infinities or flushed zeros
// under a status of 0; singular values beyond the double range are a failure.
TEST(Svd, ExtremeFiniteMatricesDecomposeOrFail) {
    const Matrix unit = zelt_test::RandomMatrix(5, 5, 45);
    const std::vector<double> reference = zelt_test::ReferenceSingularValues(unit);
    for (double factor : {1e155, 1e-170, 1e300, 1e-300, 1e-310}) {
        SCOPED_TRACE(factor);
        Matrix input = unit;
        for (double& x : input.data) x *= factor;
        const Decomposition d = DecomposeThroughGetUav(input);
        ASSERT_EQ(d.status, 0);
        // A subnormal factor leaves the input itself only a few digits.
        const double digits = factor < 1e-307 ? 1e-5 : 1e-12;
        for (int k = 1; k <= 5; ++k) {
            EXPECT_TRUE(std::isfinite(d.a(k, k)));
            EXPECT_NEAR(d.a(k, k) / factor, reference[k - 1], digits * reference[0]) << k;
        }
    }

    // The largest finite values: diag(1e308, 5e307) decomposes exactly; a
    // 2 x 3 matrix of 1e308 has the singular value sqrt(6) 1e308, which no
    // double holds.
    Decomposition d = DecomposeThroughGetUav(zelt_test::Diagonal({5e307, 1e308}));
    EXPECT_EQ(d.status, 0);
    EXPECT_EQ(d.a(1, 1), 1e308);
    EXPECT_EQ(d.a(2, 2), 5e307);
    d = DecomposeThroughGetUav(Matrix(2, 3, 1e308));
    EXPECT_EQ(d.status, kFailedStatus);
    d = DecomposeThroughGetUav(Matrix(2, 2, std::numeric_limits<double>::max()));
    EXPECT_EQ(d.status, kFailedStatus);

    // Deep in the subnormal range the singular value √(198² + 141²) times the
    // smallest subnormal cannot be held to the tolerance: a failure, not
    // three digits under L = 0.
    Matrix deep(6, 1);
    deep(1, 1) = -198 * std::numeric_limits<double>::denorm_min();
    deep(2, 1) = 141 * std::numeric_limits<double>::denorm_min();
    EXPECT_EQ(DecomposeThroughGetUav(deep).status, kFailedStatus);
}

// Beside an entry near the double maximum the others fall, once the matrix is
// scaled, into the subnormal range: the plane rotations of such pairs stay
// finite (0/0 gave them NaN, and V came back NaN under L = 0).
TEST(Svd, EntriesFarBelowTheLargestGiveFiniteRotations) {
    Matrix input(3, 3);
    input.data = {-5.1e-169,
                  -1e308,
                  -2.47e-168,
                  -1.2648080533535912e-321,
                  -4.4465908125712189e-323,
                  0.25,
                  0.0084704589843750001,
                  8.4704589843750001e-08,
                  -0.0};
    const Decomposition d = Decompose(input, 1e-15);
    ASSERT_EQ(d.status, 0);
    for (const Matrix* m : {&d.a, &d.u, &d.v})
        for (double x : m->data) EXPECT_TRUE(std::isfinite(x));
    // Every value below 1e-15 of the largest is negligible beside it.
    ExpectConvergedDecomposition(input, d, 1e-15, 1e-14);
}

// Graded matrices: beside an entry of ordinary size, columns whose squares
// fall below the normal range, or subnormal entries. Their reflections are
// formed from the columns scaled by a power of two and the plane rotations
// from the pairs scaled to order 1, so U and V stay orthonormal (summed and
// divided in the subnormal range, singular vectors came out at lengths of
// 1.00000002, 1.000000003 and 1.0000001).
TEST(Svd, GradedColumnsBelowTheNormalRangeKeepTheSingularVectorsOrthonormal) {
    Matrix tall(5, 2);
    tall.data = {7.8369140625000004e-10, 9e-170, 0, 6.0692795291787288e-269, 0, 30.2337646484375, 0, 0, 0, 0};
    Matrix square(5, 5);
    square(2, 1) = 2.0062504571629924;
    square(3, 1) = 0.09375;
    square(4, 1) = 50;
    square(5, 1) = -6.2561035156250001e-10;
    square(1, 2) = 6.672685100740519e-316;
    // Beside 1e308 the others are scaled with it into the subnormal range,
    // where the plane rotations take them.
    Matrix huge(3, 3);
    huge(1, 1) = 2.4414062500000001e-12;
    huge(2, 2) = -1e308;
    huge(3, 2) = 0.198760986328125;
    huge(1, 3) = 7.8369140625000002e-09;
    for (const Matrix* input : {&tall, &square, &huge}) {
        SCOPED_TRACE(input->rows);
        ExpectConvergedDecomposition(*input, DecomposeThroughGetUav(*input), 1e-7, 1e-7);
    }
}

TEST(Svd, TolerancesAreTheWidenedSinglePrecisionConstants) {
    EXPECT_EQ(kUavTolerance, 1.0000000116860974E-7);
    EXPECT_EQ(kInverseTolerance, 1.0000000036274937E-15);
}

TEST(Svd, RefusedCountsLeaveEverythingUntouched) {
    struct Case {
        std::int32_t m, n;
    };
    // Counts below 1, and a U or V of more than 2^31 - 1 elements.
    const Case cases[] = {{0, 3}, {3, -1}, {46341, 1}, {1, 46341}};
    for (const Case& c : cases) {
        double a[4] = {1, 2, 3, 4}, u[4] = {5, 5, 5, 5}, v[4] = {6, 6, 6, 6}, e[4], s[4], w[4];
        const double eps = 1e-7;
        const std::int32_t ka = std::max(c.m, c.n) + 1;
        std::int32_t l = 0;
        SVD(a, &c.m, &c.n, u, v, &l, &eps, &ka, e, s, w);
        EXPECT_EQ(l, kFailedStatus) << c.m << " x " << c.n;
        l = 0;
        GET_UAV(u, a, v, &c.m, &c.n, &l);
        EXPECT_EQ(l, kFailedStatus);
        l = 0;
        GET_A_INV(a, &c.m, &c.n, u, &l);
        EXPECT_EQ(l, kFailedStatus);
        EXPECT_EQ(a[3], 4.0);
        EXPECT_EQ(u[0], 5.0);
        EXPECT_EQ(v[0], 6.0);
    }

    // Work vectors shorter than max(M, N).
    double a[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9}, u[9] = {}, v[9] = {}, e[2], s[2], w[2];
    const double eps = 1e-7;
    const std::int32_t three = 3, two = 2;
    std::int32_t l = 0;
    SVD(a, &three, &three, u, v, &l, &eps, &two, e, s, w);
    EXPECT_EQ(l, kFailedStatus);
    EXPECT_EQ(a[8], 9.0);

    // A product with a count below 1 or a result beyond 32 bits.
    struct Product {
        std::int32_t m, n, k;
    };
    for (const Product& p : {Product{0, 2, 2}, Product{2, 2, -1}, Product{46341, 1, 46341}}) {
        double c[4] = {7, 7, 7, 7};
        BRMUL(a, a, &p.m, &p.n, &p.k, c);
        EXPECT_EQ(c[0], 7.0);
    }
}

TEST(Sss, RotationTable) {
    struct Case {
        double f, g;
        double cs, sn, r, z;
    };
    const Case cases[] = {
        {0, 0, 1, 0, 0, 1},
        {3, 4, 0.6, 0.8, 5, 1 / 0.6},
        {-4, 3, 0.8, -0.6, -5, -0.6},
        {0, -2, -0.0, 1, -2, 1},  // cs = 0: z stays 1
        {2, 0, 1, 0, 2, 0},
        // Pairs whose squares leave the normal range: r from the scaled pair.
        {3e-200, 4e-200, 0.6, 0.8, 5e-200, 1 / 0.6},
        {-0.0, 4.7118492139225283e-311, -0.0, 1, 4.7118492139225283e-311, 1},
        {-4e200, 3e200, 0.8, -0.6, -5e200, -0.6},
    };
    for (const Case& c : cases) {
        double f = c.f, g = c.g, cs = 9, sn = 9;
        Sss(f, g, cs, sn);
        EXPECT_DOUBLE_EQ(cs, c.cs) << c.f << ", " << c.g;
        EXPECT_DOUBLE_EQ(sn, c.sn);
        EXPECT_DOUBLE_EQ(f, c.r);
        EXPECT_DOUBLE_EQ(g, c.z);
        // The rotation takes (f, g) to (r, 0).
        EXPECT_DOUBLE_EQ(cs * c.f + sn * c.g, c.r);
        EXPECT_NEAR(-sn * c.f + cs * c.g, 0.0, 1e-15 * (std::fabs(c.f) + std::fabs(c.g)));
    }
}

// AINV from GET_A_INV of a copy.
Matrix PseudoInverse(const Matrix& input, std::int32_t* status) {
    Matrix a = input, ainv(input.cols, input.rows, kSentinel);
    *status = -1;
    GET_A_INV(a.Data(), &input.rows, &input.cols, ainv.Data(), status);
    return ainv;
}

TEST(GetAInv, SatisfiesThePenroseConditions) {
    struct Case {
        Matrix a;
        const char* name;
    };
    Matrix zeroColumn = zelt_test::RandomMatrix(4, 3, 51);
    for (int i = 1; i <= 4; ++i) zeroColumn(i, 3) = 0.0;
    const Case cases[] = {
        {zelt_test::RandomMatrix(9, 5, 52), "tall"},
        {zelt_test::RandomMatrix(5, 9, 53), "wide"},
        {zelt_test::RandomMatrix(6, 6, 54), "square"},
        {zeroColumn, "an exactly zero singular value"},
        {Matrix(3, 2), "zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::int32_t status;
        const Matrix x = PseudoInverse(c.a, &status);
        ASSERT_EQ(status, 0);
        const Matrix ax = zelt_test::Product(c.a, x), xa = zelt_test::Product(x, c.a);
        const double scale = 1e-12 * std::max(1.0, zelt_test::MaxAbs(x));
        EXPECT_LE(zelt_test::MaxAbsDifference(zelt_test::Product(ax, c.a), c.a), scale);
        EXPECT_LE(zelt_test::MaxAbsDifference(zelt_test::Product(xa, x), x), scale * zelt_test::MaxAbs(x));
        EXPECT_LE(zelt_test::MaxAbsDifference(ax, zelt_test::Transpose(ax)), scale);
        EXPECT_LE(zelt_test::MaxAbsDifference(xa, zelt_test::Transpose(xa)), scale);
    }
}

TEST(GetAInv, InvertsFullRankMatrices) {
    std::int32_t status;
    const Matrix square = zelt_test::RandomMatrix(7, 7, 61);
    const Matrix inverse = PseudoInverse(square, &status);
    EXPECT_EQ(status, 0);
    EXPECT_LT(zelt_test::MaxAbsDifference(zelt_test::Product(square, inverse), zelt_test::Identity(7)), 1e-12);

    // Independent columns: a left inverse.
    const Matrix tall = zelt_test::RandomMatrix(10, 4, 62);
    const Matrix left = PseudoInverse(tall, &status);
    EXPECT_LT(zelt_test::MaxAbsDifference(zelt_test::Product(left, tall), zelt_test::Identity(4)), 1e-13);

    // A zero singular value is left out rather than divided by.
    const Matrix inv = PseudoInverse(zelt_test::Diagonal({2, 0, 4}), &status);
    EXPECT_EQ(status, 0);
    EXPECT_LT(zelt_test::MaxAbsDifference(inv, zelt_test::Diagonal({0.5, 0, 0.25})), 1e-16);
}

TEST(GetAInv, APseudoInverseBeyondTheDoubleRangeIsAFailure) {
    // 1/1e-310 exceeds the largest double (and 1e-310 is no rounding debris
    // beside 2e-310): status 1 and AINV untouched. At 1e-300 the inverse is
    // finite and returned.
    std::int32_t status;
    const Matrix none = PseudoInverse(zelt_test::Diagonal({2e-310, 1e-310}), &status);
    EXPECT_EQ(status, kFailedStatus);
    EXPECT_EQ(none.data, Matrix(2, 2, kSentinel).data);
    const Matrix inv = PseudoInverse(zelt_test::Diagonal({1e-300, 4e-300}), &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(inv(1, 1), 1 / 1e-300);
    EXPECT_EQ(inv(2, 2), 1 / 4e-300);
}

// Singular values at or below max(M, N) units of rounding of the largest are
// rounding debris of a rank-deficient matrix and are left out of the
// pseudo-inverse like zeros; those above it are inverted, however small.
TEST(GetAInv, SingularValuesAtTheRoundingLevelOfTheLargestAreLeftOut) {
    const double unit = std::numeric_limits<double>::epsilon();
    struct Case {
        std::vector<double> diagonal, inverse;
    };
    const Case cases[] = {
        {{1.0, 1e-14}, {1.0, 1e14}},   {{1.0, 4 * unit}, {1.0, 1 / (4 * unit)}},  // above 2 units: kept
        {{1.0, 2 * unit}, {1.0, 0.0}},                                            // at 2 units: left out
        {{1.0, 1e-310}, {1.0, 0.0}},   {{8.0, 3.0, 1e-20}, {0.125, 1.0 / 3.0, 0.0}},
    };
    for (const Case& c : cases) {
        std::int32_t status;
        const Matrix inverse = PseudoInverse(zelt_test::Diagonal(c.diagonal), &status);
        ASSERT_EQ(status, 0) << c.diagonal.back();
        EXPECT_EQ(inverse.data, zelt_test::Diagonal(c.inverse).data) << c.diagonal.back();
    }
}

TEST(BrMul, MultipliesIntoASeparateMatrix) {
    // [[1, 2, 3], [4, 5, 6]] * [[1, 0], [0, 1], [1, 1]] = [[4, 5], [10, 11]]
    const double a[6] = {1, 4, 2, 5, 3, 6}, b[6] = {1, 0, 1, 0, 1, 1};
    double c[4] = {9, 9, 9, 9};
    const std::int32_t m = 2, n = 3, k = 2;
    BRMUL(a, b, &m, &n, &k, c);
    EXPECT_EQ(std::vector<double>(c, c + 4), (std::vector<double>{4, 10, 5, 11}));
}

// ---- work storage that cannot be allocated --------------------------------

TEST(AllocationFailure, GetUavAndGetAInvReportFailureAndLeaveTheOutputs) {
    const Matrix input = zelt_test::RandomMatrix(4, 3, 71);
    int failures = 0;
    for (int nth = 1;; ++nth) {
        Matrix a = input, u(4, 4, kSentinel), v(3, 3, kSentinel), ainv(3, 4, kSentinel);
        std::int32_t luav = 0, linv = 0;
        bool triggered;
        testing::internal::CaptureStdout();
        {
            zelt_test::AllocationFailure failure(nth);
            GET_UAV(u.Data(), a.Data(), v.Data(), &input.rows, &input.cols, &luav);
            triggered = failure.Triggered();
        }
        const std::string uavOut = testing::internal::GetCapturedStdout();
        if (!triggered) break;
        ++failures;
        EXPECT_EQ(luav, kFailedStatus);  // even though the caller preset 0
        EXPECT_EQ(uavOut, "CAN NOT ALLOCATE MEMORY\n");
        EXPECT_EQ(a.data, input.data);
        EXPECT_EQ(zelt_test::MaxAbsDifference(u, Matrix(4, 4, kSentinel)), 0.0);

        testing::internal::CaptureStdout();
        {
            zelt_test::AllocationFailure failure(nth);
            GET_A_INV(a.Data(), &input.rows, &input.cols, ainv.Data(), &linv);
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "CAN NOT ALLOCATE MEMORY\n");
        EXPECT_EQ(linv, kFailedStatus);
        EXPECT_EQ(a.data, input.data);
        EXPECT_EQ(zelt_test::MaxAbsDifference(ainv, Matrix(3, 4, kSentinel)), 0.0);
    }
    EXPECT_EQ(failures, 3);  // GET_UAV's three work vectors

    // GET_A_INV allocates two more (U and V) before its vectors.
    for (int nth = 4; nth <= 5; ++nth) {
        Matrix a = input, ainv(3, 4, kSentinel);
        std::int32_t l = 0;
        testing::internal::CaptureStdout();
        {
            zelt_test::AllocationFailure failure(nth);
            GET_A_INV(a.Data(), &input.rows, &input.cols, ainv.Data(), &l);
            EXPECT_TRUE(failure.Triggered());
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "CAN NOT ALLOCATE MEMORY\n");
        EXPECT_EQ(l, kFailedStatus);
        EXPECT_EQ(ainv(1, 1), kSentinel);
    }
}

// ---- the self-test file ----------------------------------------------------

class CheckSvdTest : public zelt_test::TempDirTest {
protected:
    std::vector<std::string> Lines(const std::string& name) const {
        std::vector<std::string> lines;
        std::istringstream in(ReadFile(name));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // The rows x cols matrix written in (1X,100D15.6) after the given label.
    static Matrix Section(const std::vector<std::string>& lines, const std::string& label, int rows, int cols) {
        Matrix m(rows, cols);
        const auto at = std::find(lines.begin(), lines.end(), label);
        EXPECT_NE(at, lines.end()) << label;
        if (at == lines.end() || lines.end() - at <= rows) return m;
        for (int i = 1; i <= rows; ++i) {
            const std::string& row = *(at + i);
            EXPECT_EQ(row.size(), 1u + 15u * cols) << label << " row " << i;
            for (int j = 1; j <= cols && 1u + 15u * j <= row.size(); ++j) {
                std::string field = row.substr(1 + 15 * (j - 1), 15);
                EXPECT_NE(field.find('D'), std::string::npos) << field;
                std::replace(field.begin(), field.end(), 'D', 'E');
                const std::size_t start = field.find_first_not_of(' ');
                std::from_chars(field.data() + start, field.data() + field.size(), m(i, j));
            }
        }
        return m;
    }
};

TEST_F(CheckSvdTest, WritesEveryStageAndClosesTheFile) {
    const Matrix input = zelt_test::RandomMatrix(3, 2, 81);
    Matrix a = input;
    const std::int32_t m = 3, n = 2;
    CHECK_SVD(a.Data(), &m, &n);

    const std::vector<std::string> lines = Lines("SVD_CHECK.DAT");  // complete on return: closed
    ASSERT_EQ(lines.size(), 35u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], " MATRIX A:");
    EXPECT_EQ(lines[5], "SVD");
    EXPECT_EQ(lines[6], "L= 0");
    EXPECT_EQ(lines[8], "MATRIX U:");

    const double rounding = 1e-6 * zelt_test::MaxAbs(input);
    EXPECT_LT(zelt_test::MaxAbsDifference(Section(lines, " MATRIX A:", 3, 2), input), rounding);
    const Matrix u = Section(lines, "MATRIX U:", 3, 3);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(u(i, 3), 0.0);  // the column the decomposition leaves unwritten
    EXPECT_LT(zelt_test::MaxAbsDifference(Section(lines, " MATRIX UAV(==A)", 3, 2), input), rounding);
    // The written pseudo-inverse is one: A * A+ * A = A to the file's six digits.
    const Matrix pinv = Section(lines, " MATRIX A+:", 2, 3);
    EXPECT_LT(zelt_test::MaxAbsDifference(zelt_test::Product(zelt_test::Product(input, pinv), input), input), 1e-5);
    EXPECT_LT(zelt_test::MaxAbsDifference(Section(lines, " MATRIX A++:", 3, 2), input), rounding);
    // The caller's matrix ends as the pseudo-inverse of the pseudo-inverse of
    // U*A*V, which reproduces the input to the decomposition's tolerance.
    EXPECT_LT(zelt_test::MaxAbsDifference(a, input), 1e-6);
}

// Nearly singular 6 x 6 matrices with entries from 3e-10 to 320. The
// self-test decomposes at 1e-7, so the product U*A*V it inverts is singular to
// that tolerance; its pseudo-inverse kept the rounding debris of the zero
// singular value, with elements near 1e34 (1e82 for a matrix found by
// fuzzing), and decomposing that for the second pseudo-inverse never ended.
// Each call runs under a time limit. The file shows every stage, in finite
// numbers, and the pseudo-inverse of the pseudo-inverse is the input again:
// to the file's six digits for the singular matrix, and to 1e-4 of the largest
// element for the one whose condition is 1e12 (its second pseudo-inverse
// loses that much).
TEST_F(CheckSvdTest, NearlySingularMatricesEndWithEveryStageWritten) {
    Matrix lastRowTwiceTheFifth(6, 6);
    lastRowTwiceTheFifth.data = {
        -0.0023005887790347956,  2.7546539821631134e-08,  6.2613651157201784e-06,  -3.267407097656706e-09,
        -0.56614802663213859,    -1.1322960532642772,     -9.0091198173681905e-09, 0.0015463612322516741,
        -3.868031509748295e-09,  -11.35741703847749,      -32.818611941746802,     -65.637223883493604,
        9.1628098621834422,      -10.335963061966741,     1.4189924771682716e-09,  6.1147597136338336e-10,
        -0.074964033260618623,   -0.14992806652123725,    -175.27030025535763,     3.9065592167286773,
        0.00039921849487378302,  -0.030666107632109901,   -0.00036685761791796007, -0.00073371523583592015,
        -6.2180512740233427e-05, -0.050613408532890911,   -0.12701501629518619,    57.700849087069678,
        -0.00042226352327978103, -0.00084452704655956206, -0.0016343920661439093,  -2.0862548075413895e-05,
        -2.4478088602134237e-09, 9.4987985868014975e-06,  2.2929637364895091e-05,  4.5859274729790183e-05,
    };
    struct Case {
        const char* name;
        Matrix input;
        double tolerance;  // of A++ against the input, relative to its largest element
    };
    const Case cases[] = {
        {"the last row twice the fifth", lastRowTwiceTheFifth, 1e-5},
        {"singular values from 320 down to 3e-10",
         zelt_test::KernelWithSpectrum(6, 6, {320, 10, 0.3, 1e-3, 1e-6, 3e-10}, 85), 1e-4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove("SVD_CHECK.DAT");
        const Matrix input = c.input;
        const zelt_test::LimitedRun run = zelt_test::RunWithTimeLimit(
            [&input] {
                Matrix a = input;
                const std::int32_t six = 6;
                CHECK_SVD(a.Data(), &six, &six);
                return std::string();
            },
            zelt_test::kHangLimit);
        ASSERT_EQ(run.end, zelt_test::LimitedRun::End::Returned);
        const std::vector<std::string> lines = Lines("SVD_CHECK.DAT");
        ASSERT_EQ(lines.size(), 58u);
        EXPECT_EQ(lines[9], "L= 0");
        for (const std::string& line : lines) {
            EXPECT_EQ(line.find("NaN"), std::string::npos) << line;
            EXPECT_EQ(line.find("Inf"), std::string::npos) << line;
        }
        const double largest = zelt_test::MaxAbs(input);
        // Six digits of 0.dddddd: half a unit of the last is at most 5e-6 of a value.
        EXPECT_LT(zelt_test::MaxAbsDifference(Section(lines, " MATRIX UAV(==A)", 6, 6), input), 1e-5 * largest);
        const Matrix pseudoInverse = Section(lines, " MATRIX A+:", 6, 6);
        for (double x : pseudoInverse.data) EXPECT_TRUE(std::isfinite(x));
        EXPECT_LT(zelt_test::MaxAbsDifference(Section(lines, " MATRIX A++:", 6, 6), input), c.tolerance * largest);
    }
}

TEST_F(CheckSvdTest, AFileThatCannotBeOpenedIsSkipped) {
    std::filesystem::create_directory("SVD_CHECK.DAT");
    const Matrix input = zelt_test::RandomMatrix(2, 4, 82);
    Matrix a = input;
    const std::int32_t m = 2, n = 4;
    CHECK_SVD(a.Data(), &m, &n);
    EXPECT_TRUE(std::filesystem::is_directory("SVD_CHECK.DAT"));
    EXPECT_LT(zelt_test::MaxAbsDifference(a, input), 1e-6);  // the computation went on
}

TEST_F(CheckSvdTest, ANonFiniteMatrixIsAMessageAndNoFile) {
    Matrix a = zelt_test::RandomMatrix(3, 2, 84);
    a(3, 1) = INFINITY;
    const Matrix input = a;
    const std::int32_t m = 3, n = 2;
    testing::internal::CaptureStdout();
    CHECK_SVD(a.Data(), &m, &n);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "CHECK_SVD: the matrix holds a value that is not a finite number; nothing is decomposed\n");
    EXPECT_FALSE(Exists("SVD_CHECK.DAT"));
    EXPECT_EQ(a.data, input.data);
}

TEST_F(CheckSvdTest, MissingStorageNeverThrowsOutOfTheLibrary) {
    const Matrix input = zelt_test::RandomMatrix(3, 2, 83);
    const std::int32_t m = 3, n = 2;
    for (int nth = 1;; ++nth) {
        Matrix a = input;
        std::filesystem::remove("SVD_CHECK.DAT");
        bool triggered;
        testing::internal::CaptureStdout();
        {
            zelt_test::AllocationFailure failure(nth);
            CHECK_SVD(a.Data(), &m, &n);
            triggered = failure.Triggered();
        }
        const std::string out = testing::internal::GetCapturedStdout();
        if (!triggered) break;
        if (nth <= 7) {  // its own four matrices and three vectors: nothing done
            EXPECT_EQ(out, "CAN NOT ALLOCATE MEMORY\n");
            EXPECT_FALSE(Exists("SVD_CHECK.DAT"));
            EXPECT_EQ(a.data, input.data);
        }
    }
}

}  // namespace
