// The non-negative solvers, checked by their optimality conditions on the kept
// unknowns (the normal equations solved by LAPACK), closed forms, limits and
// their failure conventions.
#include "ComClass/inversion/Solvers.h"

#include "../AllocationFailure.h"
#include "../MatrixSupport.h"
#include "../NonNegativeReference.h"
#include "support/TempDirTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using zelt_test::Matrix;

constexpr double kSentinel = -12345.0;

enum class Family { Flattest, Smoothest, MinimumLength, NonNegative };

struct SolverCase {
    const char* name;
    zelt::inversion::SolverEntry* entry;              // without offset
    zelt::inversion::OffsetSolverEntry* offsetEntry;  // with offset
    Family family;
    bool noiseScaled;  // weight GAMA * SIGMA / Y(1)
    std::int32_t allocationFailure, decompositionFailure;
    bool Offset() const { return offsetEntry != nullptr; }
    // Relative accuracy of the model: the decomposition of the minimum-length
    // and non-negative solutions stops at a relative 1E-7, the regularised
    // solutions invert their normal matrix to 1E-15.
    double Accuracy() const { return family == Family::MinimumLength || family == Family::NonNegative ? 1e-6 : 1e-9; }
};

const SolverCase kSolvers[] = {
    {"SVD_SIMPLE_WITHOUTD", SVD_SIMPLE_WITHOUTD, nullptr, Family::Flattest, true, 1, 1},
    {"SVD_SMOOTH_WITHOUTD", SVD_SMOOTH_WITHOUTD, nullptr, Family::Smoothest, false, 1, 1},
    {"SVD_SIMPLE_WITHD", nullptr, SVD_SIMPLE_WITHD, Family::Flattest, true, 1, 1},
    {"SVD_SMOOTH_WITHD", nullptr, SVD_SMOOTH_WITHD, Family::Smoothest, true, 1, 1},
    {"SVD_MINLEN_WITHOUTD", SVD_MINLEN_WITHOUTD, nullptr, Family::MinimumLength, true, 10, 11},
    {"SVD_MINLEN_WITHD", nullptr, SVD_MINLEN_WITHD, Family::MinimumLength, true, 1, 1},
    {"NNLS", NNLS, nullptr, Family::NonNegative, false, 1, 1},
};

struct Outcome {
    std::vector<double> x;
    double d;
    double gama;
    std::int32_t ierr;
};

// The call itself, allocating nothing: X and D are passed in o.
void Call(const SolverCase& s, const Matrix& a, const std::vector<double>& y, const std::vector<double>& labels,
          Outcome& o) {
    if (s.Offset())
        s.offsetEntry(a.data.data(), o.x.data(), &o.d, y.data(), &a.rows, &a.cols, labels.data(), &o.gama, &o.ierr);
    else s.entry(a.data.data(), o.x.data(), y.data(), &a.rows, &a.cols, labels.data(), &o.gama, &o.ierr);
}

// The program's labels 0 .. n-1.
std::vector<double> Labels(int n) {
    std::vector<double> labels(static_cast<std::size_t>(n));
    std::iota(labels.begin(), labels.end(), 0.0);
    return labels;
}

// One call; X and D start as kSentinel.
Outcome Solve(const SolverCase& s, const Matrix& a, const std::vector<double>& y, double gama, std::int32_t ierr = 0,
              const std::vector<double>& labels = {}) {
    Outcome o{std::vector<double>(static_cast<std::size_t>(a.cols), kSentinel), kSentinel, gama, ierr};
    Call(s, a, y, labels.empty() ? Labels(a.cols) : labels, o);
    return o;
}

std::vector<double> Times(const Matrix& a, const std::vector<double>& x) {
    Matrix column(a.cols, 1);
    column.data = x;
    return zelt_test::Product(a, column).data;
}

// The kept kernel: the chosen columns of a, and the offset's column of ones.
Matrix KeptKernel(const Matrix& a, const std::vector<int>& kept, bool offset) {
    Matrix ak(a.rows, static_cast<int>(kept.size()) + (offset ? 1 : 0), 1.0);
    for (std::size_t c = 0; c < kept.size(); ++c)
        for (int i = 1; i <= a.rows; ++i) ak(i, static_cast<int>(c) + 1) = a(i, kept[c]);
    return ak;
}

