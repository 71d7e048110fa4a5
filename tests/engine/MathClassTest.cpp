#include "engine/MathClass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <limits>
#include <random>
#include <string>
#include <vector>

// Reference LAPACK, double precision.
extern "C" void dgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, double* a, const int* lda,
                        double* s, double* u, const int* ldu, double* vt, const int* ldvt, double* work,
                        const int* lwork, int* info, std::size_t jobuLength, std::size_t jobvtLength);

namespace {

using zelt::MathClass;

// What the caller leaves in u: the columns that the decomposition does not
// write (from n on, when m > n) must keep it.
constexpr float kUntouched = 7.0f;

struct Decomposition {
    int m = 0;
    int n = 0;
    std::vector<float> input;  // the matrix as given
    std::vector<float> a;      // diagonal and superdiagonal on return
    std::vector<float> u;      // U, m × m
    std::vector<float> v;      // Vᵀ, n × n
    int result = 0;

    float S(int j) const { return a[static_cast<std::size_t>(j) * n + j]; }
};

Decomposition Decompose(int m, int n, const std::vector<float>& matrix, float eps = 1e-7f) {
    Decomposition d;
    d.m = m;
    d.n = n;
    d.input = matrix;
    d.a = matrix;
    d.u.assign(static_cast<std::size_t>(m) * m, kUntouched);
    d.v.assign(static_cast<std::size_t>(n) * n, kUntouched);
    d.result = MathClass::Svd(d.a.data(), m, n, d.u.data(), d.v.data(), eps, std::max(m, n) + 1);
    return d;
}

// Singular values of the same matrix (held exactly in double) by LAPACK. The
// row-major array read column-major is the transpose: same singular values.
std::vector<double> ReferenceSingularValues(int m, int n, const std::vector<float>& matrix) {
    std::vector<double> at(matrix.begin(), matrix.end());
    const int rows = n;
    const int cols = m;
    const int k = std::min(m, n);
    std::vector<double> s(static_cast<std::size_t>(k));
    double dummy = 0.0;
    const int one = 1;
    int lwork = -1;
    int info = 0;
    double query = 0.0;
    dgesvd_("N", "N", &rows, &cols, at.data(), &rows, s.data(), &dummy, &one, &dummy, &one, &query, &lwork, &info, 1,
            1);
    lwork = static_cast<int>(query);
    std::vector<double> work(static_cast<std::size_t>(lwork));
    dgesvd_("N", "N", &rows, &cols, at.data(), &rows, s.data(), &dummy, &one, &dummy, &one, work.data(), &lwork, &info,
            1, 1);
    EXPECT_EQ(info, 0);
    return s;
}

double FrobeniusNorm(const std::vector<float>& x) {
    double sum = 0.0;
    for (float value : x) sum += static_cast<double>(value) * value;
    return std::sqrt(sum);
}

// `count` vectors of `length` elements: vector p, element i at x[p·vectorStride + i·elementStride].
void ExpectOrthonormal(const float* x, int count, int length, int vectorStride, int elementStride, double tol) {
    for (int p = 0; p < count; ++p) {
        for (int q = p; q < count; ++q) {
            double dot = 0.0;
            for (int i = 0; i < length; ++i) {
                dot += static_cast<double>(x[p * vectorStride + i * elementStride]) *
                       x[q * vectorStride + i * elementStride];
            }
            EXPECT_NEAR(dot, p == q ? 1.0 : 0.0, tol) << "vectors " << p << ", " << q;
        }
    }
}

// What every converged decomposition must satisfy, with tolerances of a few
// float roundings (of the matrix norm, and per vector length): a diagonal with
// non-negative decreasing values, u · a · v = input, orthonormal singular
// vectors, and the unwritten columns of u untouched.
void ExpectSoundDecomposition(const Decomposition& d) {
    const int m = d.m;
    const int n = d.n;
    const int k = std::min(m, n);
    const double tol = 8.0 * std::sqrt(static_cast<double>(std::max(m, n))) * FLT_EPSILON;
    const double norm = FrobeniusNorm(d.input);
    ASSERT_EQ(d.result, 1);
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < n; ++j) {
            if (i != j) {
                EXPECT_EQ(d.a[static_cast<std::size_t>(i) * n + j], 0.0f) << "a(" << i << "," << j << ")";
            }
        }
    }
    for (int j = 0; j < k; ++j) {
        EXPECT_GE(d.S(j), 0.0f);
        if (j > 0) {
            EXPECT_LE(d.S(j), d.S(j - 1));
        }
    }
    // u · a · v with every column of u, written or not, accumulated in double
    // from the float factors.
    std::vector<double> ua(static_cast<std::size_t>(m) * n, 0.0);
    for (int i = 0; i < m; ++i) {
        for (int l = 0; l < m; ++l) {
            for (int j = 0; j < n; ++j) {
                ua[static_cast<std::size_t>(i) * n + j] +=
                    static_cast<double>(d.u[static_cast<std::size_t>(i) * m + l]) *
                    d.a[static_cast<std::size_t>(l) * n + j];
            }
        }
    }
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < n; ++j) {
            double sum = 0.0;
            for (int l = 0; l < n; ++l) {
                sum += ua[static_cast<std::size_t>(i) * n + l] * d.v[static_cast<std::size_t>(l) * n + j];
            }
            EXPECT_NEAR(sum, d.input[static_cast<std::size_t>(i) * n + j], 8.0 * FLT_EPSILON * norm)
                << "element (" << i << "," << j << ")";
        }
    }
    // The first k columns of U and all n rows of Vᵀ are orthonormal.
    ExpectOrthonormal(d.u.data(), k, m, 1, m, tol);
    ExpectOrthonormal(d.v.data(), n, n, n, 1, tol);
    for (int i = 0; i < m; ++i) {
        for (int j = n; j < m; ++j) EXPECT_EQ(d.u[static_cast<std::size_t>(i) * m + j], kUntouched);
    }
}