// The spread of the residuals of the least-squares fit of y by ak, about
// their own mean.
double LeastSquaresSpread(const Matrix& ak, const std::vector<double>& y) {
    const Matrix at = zelt_test::Transpose(ak);
    const std::vector<double> fit = zelt_test::ReferenceSolve(zelt_test::Product(at, ak), Times(at, y));
    const std::vector<double> pred = Times(ak, fit);
    double mean = 0.0;
    for (std::size_t i = 0; i < y.size(); ++i) mean += (y[i] - pred[i]) / static_cast<double>(y.size());
    double sum = 0.0;
    for (std::size_t i = 0; i < y.size(); ++i) sum += (y[i] - pred[i] - mean) * (y[i] - pred[i] - mean);
    return std::sqrt(sum / static_cast<double>(y.size()));
}

// The model over the kept unknowns that each solver's optimality condition
// defines, solved by LAPACK:
//   regularised:     (AK^T AK + GW * DIFF^T DIFF) x = AK^T y, DIFF over the
//                    kept amplitudes in their order, the offset unpenalised;
//   minimum length:  (AK^T AK + ALPHA * I) x = AK^T y;
//   non-negative:    AK^T AK x = AK^T y.
// GW and ALPHA are GAMA, or GAMA * SIGMA / y(1) with SIGMA the spread of the
// least-squares residuals of AK.
std::vector<double> ReferenceModel(const SolverCase& s, const Matrix& a, const std::vector<double>& y, double gama,
                                   const std::vector<int>& kept) {
    const Matrix ak = KeptKernel(a, kept, s.Offset());
    const Matrix at = zelt_test::Transpose(ak);
    Matrix normal = zelt_test::Product(at, ak);
    const double weight = s.noiseScaled && gama != 0.0 ? gama * LeastSquaresSpread(ak, y) / y[0] : gama;
    const int amplitudes = static_cast<int>(kept.size());
    if (s.family == Family::Flattest || s.family == Family::Smoothest) {
        const std::vector<double> stencil =
            s.family == Family::Flattest ? std::vector<double>{-1, 1} : std::vector<double>{1, -2, 1};
        const int order = static_cast<int>(stencil.size()) - 1;
        Matrix diff(std::max(1, amplitudes - order), ak.cols);
        for (int r = 1; r + order <= amplitudes; ++r)
            for (int p = 0; p <= order; ++p) diff(r, r + p) = stencil[static_cast<std::size_t>(p)];
        const Matrix roughness = zelt_test::Product(zelt_test::Transpose(diff), diff);
        for (std::size_t e = 0; e < normal.data.size(); ++e) normal.data[e] += weight * roughness.data[e];
    } else if (s.family == Family::MinimumLength) {
        for (int i = 1; i <= ak.cols; ++i) normal(i, i) += weight;
    }
    return zelt_test::ReferenceSolve(normal, Times(at, y));
}

std::vector<int> NonZero(const std::vector<double>& x) {
    std::vector<int> kept;
    for (std::size_t j = 0; j < x.size(); ++j)
        if (x[j] != 0.0) kept.push_back(static_cast<int>(j) + 1);
    return kept;
}

double MaxAbs(const std::vector<double>& v) {
    double m = 0.0;
    for (double e : v) m = std::max(m, std::fabs(e));
    return m;
}

// Every solve runs in a temporary directory: NNLS and SVD_MINLEN_WITHOUTD
// write "A.txt", SVD_SMOOTH_WITHOUTD its dumps.
class Solvers : public zelt_test::TempDirTest {};

// A test problem: a random kernel (entries in [-1, 1]), a model that is zero
// over a stretch (so that noise drives some estimates negative), an offset
// when the solver fits one, and Gaussian noise.
struct Problem {
    Matrix a;
    std::vector<double> y;
};

Problem MakeProblem(int ndata, int nunk, unsigned seed, bool offset, double noise, double kernelSize = 1.0) {
    Problem p{zelt_test::RandomMatrix(ndata, nunk, seed), {}};
    for (double& v : p.a.data) v *= kernelSize;
    std::vector<double> truth(static_cast<std::size_t>(nunk));
    for (int j = 0; j < nunk; ++j) truth[static_cast<std::size_t>(j)] = std::max(0.0, std::sin(6.0 * j / nunk));
    p.y = Times(p.a, truth);
    std::mt19937 engine(seed + 1);
    std::normal_distribution<double> gauss(0.0, noise);
    for (double& v : p.y) v += (offset ? 2.0 : 0.0) + gauss(engine);
    return p;
}

// The solution over the kept unknowns as ReferenceModel gives it.
std::vector<double> Solution(const Outcome& o, bool offset) {
    std::vector<double> x;
    for (double v : o.x)
        if (v != 0.0) x.push_back(v);
    if (offset) x.push_back(o.d);
    return x;
}

TEST_F(Solvers, KeptUnknownsSatisfyTheOptimalityConditionAndRemovedOnesAreZero) {
    struct Case {
        int ndata, nunk;
        unsigned seed;
        double gama;
        // Fewer data than unknowns: the plain solution fits exactly, so weights
        // scaled by its residuals vanish; only the fixed weight is checked.
        bool wide;
        // Entries up to this size: beside a kernel of 2.5, the offset's column
        // of ones is not the kernel's height, which the minimum-length
        // solver's damping of the offset tells apart.
        double kernelSize;
    };
    const Case cases[] = {{40, 12, 11, 0.4, false, 2.5}, {20, 30, 23, 0.05, true, 1.0}};
    for (const Case& c : cases) {
        for (const SolverCase& s : kSolvers) {
            if (c.wide && (s.noiseScaled || s.family == Family::NonNegative)) continue;
            SCOPED_TRACE(std::string(s.name) + " " + std::to_string(c.ndata) + "x" + std::to_string(c.nunk));
            const Problem p = MakeProblem(c.ndata, c.nunk, c.seed, s.Offset(), 0.05, c.kernelSize);
            const Outcome o = Solve(s, p.a, p.y, c.gama, 7);
            EXPECT_EQ(o.ierr, 7);  // a caller's non-zero status survives a success
            const std::vector<int> kept = NonZero(o.x);
            EXPECT_LT(kept.size(), o.x.size());  // something was eliminated
            for (double v : o.x) EXPECT_GE(v, 0.0);

            if (s.family == Family::NonNegative) {
                EXPECT_EQ(o.gama, 0.0);
                // Removed unknowns too: none of them would lower the misfit.
                EXPECT_LT(zelt_test::KktViolation(p.a, p.y, o.x), 1e-10);
            }
            // Halvings change the weight between passes; these solvers keep
            // GAMA on these data (with the offset the residuals have mean 0).
            if (s.noiseScaled) {
                ASSERT_EQ(o.gama, c.gama);
            }
            const std::vector<double> ref = ReferenceModel(s, p.a, p.y, o.gama, kept);
            const std::vector<double> got = Solution(o, s.Offset());
            ASSERT_EQ(got.size(), ref.size());
            for (std::size_t k = 0; k < ref.size(); ++k) EXPECT_NEAR(got[k], ref[k], s.Accuracy() * MaxAbs(ref)) << k;

            if (s.Offset() && s.family != Family::MinimumLength) {
                // The unpenalised offset makes the residuals sum to zero.
                const std::vector<double> pred = Times(p.a, o.x);
                double mean = 0.0;
                for (std::size_t i = 0; i < p.y.size(); ++i) mean += (p.y[i] - pred[i]) / c.ndata;
                EXPECT_NEAR(o.d, mean, 1e-10 * MaxAbs(p.y));
            }
        }
    }
}

TEST_F(Solvers, DiagonalKernelGivesNnlsTheClippedQuotients) {
    const std::vector<double> d = {2, -1, 0.5, 4, 1, 3};
    const std::vector<double> y = {3, 2, -1, 8, -0.5, 0};
    const Outcome o = Solve(kSolvers[6], zelt_test::Diagonal(d), y, 5.0);
    EXPECT_EQ(o.gama, 0.0);
    EXPECT_EQ(o.ierr, 0);
    for (std::size_t j = 0; j < d.size(); ++j) {
        const double expected = std::max(0.0, y[j] / d[j]);
        if (expected == 0.0) EXPECT_EQ(o.x[j], 0.0) << j;
        else EXPECT_NEAR(o.x[j], expected, 1e-14 * expected) << j;
    }
}

// The columns of a problem, then its rows with their data, scaled by 10^u,
// u uniform in [-decades, decades].
void ScaleColumnsAndRows(Problem& p, double columnDecades, double rowDecades, std::mt19937& engine) {
    std::uniform_real_distribution<double> column(-columnDecades, columnDecades), row(-rowDecades, rowDecades);
    for (int j = 1; j <= p.a.cols; ++j) {
        const double scale = std::pow(10.0, column(engine));
        for (int i = 1; i <= p.a.rows; ++i) p.a(i, j) *= scale;
    }
    for (int i = 1; i <= p.a.rows; ++i) {
        const double scale = std::pow(10.0, row(engine));
        for (int j = 1; j <= p.a.cols; ++j) p.a(i, j) *= scale;
        p.y[static_cast<std::size_t>(i - 1)] *= scale;
    }
}