TEST(MathClassSvd, SmallMatricesWithKnownSingularValues) {
    const double golden = (1.0 + std::sqrt(5.0)) / 2.0;
    struct Case {
        std::string name;
        int m;
        int n;
        std::vector<float> matrix;
        std::vector<double> values;  // closed form, decreasing
    };
    const Case cases[] = {
        {"diagonal 1, -3, 2", 3, 3, {1, 0, 0, 0, -3, 0, 0, 0, 2}, {3, 2, 1}},
        {"one element", 1, 1, {-3}, {3}},
        {"zero, tall", 3, 2, {0, 0, 0, 0, 0, 0}, {0, 0}},
        {"zero, wide", 2, 3, {0, 0, 0, 0, 0, 0}, {0, 0}},
        // Orthogonal columns (rows): the singular values are their norms.
        {"tall, orthogonal columns", 3, 2, {3, 0, 4, 0, 0, 2}, {5, 2}},
        {"wide, orthogonal rows", 2, 3, {0, 3, 4, 2, 0, 0}, {5, 2}},
        {"column", 3, 1, {2, -1, 2}, {3}},
        {"row", 1, 3, {1, 2, 2}, {3}},
        {"wide by one", 1, 2, {-3, 4}, {5}},
        // [[1, 1], [0, 1]]: singular values φ and 1/φ.
        {"shear", 2, 2, {1, 1, 0, 1}, {golden, 1.0 / golden}},
        // (1, 2, 2)ᵀ (2, 1, 2): rank one, norm 3 · 3.
        {"rank one", 3, 3, {2, 1, 2, 4, 2, 4, 4, 2, 4}, {9, 0, 0}},
        {"equal values", 2, 2, {2, 0, 0, -2}, {2, 2}},
        // Bidiagonal with a zero diagonal element in the middle of the block:
        // the block splits there. [[1, 1, 0], [0, 0, 1], [0, 0, 1]]: AᵀA has
        // eigenvalues 2, 2, 0.
        {"zero inside the diagonal", 3, 3, {1, 1, 0, 0, 0, 1, 0, 0, 1}, {std::sqrt(2.0), std::sqrt(2.0), 0}},
        // ... and at the end of the block: [[4, 3, 0], [0, 0, 0], [0, 0, 5]]
        // has AᵀA with eigenvalues 25, 25, 0.
        {"zero last diagonal of a block", 3, 3, {4, 3, 0, 0, 0, 0, 0, 0, 5}, {5, 5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decomposition d = Decompose(c.m, c.n, c.matrix);
        ExpectSoundDecomposition(d);
        for (std::size_t j = 0; j < c.values.size(); ++j) {
            EXPECT_NEAR(d.S(static_cast<int>(j)), c.values[j], 4 * FLT_EPSILON * c.values[0]) << "s" << j;
        }
    }
}

TEST(MathClassSvd, ZeroMatrixGivesUnitVectors) {
    for (const auto& [m, n] : {std::pair{3, 2}, std::pair{2, 3}, std::pair{3, 3}}) {
        SCOPED_TRACE(std::to_string(m) + " x " + std::to_string(n));
        const Decomposition d = Decompose(m, n, std::vector<float>(static_cast<std::size_t>(m) * n, 0.0f));
        ASSERT_EQ(d.result, 1);
        for (int i = 0; i < m; ++i) {
            for (int j = 0; j < std::min(m, n); ++j)
                EXPECT_EQ(d.u[static_cast<std::size_t>(i) * m + j], i == j ? 1 : 0);
        }
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) EXPECT_EQ(d.v[static_cast<std::size_t>(i) * n + j], i == j ? 1 : 0);
        }
    }
}