// A drawn problem (entries and data standard normal) whose columns are scaled
// by 10^u, u uniform in [-decades, decades].
Problem GradedProblem(int ndata, int nunk, double columnDecades, unsigned seed) {
    std::mt19937 engine(seed);
    std::normal_distribution<double> gauss(0.0, 1.0);
    Problem p{Matrix(ndata, nunk), std::vector<double>(static_cast<std::size_t>(ndata))};
    for (double& v : p.a.data) v = gauss(engine);
    for (double& v : p.y) v = gauss(engine);
    ScaleColumnsAndRows(p, columnDecades, 0.0, engine);
    return p;
}

// A drawn problem y = A x + 10 % noise (entries of A and x standard normal,
// x's negative values set to 0; the noise relative to the rms of A x), whose
// columns, then rows with their data, are scaled by 10^u, u uniform in
// [-decades, decades].
Problem GradedFit(int ndata, int nunk, double columnDecades, double rowDecades, unsigned seed) {
    std::mt19937 engine(seed);
    std::normal_distribution<double> gauss(0.0, 1.0);
    Problem p{Matrix(ndata, nunk), {}};
    for (double& v : p.a.data) v = gauss(engine);
    std::vector<double> truth(static_cast<std::size_t>(nunk));
    for (double& v : truth) v = std::max(0.0, gauss(engine));
    p.y = Times(p.a, truth);
    double rms = 0.0;
    for (double v : p.y) rms += v * v / ndata;
    rms = std::sqrt(rms);
    for (double& v : p.y) v += 0.1 * rms * gauss(engine);
    ScaleColumnsAndRows(p, columnDecades, rowDecades, engine);
    return p;
}

double Norm(const std::vector<double>& v) {
    double sum = 0.0;
    for (double e : v) sum += e * e;
    return std::sqrt(sum);
}

// NNLS judges each unknown against the rounding of its own column: beside
// columns of 1e8 the gradient of a column of 1e-8 that would still lower the
// misfit is seen, so that the optimum is reached whatever the scales of the
// columns. Held against the independent active-set fit, run on unit columns,
// and by the optimality conditions, each gradient element relative to its own
// column. (Rows of different scales hide the small rows' gradient from both
// checks: they are held against every active set below.)
TEST_F(Solvers, NnlsReachesTheOptimumWhateverTheScalesOfItsColumns) {
    struct Case {
        const char* name;
        int ndata, nunk;
        double columnDecades;
    };
    const Case cases[] = {
        {"tall, columns 10^+-4", 40, 15, 4}, {"tall, columns 10^+-6", 40, 15, 6}, {"tall, columns 10^+-8", 40, 15, 8},
        {"wide, columns 10^+-4", 15, 40, 4}, {"wide, columns 10^+-8", 15, 40, 8},
    };
    unsigned seed = 100;
    for (const Case& c : cases) {
        for (int draw = 0; draw < 5; ++draw) {
            const std::string where = std::string(c.name) + ", draw " + std::to_string(draw);
            const Problem p = GradedProblem(c.ndata, c.nunk, c.columnDecades, seed++);
            const zelt_test::NonNegativeFit optimum = zelt_test::LawsonHanson(p.a, p.y);
            ASSERT_TRUE(optimum.converged) << where;
            const Outcome o = Solve(kSolvers[6], p.a, p.y, 0.0);
            ASSERT_EQ(o.ierr, 0) << where;
            for (double v : o.x) ASSERT_GE(v, 0.0) << where;
            const double misfit = std::sqrt(zelt_test::SquaredMisfit(p.a, p.y, o.x));
            EXPECT_LE(misfit, (1.0 + 1e-6) * std::sqrt(optimum.residual) + 1e-12 * Norm(p.y)) << where;
            EXPECT_LT(zelt_test::KktViolation(p.a, p.y, o.x), 1e-12) << where;
        }
    }
}

// Data weighted by their own errors give rows of widely different scales.
// NNLS judges the gradient of a removed unknown by the part of its column and
// of the data that the kept columns cannot reach, so that the small rows'
// share is not lost in the rounding of the large ones: it reaches the
// optimum of every active set, tried in long double, to within 100 units of
// rounding of |y|, with rows and columns scaled by up to 10^+-8. The drawn
// problems are y = A x + 10 % noise with x >= 0 before the scaling, so that
// the wide ones are fitted exactly; one more is a small problem whose rows
// have the scales 1e3, 1 and 1e-4, where NNLS stopped at 3.8 times the
// optimum misfit.
TEST_F(Solvers, NnlsReachesTheBestActiveSetWhateverTheScalesOfItsRows) {
    struct Case {
        const char* name;
        int ndata, nunk;
        double columnDecades, rowDecades;
    };
    const Case cases[] = {
        {"wide, rows 10^+-4", 6, 12, 0, 4},
        {"wide, rows 10^+-8", 6, 12, 0, 8},
        {"wide, rows and columns 10^+-8", 6, 12, 8, 8},
        {"tall, rows 10^+-8", 12, 8, 0, 8},
        {"tall, rows and columns 10^+-8", 12, 8, 8, 8},
    };
    std::vector<std::pair<std::string, Problem>> problems;
    {
        Problem p{Matrix(3, 6), {4100, 1.04, -1.3e-05}};
        const double rows[3][6] = {{1300, -1300, 6400, 1000, -5400, 3600},
                                   {1.3, 0.95, -0.7, -1.27, -0.62, 0.04},
                                   {-0.000233, -2.2e-05, -0.000125, -7.3e-05, -5.4e-05, -3.2e-05}};
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 6; ++j) p.a(i, j) = rows[i - 1][j - 1];
        problems.emplace_back("rows of 1e3, 1 and 1e-4", p);
    }
    unsigned seed = 500;
    for (const Case& c : cases)
        for (int draw = 0; draw < 8; ++draw)
            problems.emplace_back(std::string(c.name) + ", draw " + std::to_string(draw),
                                  GradedFit(c.ndata, c.nunk, c.columnDecades, c.rowDecades, seed++));
    for (const auto& [where, p] : problems) {
        const zelt_test::ActiveSetOptimum optimum = zelt_test::BestOverActiveSets(p.a, p.y);
        const Outcome o = Solve(kSolvers[6], p.a, p.y, 0.0);
        ASSERT_EQ(o.ierr, 0) << where;
        for (double v : o.x) ASSERT_GE(v, 0.0) << where;
        const long double misfit = zelt_test::LongMisfit(p.a, p.y, o.x);
        const long double rounding = 100.0L * std::numeric_limits<double>::epsilon() * Norm(p.y);
        EXPECT_LE(misfit, optimum.misfit + rounding) << where;
        // No feasible model fits better than the optimum: the reference's own check.
        EXPECT_GE(misfit, optimum.misfit - rounding) << where;
    }
}

// The smallest column, 1e-4 beside 1e5: its gradient w = 2e-4 lay below a
// tolerance drawn from the whole kernel (7e-4), and NNLS stopped at a misfit
// of a tenth of |Y| with the column left out. Columns 2 and 3 alone fit Y
// exactly with positive values (by hand: 3684.2 and 115.79).
TEST_F(Solvers, NnlsBringsBackASmallColumnBesideALargeOne) {
    Matrix a(2, 3);
    const double rows[2][3] = {{-4e4, -3e-4, 0.07}, {-9e4, 1e-4, 0.04}};
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 3; ++j) a(i, j) = rows[i - 1][j - 1];
    const std::vector<double> y = {7, 5};
    const Outcome o = Solve(kSolvers[6], a, y, 0.0);
    ASSERT_EQ(o.ierr, 0);
    for (double v : o.x) EXPECT_GE(v, 0.0);
    EXPECT_LT(std::sqrt(zelt_test::SquaredMisfit(a, y, o.x)), 1e-12 * Norm(y));
}