TEST(MathClassSvd, DiagonalSortKeepsEqualValuesInPlace) {
    // diag(1, 2, 2): the value 1 sinks below both 2s, which keep their order
    // (an exchange needs a strictly smaller value in front), so the right
    // singular vectors come out as ±e2, ±e3, ±e1.
    const Decomposition d = Decompose(3, 3, {1, 0, 0, 0, 2, 0, 0, 0, 2});
    ExpectSoundDecomposition(d);
    const int column[3] = {1, 2, 0};
    for (int row = 0; row < 3; ++row) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(std::fabs(d.v[static_cast<std::size_t>(row) * 3 + j]), j == column[row] ? 1.0f : 0.0f)
                << "row " << row;
        }
    }
}

TEST(MathClassSvd, ToleranceDecidesWhatIsNegligible) {
    // [[1, 1e-6], [0, 1]] has singular values 1 ± 5e-7 (to first order). With
    // eps = 1e-5 the superdiagonal is negligible at once and both values are 1;
    // with eps = 0 only an exact zero counts, so the QR sweeps resolve the split.
    const std::vector<float> matrix = {1.0f, 1e-6f, 0.0f, 1.0f};
    const std::vector<double> reference = ReferenceSingularValues(2, 2, matrix);

    const Decomposition loose = Decompose(2, 2, matrix, 1e-5f);
    ASSERT_EQ(loose.result, 1);
    EXPECT_EQ(loose.S(0), 1.0f);
    EXPECT_EQ(loose.S(1), 1.0f);

    const Decomposition exact = Decompose(2, 2, matrix, 0.0f);
    ExpectSoundDecomposition(exact);
    EXPECT_NEAR(exact.S(0), reference[0], 2 * FLT_EPSILON);
    EXPECT_NEAR(exact.S(1), reference[1], 2 * FLT_EPSILON);
    EXPECT_GT(exact.S(0), exact.S(1));
}

TEST(MathClassSvd, RandomMatricesAgainstDoublePrecisionReference) {
    struct Case {
        int m;
        int n;
        int rank;  // 0: full (independent entries); otherwise a product of rank factors
    };
    const Case cases[] = {{2, 2, 0},   {3, 5, 0},   {5, 3, 0},   {8, 8, 0},  {20, 7, 0}, {7, 20, 0},
                          {40, 25, 0}, {25, 40, 0}, {90, 60, 0}, {12, 9, 2}, {9, 12, 3}};
    std::mt19937 generator(20240507u);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.m) + " x " + std::to_string(c.n) + " rank " + std::to_string(c.rank));
        std::vector<float> matrix(static_cast<std::size_t>(c.m) * c.n);
        if (c.rank == 0) {
            for (float& x : matrix) x = uniform(generator);
        } else {
            std::vector<float> left(static_cast<std::size_t>(c.m) * c.rank);
            std::vector<float> right(static_cast<std::size_t>(c.rank) * c.n);
            for (float& x : left) x = uniform(generator);
            for (float& x : right) x = uniform(generator);
            for (int i = 0; i < c.m; ++i) {
                for (int j = 0; j < c.n; ++j) {
                    float sum = 0.0f;
                    for (int l = 0; l < c.rank; ++l) {
                        sum += left[static_cast<std::size_t>(i) * c.rank + l] *
                               right[static_cast<std::size_t>(l) * c.n + j];
                    }
                    matrix[static_cast<std::size_t>(i) * c.n + j] = sum;
                }
            }
        }
        const Decomposition d = Decompose(c.m, c.n, matrix);
        ExpectSoundDecomposition(d);
        // A backward-stable decomposition moves each singular value by at most
        // the backward error (Weyl): a few roundings of the largest one.
        const std::vector<double> reference = ReferenceSingularValues(c.m, c.n, matrix);
        const double tol = 4.0 * std::max(c.m, c.n) * FLT_EPSILON * reference[0];
        for (int j = 0; j < std::min(c.m, c.n); ++j)
            EXPECT_NEAR(d.S(j), reference[static_cast<std::size_t>(j)], tol) << "s" << j;
    }
}