TEST_F(Solvers, ResultsDoNotChangeWhenKernelAndDataAreRescaled) {
    // Data in V instead of nV: kernel and data scale by c, and GAMA, which
    // weighs against A^T A, by c^2. The model stays, the offset scales by c.
    // (Beside a column of ones for the offset, the regularised solvers would
    // lose every amplitude of this kernel of 1e-9.) The minimum-length solver
    // with offset damps D through a column of ones, in the units of Y: its
    // balance between D and the amplitudes is not meant to stay.
    const double c = 1e-9;
    for (const SolverCase& s : kSolvers) {
        if (s.Offset() && s.family == Family::MinimumLength) continue;
        SCOPED_TRACE(s.name);
        const Problem p = MakeProblem(30, 10, 5, s.Offset(), 0.1);
        Problem scaled = p;
        for (double& v : scaled.a.data) v *= c;
        for (double& v : scaled.y) v *= c;
        const Outcome o = Solve(s, p.a, p.y, 0.8);
        const Outcome q = Solve(s, scaled.a, scaled.y, 0.8 * c * c);
        ASSERT_EQ(o.ierr, 0);
        ASSERT_EQ(q.ierr, 0);
        EXPECT_EQ(NonZero(q.x), NonZero(o.x));
        for (std::size_t j = 0; j < o.x.size(); ++j) EXPECT_NEAR(q.x[j], o.x[j], 1e-9 * MaxAbs(o.x)) << j;
        if (s.Offset()) {
            EXPECT_NEAR(q.d / c, o.d, 1e-9 * std::fabs(o.d));
        }
        EXPECT_NEAR(q.gama / (c * c), o.gama, 1e-12 * o.gama);
    }
}

TEST_F(Solvers, FailingChiSquareHalvesGamaThreeTimes) {
    // Without rows of DIFF (one unknown flattest, two smoothest) the model is
    // the least-squares fit whatever GAMA; its residuals' mean stands out
    // against their spread, so every test fails and GAMA comes back as 1/8.
    struct Case {
        int solver;
        std::vector<std::vector<double>> columns;
        std::vector<double> y;
    };
    const Case cases[] = {
        {0, {{1, 2, 3, 4}}, {2, 2, 3, 4}},
        {1, {{1, 4, 0, 0}, {0, 4, 0, 1}}, {5, 5, 6, 6}},
    };
    for (const Case& c : cases) {
        const SolverCase& s = kSolvers[c.solver];
        SCOPED_TRACE(s.name);
        Matrix a(4, static_cast<int>(c.columns.size()));
        for (std::size_t j = 0; j < c.columns.size(); ++j)
            std::copy(c.columns[j].begin(), c.columns[j].end(), &a.data[4 * j]);
        const Outcome o = Solve(s, a, c.y, 1.0);
        EXPECT_EQ(o.gama, 0.125);
        std::vector<int> all(static_cast<std::size_t>(a.cols));
        std::iota(all.begin(), all.end(), 1);
        const std::vector<double> ref = ReferenceModel(kSolvers[6], a, c.y, 0.0, all);
        for (double v : ref) ASSERT_GT(v, 0.0);
        for (std::size_t j = 0; j < ref.size(); ++j) EXPECT_NEAR(o.x[j], ref[j], 1e-12 * MaxAbs(ref));
    }
}

TEST_F(Solvers, LastAmplitudeRemovedGivesZeroModelAndTheMeanAsOffset) {
    // One unknown whose fit is negative: it leaves, nothing is left to solve.
    // For the smoothest solvers DIFF would have a negative number of rows.
    Matrix a(5, 1);
    std::vector<double> y(5);
    const double wiggle[5] = {0.1, -0.1, 0.05, 0.0, -0.05};
    for (int i = 1; i <= 5; ++i) a(i, 1) = i;
    for (const SolverCase& s : kSolvers) {
        SCOPED_TRACE(s.name);
        for (int i = 1; i <= 5; ++i) y[static_cast<std::size_t>(i - 1)] = (s.Offset() ? 10.0 : 0.0) - i + wiggle[i - 1];
        const Outcome o = Solve(s, a, y, 0.5);
        EXPECT_EQ(o.ierr, 0);
        EXPECT_EQ(o.x[0], 0.0);
        if (s.Offset()) {
            EXPECT_DOUBLE_EQ(o.d, (y[0] + y[1] + y[2] + y[3] + y[4]) / 5.0);
        }
    }
}

TEST_F(Solvers, ZeroFirstDatumFailsOnlyWhereItWouldDivideANonZeroGama) {
    // GAMA / (Y(1) / SIGMA) has no value for Y(1) = 0. A zero GAMA weighs
    // nothing (plain least squares with elimination); the smoothest solver
    // without offset and NNLS do not divide by Y(1).
    for (const SolverCase& s : kSolvers) {
        for (double gama : {0.5, 0.0}) {
            SCOPED_TRACE(std::string(s.name) + " GAMA " + std::to_string(gama));
            Problem p = MakeProblem(30, 6, 17, s.Offset(), 0.05);
            p.y[0] = 0.0;
            const Outcome o = Solve(s, p.a, p.y, gama);
            if (s.noiseScaled && gama != 0.0) {
                // Refused with the plain failure status: nothing failed to allocate.
                EXPECT_EQ(o.ierr, 1);
                EXPECT_EQ(o.x, std::vector<double>(6, kSentinel));
                EXPECT_EQ(o.d, kSentinel);
                EXPECT_EQ(o.gama, gama);
                continue;
            }
            EXPECT_EQ(o.ierr, 0);
            const std::vector<double> ref = ReferenceModel(s, p.a, p.y, o.gama, NonZero(o.x));
            const std::vector<double> got = Solution(o, s.Offset());
            for (std::size_t k = 0; k < ref.size(); ++k) EXPECT_NEAR(got[k], ref[k], s.Accuracy() * MaxAbs(ref)) << k;
        }
    }
}