TEST(MathClassSvd, GradedColumnsKeepTheirRelativeOrder) {
    // Columns scaled over eight decades: the small singular values are still
    // found to within the float rounding of the largest, and sorted.
    const int m = 10;
    const int n = 6;
    std::mt19937 generator(7u);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> matrix(static_cast<std::size_t>(m) * n);
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < n; ++j) {
            matrix[static_cast<std::size_t>(i) * n + j] =
                uniform(generator) * std::pow(10.0f, -8.0f * static_cast<float>(j) / static_cast<float>(n - 1));
        }
    }
    const Decomposition d = Decompose(m, n, matrix);
    ExpectSoundDecomposition(d);
    const std::vector<double> reference = ReferenceSingularValues(m, n, matrix);
    for (int j = 0; j < n; ++j) {
        EXPECT_NEAR(d.S(j), reference[static_cast<std::size_t>(j)], 4.0 * m * FLT_EPSILON * reference[0]);
    }
}

TEST(MathClassSvd, NearlyEqualSingularValuesConverge) {
    // Blocks whose two singular values lie a few float roundings apart: the
    // Wilkinson shift is then as large as their gap, and a shift of the wrong
    // sign made the sweeps cycle until the budget ran out.
    const float a = 1045.0f;
    struct Case {
        std::string name;
        int m;
        int n;
        std::vector<float> matrix;
        std::vector<double> values;  // closed form, decreasing (empty: reference only)
    };
    const Case cases[] = {
        // One data row g below an identity constraint a·I: AᵀA = ggᵀ + a²I has
        // eigenvalues a² + |g|² and a² twice (g⊥).
        {"data row and identity constraint",
         4,
         3,
         {0.75f, 0.5f, 0.375f, a, 0, 0, 0, a, 0, 0, 0, a},
         {std::sqrt(1045.0 * 1045.0 + 0.953125), 1045.0, 1045.0}},
        // [[s, e], [0, s + δ]] with e and δ a few units in the last place of s.
        {"3, 3 + 2 ulp", 2, 2, {3.0f, 0x1p-20f, 0.0f, 3.0f + 0x1p-21f}, {}},
        {"5, 5 + 1 ulp", 2, 2, {5.0f, 0x1p-19f, 0.0f, 5.0f + 0x1p-21f}, {}},
        {"7, 7 + 2 ulp", 2, 2, {7.0f, 3 * 0x1p-21f, 0.0f, 7.0f + 0x1p-20f}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decomposition d = Decompose(c.m, c.n, c.matrix);
        ExpectSoundDecomposition(d);
        const std::vector<double> reference = ReferenceSingularValues(c.m, c.n, c.matrix);
        for (int j = 0; j < std::min(c.m, c.n); ++j) {
            const double tol = 4 * FLT_EPSILON * reference[0];
            EXPECT_NEAR(d.S(j), reference[static_cast<std::size_t>(j)], tol) << "s" << j;
            if (!c.values.empty()) {
                EXPECT_NEAR(d.S(j), c.values[static_cast<std::size_t>(j)], tol) << "s" << j;
            }
        }
    }
}

TEST(MathClassSvd, SweepBudgetEndsAnIterationThatCannotConverge) {
    // A NaN never passes a negligibility test, so every QR sweep leaves the
    // block open: after 60 sweeps the routine gives up with −1 instead of
    // looping, and still arranges its state in a.
    std::vector<float> matrix = {1, 2, 3, 4, 5, 6};
    matrix[4] = std::numeric_limits<float>::quiet_NaN();
    const Decomposition d = Decompose(3, 2, matrix);
    EXPECT_EQ(d.result, -1);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 2; ++j) {
            if (j != i && j != i + 1) {
                EXPECT_EQ(d.a[static_cast<std::size_t>(i) * 2 + j], 0.0f);
            }
        }
    }
}

TEST(MathClassSvd, ValuesBeyondSinglePrecisionAreNoSuccess) {
    // The reflections' norms of entries near the single-precision maximum
    // overflow; the routine ends (no hang) and does not report success.
    const float big = 3e38f;
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::vector<float>> cases = {{big, big, big, big}, {big, -big, big, big}, {1, 2, inf, 4}};
    for (const auto& matrix : cases) EXPECT_EQ(Decompose(2, 2, matrix).result, -1);
    // The norms are sums of squares: up to about 1e19 the entries decompose.
    const Decomposition d = Decompose(2, 2, {0, 1e17f, 1e18f, 0});
    EXPECT_EQ(d.result, 1);
    EXPECT_EQ(d.a[0], 1e18f);
    EXPECT_EQ(d.a[3], 1e17f);
}

TEST(MathClassSvd, EmptyMatrixIsLeftAlone) {
    float u = kUntouched;
    float v = kUntouched;
    EXPECT_EQ(MathClass::Svd(nullptr, 0, 3, &u, &v, 1e-7f, 4), 1);
    EXPECT_EQ(MathClass::Svd(nullptr, 2, 0, &u, &v, 1e-7f, 3), 1);
    EXPECT_EQ(u, kUntouched);
    EXPECT_EQ(v, kUntouched);
}

TEST(MathClassSvdArrange, WideMatrixGetsTheLastSuperdiagonal) {
    // m < n: the bidiagonal has one more superdiagonal value than rows, and it
    // lands at element (m − 1, m); V comes back transposed.
    std::vector<float> a(2 * 3, 0.0f);
    const float s[3] = {5, 4, 0};
    const float e[3] = {3, 2, 0};
    std::vector<float> v = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    MathClass::SvdArrange(a.data(), e, s, v.data(), 2, 3);
    EXPECT_EQ(a, (std::vector<float>{5, 3, 0, 0, 4, 2}));
    EXPECT_EQ(v, (std::vector<float>{1, 4, 7, 2, 5, 8, 3, 6, 9}));
}

TEST(MathClassGivens, RotationsAndReconstructionValues) {
    const float r2 = std::sqrt(2.0f);
    struct Case {
        float f, g;        // in
        float d, c, s, z;  // expected out
    };
    const Case cases[] = {
        {0, 0, 0, 1, 0, 1},               // nothing to rotate
        {3, 4, 5, 0.6f, 0.8f, 1 / 0.6f},  // |g| ≥ |f|: d takes g's sign, z = 1/c
        {-4, 3, -5, 0.8f, -0.6f, -0.6f},  // |f| > |g|: d takes f's sign, z = s
        {2, 0, 2, 1, 0, 0},
        {-5, 0, -5, 1, 0, 0},
        {0, -2, -2, 0, 1, 1},                // cosine 0: z = 1
        {3, 3, 3 * r2, 1 / r2, 1 / r2, r2},  // a tie goes to g
        {3, -3, -3 * r2, -1 / r2, 1 / r2, -r2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("f = " + std::to_string(c.f) + ", g = " + std::to_string(c.g));
        float fg[2] = {c.f, c.g};
        float cs[2] = {-9, -9};
        MathClass::Givens(fg, cs);
        EXPECT_FLOAT_EQ(fg[0], c.d);
        EXPECT_FLOAT_EQ(cs[0], c.c);
        EXPECT_FLOAT_EQ(cs[1], c.s);
        EXPECT_FLOAT_EQ(fg[1], c.z);
        // It is a rotation that takes (f, g) to (d, 0).
        EXPECT_NEAR(cs[0] * cs[0] + cs[1] * cs[1], 1.0f, 2 * FLT_EPSILON);
        EXPECT_NEAR(cs[0] * c.f + cs[1] * c.g, fg[0], 2 * FLT_EPSILON * std::fabs(fg[0]));
        EXPECT_NEAR(cs[0] * c.g - cs[1] * c.f, 0.0f, 2 * FLT_EPSILON * std::fabs(fg[0]));
        // z alone gives the rotation back: |z| < 1 is the sine (cosine > 0),
        // |z| > 1 the reciprocal cosine (sine ≥ 0). z = 1 stands both for the
        // identity and for a quarter turn, so it is left out here.
        const float z = fg[1];
        if (z == 1.0f) continue;
        const float c2 = std::fabs(z) < 1.0f ? std::sqrt(1.0f - z * z) : 1.0f / z;
        const float s2 = std::fabs(z) < 1.0f ? z : std::sqrt(1.0f - c2 * c2);
        EXPECT_NEAR(c2, cs[0], 4 * FLT_EPSILON);
        EXPECT_NEAR(s2, cs[1], 4 * FLT_EPSILON);
    }
}

}  // namespace