class SolverFailures : public zelt_test::TempDirTest {};

TEST_F(SolverFailures, RefusedCallsSetTheStatusAndLeaveEverything) {
    // Counts that cannot be used, and a kernel or data holding NaN or an
    // infinity: status 1 (for SVD_MINLEN_WITHOUTD too: nothing failed to
    // allocate or to decompose), checked before anything is written.
    struct Case {
        const char* what;
        std::int32_t ndata, nunk;
        int kernelRow, kernelColumn;  // 0: the kernel is finite
        int datum;                    // 0: the data are finite
        double value;                 // the non-finite value
    };
    const Case cases[] = {
        {"no data", 0, 3, 0, 0, 0, 0.0},         {"no unknowns", 3, 0, 0, 0, 0, 0.0},
        {"negative count", -2, 3, 0, 0, 0, 0.0}, {"U not addressable", 50000, 3, 0, 0, 0, 0.0},
        {"kernel with NaN", 4, 3, 2, 2, 0, NAN}, {"kernel with Inf", 4, 3, 4, 3, 0, INFINITY},
        {"first datum NaN", 4, 3, 0, 0, 1, NAN}, {"datum with -Inf", 4, 3, 0, 0, 3, -INFINITY},
    };
    for (const Case& c : cases) {
        for (const SolverCase& s : kSolvers) {
            SCOPED_TRACE(std::string(s.name) + ": " + c.what);
            Matrix a = zelt_test::RandomMatrix(4, 3, 3);
            if (c.kernelRow > 0) a(c.kernelRow, c.kernelColumn) = c.value;
            a.rows = c.ndata;
            a.cols = c.nunk;
            std::vector<double> y = {1, 2, 3, 4};
            if (c.datum > 0) y[static_cast<std::size_t>(c.datum - 1)] = c.value;
            const std::vector<double> labels = {0, 1, 2};
            Outcome o{std::vector<double>(3, kSentinel), kSentinel, 0.5, 0};
            Call(s, a, y, labels, o);
            EXPECT_EQ(o.ierr, 1);
            EXPECT_EQ(o.x, std::vector<double>(3, kSentinel));
            EXPECT_EQ(o.d, kSentinel);
            EXPECT_EQ(a.rows, c.ndata);
            EXPECT_EQ(a.cols, c.nunk);
            // A refused call touches nothing, not even NNLS's GAMA or a file.
            EXPECT_EQ(o.gama, 0.5);
            EXPECT_TRUE(std::filesystem::is_empty(dir_));
        }
    }
}

TEST_F(SolverFailures, GamaThatIsNotANumberFailsAndInfiniteDampingGivesTheZeroModel) {
    // GAMA is no datum: it is not refused up front, but a GAMA that is not a
    // number never gives a model. An infinite damping of the minimum-length
    // solvers, which damp the offset too, has its limit: everything 0.
    const Problem p = MakeProblem(20, 5, 37, false, 0.05);
    for (const SolverCase& s : kSolvers) {
        if (s.family == Family::NonNegative) continue;  // sets GAMA to 0 unread
        SCOPED_TRACE(s.name);
        const Outcome nan = Solve(s, p.a, p.y, NAN);
        EXPECT_NE(nan.ierr, 0);
        EXPECT_EQ(nan.x, std::vector<double>(5, kSentinel));
        EXPECT_EQ(nan.d, kSentinel);
        if (s.family != Family::MinimumLength) continue;
        const Outcome infinite = Solve(s, p.a, p.y, INFINITY);
        EXPECT_EQ(infinite.ierr, 0);
        EXPECT_EQ(infinite.x, std::vector<double>(5, 0.0));
        if (s.Offset()) {
            EXPECT_EQ(infinite.d, 0.0);
        }
    }
}

TEST_F(SolverFailures, AModelBeyondTheDoubleRangeIsAFailure) {
    // Finite data near the largest double: the least-squares model of a
    // kernel of 1e-10 is about 1e318, which no double holds (an offset takes
    // up at most their mean). Every solver reports the failure and leaves X
    // and D; none returns an infinite model.
    Matrix a = zelt_test::Identity(3);
    for (double& v : a.data) v *= 1e-10;
    const std::vector<double> y = {1e308, -1e308, 1.2e308};
    for (const SolverCase& s : kSolvers) {
        SCOPED_TRACE(s.name);
        const Outcome o = Solve(s, a, y, 0.0);
        EXPECT_NE(o.ierr, 0);
        EXPECT_EQ(o.x, std::vector<double>(3, kSentinel));
        EXPECT_EQ(o.d, kSentinel);
    }
}

TEST_F(SolverFailures, EveryFailedAllocationFailsTheCallWithTheCallersModelKept) {
    for (const SolverCase& s : kSolvers) {
        SCOPED_TRACE(s.name);
        Problem p = MakeProblem(12, 5, 29, s.Offset(), 0.2);
        const Outcome reference = Solve(s, p.a, p.y, 0.3);
        const std::vector<double> labels = Labels(5);
        ASSERT_LT(NonZero(reference.x).size(), 5u);  // the failures reach the passes after a removal
        // Every place that allocates, on its first and its last pass.
        Outcome probe{std::vector<double>(5, kSentinel), kSentinel, 0.3, 0};
        const zelt_test::AllocationSites sites =
            zelt_test::RecordAllocationSites([&] { Call(s, p.a, p.y, labels, probe); });
        int failures = 0;
        for (int nth : sites.nths) {
            Outcome o{std::vector<double>(5, kSentinel), kSentinel, 0.3, 0};
            testing::internal::CaptureStdout();
            {
                zelt_test::AllocationFailure failure(nth);
                Call(s, p.a, p.y, labels, o);
                EXPECT_TRUE(failure.Triggered()) << nth;
            }
            const std::string console = testing::internal::GetCapturedStdout();
            if (o.ierr == 0) {
                // A log record that could not be formed: left out, the solve goes on.
                EXPECT_EQ(o.x, reference.x) << nth;
                continue;
            }
            ++failures;
            EXPECT_TRUE(o.ierr == s.allocationFailure || o.ierr == s.decompositionFailure) << nth;
            // The decomposition's own storage: its console line, and its status.
            if (!console.empty()) {
                EXPECT_EQ(console, "CAN NOT ALLOCATE MEMORY\n") << nth;
            }
            EXPECT_EQ(o.x, std::vector<double>(5, kSentinel)) << nth;
            EXPECT_EQ(o.d, kSentinel) << nth;
        }
        EXPECT_GT(failures, 5);
    }
}

TEST_F(SolverFailures, LogThatCannotBeOpenedIsSkipped) {
    std::filesystem::create_directory(Path("A.txt"));
    for (const SolverCase& s : {kSolvers[4], kSolvers[6]}) {
        SCOPED_TRACE(s.name);
        const Problem p = MakeProblem(20, 6, 31, false, 0.05);
        const Outcome o = Solve(s, p.a, p.y, 0.2);
        EXPECT_EQ(o.ierr, 0);
        const std::vector<double> ref = ReferenceModel(s, p.a, p.y, o.gama, NonZero(o.x));
        const std::vector<double> got = Solution(o, false);
        ASSERT_EQ(got.size(), ref.size());
        for (std::size_t k = 0; k < ref.size(); ++k) EXPECT_NEAR(got[k], ref[k], s.Accuracy() * MaxAbs(ref)) << k;
    }
}

TEST_F(Solvers, LabelsAreMatchedExactlyAndTheFirstKeptOneWins) {
    // NNLS on the identity: the model is the data, clipped at 0.
    const Matrix identity = zelt_test::Identity(3);
    const std::vector<double> labels = {5, 7, 7};
    struct Case {
        std::vector<double> y, x;
    };
    const Case cases[] = {
        {{1, 2, 3}, {1, 2, 2}},   // both label-7 unknowns take the first one's value
        {{1, -2, 3}, {1, 3, 3}},  // the removed one's label is still kept by the third
    };
    for (const Case& c : cases) {
        const Outcome o = Solve(kSolvers[6], identity, c.y, 0.0, 0, labels);
        for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR(o.x[j], c.x[j], 1e-15) << j;
    }
}

}  // namespace
