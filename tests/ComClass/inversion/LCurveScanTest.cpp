// The L-curve scans: every table row against an independent Tikhonov solve at
// the row's parameter, the sequence of parameters and where it stops, the
// side files, and the failure paths.
#include "ComClass/inversion/LCurveScan.h"

#include "../AllocationFailure.h"
#include "TikhonovReference.h"
#include "support/TempDirTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace {

using zelt::inversion::Roughness;
using zelt_test::Lines;
using zelt_test::Matrix;
using zelt_test::ParseNumber;
using zelt_test::ParseNumbers;

const char* TableName(Roughness r) { return r == Roughness::SecondDifference ? "L2SMOOTH.txt" : "L2SIMPLE.txt"; }
int OrderOf(Roughness r) { return r == Roughness::SecondDifference ? 2 : 1; }

const std::string kSmoothHeader =
    " RNORM    XSMTH   XMINLEN   GAMA, RNORM+GAMA*XNORM  log10(RNORM)  log10(XSMOOTH)  log10(XMINLEN) "
    "RNORM*XSM   RN*XLEN  R^2+X^2  RNORM*XNORM*(R^2+X^2)";
const std::string kSimpleHeader =
    " RNORM   XNORM   GAMA RNORM+GAMA*XNORM   log10(RNORM) log10(XNORM) RNORM*XNORM R^2+X^2 "
    "RNORM*XNORM*(R^2+X^2)";

// One call through the exported entry, as the program makes it; its buffers
// are allocated before the call.
struct ScanCall {
    ScanCall(Roughness k, const Matrix& kernel, const std::vector<double>& data, double gamaIn = 123.0,
             std::int32_t ierrIn = 0)
        : kind(k), a(kernel), y(data), labels(static_cast<std::size_t>(kernel.cols)), gama(gamaIn), ierr(ierrIn),
          x(static_cast<std::size_t>(kernel.cols), -7.25) {
        for (std::size_t j = 0; j < labels.size(); ++j) labels[j] = static_cast<double>(j);
    }
    ScanCall& Run() {
        auto entry = kind == Roughness::SecondDifference ? OPTIMIZE_REGULARIZATION_PARAMETER_WITH_SVD_SMOOTH_WITHOUTD
                                                         : OPTIMIZE_REGULARIZATION_PARAMETER_WITH_SVD_SIMPLE_WITHOUTD;
        entry(a.data.data(), x.data(), y.data(), &a.rows, &a.cols, labels.data(), &gama, &ierr);
        return *this;
    }

    Roughness kind;
    const Matrix& a;
    const std::vector<double>& y;
    std::vector<double> labels;
    double gama;
    std::int32_t ierr;
    std::vector<double> x;  // the caller's model
};

ScanCall Scan(Roughness kind, const Matrix& a, const std::vector<double>& y, double gama = 123.0,
              std::int32_t ierr = 0) {
    ScanCall call(kind, a, y, gama, ierr);
    call.Run();
    return call;
}

// The rows of a table, each value read from its fixed 12-character field:
// one blank, then fields of E12.5 followed by two blanks.
std::vector<std::vector<double>> TableRows(const std::string& text, std::size_t columns) {
    std::vector<std::vector<double>> rows;
    const std::vector<std::string> lines = Lines(text);
    for (std::size_t l = 1; l < lines.size(); ++l) {
        const std::string& line = lines[l];
        EXPECT_EQ(line.substr(0, 1), " ");
        std::vector<double> row;
        for (std::size_t c = 0; c < columns; ++c) {
            const std::size_t at = 1 + 14 * c;
            EXPECT_GE(line.size(), at + 12) << line;
            if (line.size() < at + 12) break;
            EXPECT_NE(line[at + 11], ' ') << "right-aligned: " << line;
            row.push_back(ParseNumber(line.substr(at, 12)));
        }
        EXPECT_EQ(line.find_first_not_of(' ', 1 + 14 * columns), std::string::npos) << "extra values: " << line;
        rows.push_back(row);
    }
    return rows;
}

// An E12.5 value is good to five digits; allow for that and a little more.
void ExpectClose(double value, double reference, const std::string& what) {
    if (std::isinf(reference)) {
        EXPECT_EQ(value, reference) << what;
        return;
    }
    EXPECT_NEAR(value, reference, std::max(1e-4 * std::abs(reference), 1e-9)) << what;
}

double Sq(double v) { return v * v; }

// Every column of a row from independent norms at the row's GAMA.
void CheckRow(Roughness kind, const std::vector<double>& row, const Matrix& a, const std::vector<double>& y,
              const std::string& where) {
    const bool smooth = kind == Roughness::SecondDifference;
    const double gama = row[smooth ? 3 : 2];
    const Matrix d = zelt_test::DifferenceOperator(OrderOf(kind), a.cols);
    const std::vector<double> x = zelt_test::TikhonovSolve(a, y, d, gama);
    const double rnorm = zelt_test::SquaredResidual(a, x, y);
    const double rough = zelt_test::SquaredRoughness(d, x);
    const double length = zelt_test::SquaredNorm(x);
    const double objective = rnorm + gama * rough;
    const double r = std::log10(std::sqrt(rnorm)), xr = std::log10(std::sqrt(rough));
    const double logLogs = Sq(std::log10(std::abs(r))) + Sq(std::log10(std::abs(xr)));
    std::vector<double> expected;
    if (smooth)
        expected = {rnorm,
                    rough,
                    length,
                    gama,
                    objective,
                    r,
                    xr,
                    std::log10(std::sqrt(length)),
                    rough * rnorm,
                    length * rnorm,
                    logLogs,
                    objective * (r * r + xr * xr)};
    else expected = {rnorm, rough, gama, objective, r, xr, rough * rnorm, logLogs, objective * (r * r + xr * xr)};
    ASSERT_EQ(row.size(), expected.size()) << where;
    for (std::size_t c = 0; c < row.size(); ++c)
        ExpectClose(row[c], expected[c], where + " column " + std::to_string(c + 1));
}

std::vector<double> Spectrum(int count, double largest, double smallest) {
    std::vector<double> s(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k)
        s[static_cast<std::size_t>(k)] =
            largest * std::pow(smallest / largest, count == 1 ? 0.0 : double(k) / (count - 1));
    return s;
}

// Data: the kernel applied to a smooth model, plus a little deterministic noise.
std::vector<double> DataFor(const Matrix& a) {
    Matrix model(a.cols, 1);
    for (int j = 1; j <= a.cols; ++j) model(j, 1) = 1.0 + std::sin(0.3 * j);
    std::vector<double> y = zelt_test::Product(a, model).data;
    for (std::size_t i = 0; i < y.size(); ++i) y[i] += 0.01 * std::cos(1.7 * static_cast<double>(i));
    return y;
}

class LCurveScan : public zelt_test::TempDirTest {
protected:
    // Empties the working directory (which must itself stay).
    void Clear() {
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) std::filesystem::remove_all(entry.path());
    }
};

// Each row is the Tikhonov solution at its own GAMA; GAMA starts at s_1 / 10,
// halves from row to row, and the scan returns the first halved value not
// above 100 s_k. Kernels above the old fixed limits of 100 (smoothest) and
// 200 (flattest) unknowns run as well.
TEST_F(LCurveScan, RowsAreTikhonovSolutionsAlongTheHalvingSequence) {
    struct Case {
        Roughness kind;
        int rows, cols;
        double largest, smallest;
    };
    const Case cases[] = {
        {Roughness::SecondDifference, 12, 8, 1000.0, 0.01},  {Roughness::FirstDifference, 12, 8, 1000.0, 0.01},
        {Roughness::SecondDifference, 6, 9, 1000.0, 0.1},  // wide: s_k is s_6
        {Roughness::FirstDifference, 6, 9, 1000.0, 0.1},     {Roughness::SecondDifference, 130, 120, 100.0, 0.01},
        {Roughness::FirstDifference, 210, 205, 100.0, 0.01},
    };
    unsigned seed = 11;
    for (const Case& c : cases) {
        const std::string where =
            std::string(TableName(c.kind)) + " " + std::to_string(c.rows) + "x" + std::to_string(c.cols);
        const Matrix a = zelt_test::KernelWithSpectrum(
            c.rows, c.cols, Spectrum(std::min(c.rows, c.cols), c.largest, c.smallest), seed++);
        const std::vector<double> y = DataFor(a);
        const std::vector<double> s = zelt_test::ReferenceSingularValues(a);
        const double smax = s.front(), smin = s.back();

        const ScanCall result = Scan(c.kind, a, y);
        EXPECT_EQ(result.ierr, 0) << where;
        EXPECT_TRUE(std::all_of(result.x.begin(), result.x.end(), [](double v) { return v == -7.25; })) << where;

        const std::string table = ReadFile(TableName(c.kind));
        const bool smooth = c.kind == Roughness::SecondDifference;
        EXPECT_EQ(Lines(table).at(0), smooth ? kSmoothHeader : kSimpleHeader);
        const auto rows = TableRows(table, smooth ? 12 : 9);
        const int expectedRows = std::max(1, static_cast<int>(std::ceil(std::log2(smax / (1000.0 * smin)))));
        ASSERT_EQ(static_cast<int>(rows.size()), expectedRows) << where;
        double gama = smax / 10.0;
        for (std::size_t k = 0; k < rows.size(); ++k) {
            ExpectClose(rows[k][smooth ? 3 : 2], gama, where + " GAMA of row " + std::to_string(k + 1));
            CheckRow(c.kind, rows[k], a, y, where + " row " + std::to_string(k + 1));
            EXPECT_GT(gama, 100.0 * smin);
            gama /= 2.0;
        }
        EXPECT_NEAR(result.gama, gama, 1e-12 * gama) << where;
        EXPECT_LE(result.gama, 100.0 * smin) << where;

        // The singular values and their ratios to the largest.
        const std::vector<std::string> singular = Lines(ReadFile("ASINGULAR.DAT"));
        ASSERT_EQ(singular.size(), s.size()) << where;
        for (std::size_t k = 0; k < s.size(); ++k) {
            const std::vector<double> v = ParseNumbers(singular[k]);
            ASSERT_EQ(v.size(), 2u);
            EXPECT_NEAR(v[0], s[k], 1e-12 * smax) << where;
            EXPECT_NEAR(v[1], s[k] / smax, 1e-12) << where;
        }

        // "temp.txt" holds the last pass: the data, the fit and the residuals,
        // whose squares add up to that row's RNORM.
        const std::vector<std::string> temp = Lines(ReadFile("temp.txt"));
        ASSERT_EQ(static_cast<int>(temp.size()), c.rows) << where;
        double rnorm = 0.0;
        for (std::size_t i = 0; i < temp.size(); ++i) {
            const std::vector<double> v = ParseNumbers(temp[i]);
            ASSERT_EQ(v.size(), 3u);
            EXPECT_EQ(v[0], y[i]);
            EXPECT_EQ(v[2], v[0] - v[1]);
            rnorm += v[2] * v[2];
        }
        ExpectClose(rows.back()[0], rnorm, where + " temp.txt");
        EXPECT_EQ(Exists("SIMPLEW.DAT"), !smooth) << where;
        Clear();
    }
}

// The number of rows follows from the spectrum alone: diagonal kernels give
// it exactly. A zero singular value halves GAMA until it underflows to 0: the
// normal matrix's smallest singular value, GAMA times that of D^T D, falls to
// the rounding level of its largest and drops out of the pseudo-inverse, so
// that every pass has its solution and its row.
TEST_F(LCurveScan, RowCountAndReturnedParameterFollowTheSpectrum) {
    struct Case {
        std::vector<double> diagonal;
        int rows;
        std::vector<double> gamas;  // of the first rows
        double returned;
    };
    const Case cases[] = {
        {{1000.0, 10.0, 0.1}, 4, {100.0, 50.0, 25.0, 12.5}, 6.25},
        {{10.0, 3.0, 1.0}, 1, {1.0}, 0.5},
        {{1.0e4, 5.0, 1.0e-3}, 14, {1000.0, 500.0}, 1000.0 / 16384.0},
        {{1.0, 0.5, 0.0}, -1, {0.1, 0.05}, 0.0},
    };
    for (Roughness kind : {Roughness::SecondDifference, Roughness::FirstDifference}) {
        for (const Case& c : cases) {
            // The thousand passes to underflow once suffice: the body is shared.
            if (c.rows < 0 && kind == Roughness::FirstDifference) continue;
            const Matrix a = zelt_test::Diagonal(c.diagonal);
            const std::vector<double> y(c.diagonal.size(), 1.0);
            const ScanCall result = Scan(kind, a, y);
            const std::string table = ReadFile(TableName(kind));
            const auto rows = TableRows(table, kind == Roughness::SecondDifference ? 12 : 9);
            const std::size_t gamaColumn = kind == Roughness::SecondDifference ? 3 : 2;
            if (c.rows > 0) {
                EXPECT_EQ(result.ierr, 0);
                EXPECT_EQ(result.gama, c.returned);
                EXPECT_EQ(static_cast<int>(rows.size()), c.rows) << c.diagonal.front();
            } else {
                // 0.1 halves some 1070 times, one row each, through the
                // subnormal range: the last row has the smallest positive
                // double, and GAMA returns as 0.
                EXPECT_EQ(result.ierr, 0);
                EXPECT_EQ(result.gama, 0.0);
                EXPECT_GT(rows.size(), 1000u);
                ExpectClose(rows.back()[gamaColumn], std::numeric_limits<double>::denorm_min(), "last GAMA");
            }
            for (std::size_t k = 0; k < c.gamas.size() && k < rows.size(); ++k)
                ExpectClose(rows[k][gamaColumn], c.gamas[k], "GAMA");
        }
    }
}

// On an exponential kernel the scan halves GAMA down to 100 times the
// kernel's smallest singular value, near its rounding level, where the normal
// matrix's smallest singular values are rounding debris of its largest. Every
// row is still near the Tikhonov optimum at its GAMA (an independent QR
// solve): its objective RNORM + GAMA * roughness is never below the optimum's
// and at most 10 % above it. (Dividing by that debris sent the objective of the
// last rows up ten-thousand-fold, the misfit rising as the damping fell.)
TEST_F(LCurveScan, RowsDownToTheKernelsRoundingLevelStayNearTheOptimum) {
    for (Roughness kind : {Roughness::SecondDifference, Roughness::FirstDifference}) {
        for (int grid : {20, 50}) {
            const int samples = 100;
            Matrix a(samples, grid);
            for (int i = 1; i <= samples; ++i)
                for (int j = 1; j <= grid; ++j)
                    a(i, j) = std::exp(-(5.0 + 10.0 * (i - 1)) / (10.0 * std::pow(500.0, (j - 1.0) / (grid - 1))));
            std::vector<double> y(static_cast<std::size_t>(samples));
            for (int i = 1; i <= samples; ++i) {
                const double t = 5.0 + 10.0 * (i - 1);
                y[static_cast<std::size_t>(i - 1)] =
                    3.0 * std::exp(-t / 30.0) + 10.0 * std::exp(-t / 300.0) + 0.05 * std::sin(1.3 * i);
            }
            const std::string where = std::string(TableName(kind)) + ", " + std::to_string(grid) + " unknowns";
            const ScanCall result = Scan(kind, a, y);
            ASSERT_EQ(result.ierr, 0) << where;
            const bool smooth = kind == Roughness::SecondDifference;
            const auto rows = TableRows(ReadFile(TableName(kind)), smooth ? 12 : 9);
            ASSERT_GT(rows.size(), 30u) << where;
            const Matrix d = zelt_test::DifferenceOperator(OrderOf(kind), grid);
            for (std::size_t k = 0; k < rows.size(); ++k) {
                const double gama = rows[k][smooth ? 3 : 2], objective = rows[k][smooth ? 4 : 3];
                const std::vector<double> x = zelt_test::TikhonovSolve(a, y, d, gama);
                const double optimum = zelt_test::SquaredResidual(a, x, y) + gama * zelt_test::SquaredRoughness(d, x);
                EXPECT_GE(objective, optimum * (1 - 1e-4)) << where << " row " << k + 1;
                EXPECT_LE(objective, optimum * 1.1) << where << " row " << k + 1 << " at GAMA " << gama;
            }
        }
    }
}

// With no roughness rows (2 unknowns smoothest, 1 flattest) every pass is the
// plain least-squares solution; the roughness is 0 and its logarithms are
// infinite.
TEST_F(LCurveScan, OperatorWithoutRowsGivesLeastSquaresAndInfiniteLogarithms) {
    struct Case {
        Roughness kind;
        int unknowns;
    };
    for (const Case c : {Case{Roughness::SecondDifference, 2}, Case{Roughness::FirstDifference, 1}}) {
        const Matrix a = zelt_test::KernelWithSpectrum(5, c.unknowns, Spectrum(c.unknowns, 1000.0, 0.5), 5);
        const std::vector<double> y = DataFor(a);
        const ScanCall result = Scan(c.kind, a, y);
        EXPECT_EQ(result.ierr, 0);
        const bool smooth = c.kind == Roughness::SecondDifference;
        const auto rows = TableRows(ReadFile(TableName(c.kind)), smooth ? 12 : 9);
        ASSERT_FALSE(rows.empty());
        // The scan's own operator for this many unknowns: a single zero row
        // stands for none, so the reference is the plain least-squares fit.
        const std::vector<double> ls =
            zelt_test::TikhonovSolve(a, y, zelt_test::DifferenceOperator(OrderOf(c.kind), c.unknowns), 1.0);
        for (const auto& row : rows) {
            ExpectClose(row[0], zelt_test::SquaredResidual(a, ls, y), "RNORM");
            EXPECT_EQ(row[1], 0.0);
            EXPECT_EQ(row[smooth ? 6 : 5], -INFINITY);
            EXPECT_EQ(row[smooth ? 10 : 7], INFINITY);
            if (smooth) ExpectClose(row[2], zelt_test::SquaredNorm(ls), "XMINLEN");
        }
    }
}

// The squared roughness of a row is |D x|^2, a sum of squares: never
// negative, 0 only for a model without roughness, whose logarithms are then
// -Infinity. A kernel of equal rows (rank 1, so that the scan halves GAMA
// about a thousand times down to underflow) gives nearly flat models; formed
// as the double sum x^T (D^T D) x, their roughness came out below 0 at
// rounding level, and its logarithms as NaN, in both tables.
TEST_F(LCurveScan, RoughnessOfNearlyFlatModelsIsNeverNegative) {
    Matrix a(20, 12);
    for (int i = 1; i <= 20; ++i)
        for (int j = 1; j <= 12; ++j) a(i, j) = std::exp(-0.3 * j);
    const std::vector<double> y = DataFor(a);
    for (Roughness kind : {Roughness::SecondDifference, Roughness::FirstDifference}) {
        const ScanCall result = Scan(kind, a, y);
        EXPECT_EQ(result.ierr, 0);
        const bool smooth = kind == Roughness::SecondDifference;
        const std::string table = ReadFile(TableName(kind));
        EXPECT_EQ(table.find("NaN"), std::string::npos) << TableName(kind);
        const auto rows = TableRows(table, smooth ? 12 : 9);
        ASSERT_GT(rows.size(), 1000u) << TableName(kind);
        const std::size_t logColumn = smooth ? 6 : 5;
        for (std::size_t k = 0; k < rows.size(); ++k) {
            const std::string where = std::string(TableName(kind)) + " row " + std::to_string(k + 1);
            for (double v : rows[k]) ASSERT_FALSE(std::isnan(v)) << where;
            const double roughness = rows[k][1];
            ASSERT_GE(roughness, 0.0) << where;
            if (roughness == 0.0) {
                EXPECT_EQ(rows[k][logColumn], -INFINITY) << where;
            } else {
                // The logarithm of a five-digit value is good to a few units
                // of 1e-6; the column holds five digits of its own.
                const double log = 0.5 * std::log10(roughness);
                EXPECT_NEAR(rows[k][logColumn], log, 1e-4 * std::abs(log) + 1e-5) << where;
            }
        }
    }
}

// The flattest scan writes D^T D twice per pass in (100F5.2,1X); a row of
// more than 100 values goes on over further lines.
TEST_F(LCurveScan, FlattestScanWritesTheOperatorInFixedPoint) {
    const Matrix a = zelt_test::KernelWithSpectrum(6, 4, Spectrum(4, 100.0, 1.0), 3);
    Scan(Roughness::FirstDifference, a, DataFor(a));
    const std::string expected =
        " 1.00-1.00 0.00 0.00\n"
        "-1.00 2.00-1.00 0.00\n"
        " 0.00-1.00 2.00-1.00\n"
        " 0.00 0.00-1.00 1.00\n";
    EXPECT_EQ(ReadFile("SIMPLEW.DAT"), expected);
    EXPECT_EQ(ReadFile("SIMPLEF.DAT"), expected);

    const int n = 150;
    const Matrix wide = zelt_test::KernelWithSpectrum(n + 2, n, Spectrum(n, 100.0, 1.0), 4);
    Scan(Roughness::FirstDifference, wide, DataFor(wide));
    const std::vector<std::string> lines = Lines(ReadFile("SIMPLEW.DAT"));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(2 * n));
    for (int i = 1; i <= n; ++i) {
        std::vector<double> row;
        for (const std::string& line : {lines[2 * (i - 1)], lines[2 * i - 1]})
            for (std::size_t at = 0; at + 5 <= line.size(); at += 5) row.push_back(ParseNumber(line.substr(at, 5)));
        ASSERT_EQ(row.size(), static_cast<std::size_t>(n)) << "row " << i;
        for (int j = 1; j <= n; ++j) {
            const double diagonal = (i == 1 || i == n) ? 1.0 : 2.0;
            const double expectedValue = i == j ? diagonal : (std::abs(i - j) == 1 ? -1.0 : 0.0);
            EXPECT_EQ(row[static_cast<std::size_t>(j - 1)], expectedValue) << i << "," << j;
        }
    }
    EXPECT_EQ(ReadFile("SIMPLEF.DAT"), ReadFile("SIMPLEW.DAT"));
}

// A file that cannot be opened (here a directory of that name) is skipped;
// the scan runs to the same end.
TEST_F(LCurveScan, FilesThatCannotBeOpenedAreSkipped) {
    struct Case {
        Roughness kind;
        const char* blocked;
    };
    const Case cases[] = {
        {Roughness::SecondDifference, "L2SMOOTH.txt"}, {Roughness::SecondDifference, "temp.txt"},
        {Roughness::FirstDifference, "ASINGULAR.DAT"}, {Roughness::FirstDifference, "SIMPLEW.DAT"},
        {Roughness::FirstDifference, "L2SIMPLE.txt"},
    };
    const Matrix a = zelt_test::KernelWithSpectrum(7, 5, Spectrum(5, 1000.0, 0.05), 9);
    const std::vector<double> y = DataFor(a);
    for (const Case& c : cases) {
        const ScanCall reference = Scan(c.kind, a, y);
        const std::string table = ReadFile(TableName(c.kind));
        Clear();
        std::filesystem::create_directory(dir_ / c.blocked);

        const ScanCall result = Scan(c.kind, a, y);
        EXPECT_EQ(result.ierr, 0) << c.blocked;
        EXPECT_EQ(result.gama, reference.gama) << c.blocked;
        if (std::string(c.blocked) != TableName(c.kind)) {
            EXPECT_EQ(ReadFile(TableName(c.kind)), table);
        }
        EXPECT_TRUE(std::filesystem::is_directory(dir_ / c.blocked));
        Clear();
    }
}

// Refused counts and storage that cannot be allocated at entry: IERR 1, GAMA
// unchanged, no file. A kernel holding NaN cannot be decomposed or inverted:
// IERR 1 and the scan ends. A caller's non-zero IERR is never cleared.
TEST_F(LCurveScan, FailuresSetTheStatusAndEnd) {
    const Matrix a = zelt_test::KernelWithSpectrum(4, 3, Spectrum(3, 1000.0, 0.5), 2);
    const std::vector<double> y = DataFor(a);
    for (Roughness kind : {Roughness::SecondDifference, Roughness::FirstDifference}) {
        const ScanCall good = Scan(kind, a, y);
        EXPECT_EQ(good.ierr, 0);
        Clear();

        {
            ScanCall call(kind, a, y);
            zelt_test::AllocationFailure failure(1);
            call.Run();
            EXPECT_TRUE(failure.Triggered());
            EXPECT_EQ(call.ierr, 1);
            EXPECT_EQ(call.gama, 123.0);
        }
        Matrix empty(4, 0);
        const ScanCall refused = Scan(kind, empty, y);
        EXPECT_EQ(refused.ierr, 1);
        EXPECT_EQ(refused.gama, 123.0);
        EXPECT_TRUE(std::filesystem::is_empty(dir_));

        // Every later allocation that fails, at every place that allocates
        // on its first and its last pass, either ends the call with IERR 1 or
        // only drops a diagnostic record: the result is never silently cut short.
        ScanCall probe(kind, a, y);
        const zelt_test::AllocationSites sites = zelt_test::RecordAllocationSites([&] { probe.Run(); });
        for (int nth : sites.nths) {
            ScanCall call(kind, a, y);
            {
                zelt_test::AllocationFailure failure(nth);
                call.Run();
                EXPECT_TRUE(failure.Triggered()) << nth;
            }
            if (call.ierr == 0) {
                EXPECT_EQ(call.gama, good.gama) << "allocation " << nth;
            }
        }

        // A kernel or data holding NaN or an infinity: refused before any
        // file is written, GAMA unchanged.
        Clear();
        Matrix broken = a;
        broken(2, 2) = NAN;
        std::vector<double> infiniteDatum = y;
        infiniteDatum[3] = -INFINITY;
        for (const ScanCall& bad : {Scan(kind, broken, y), Scan(kind, a, infiniteDatum)}) {
            EXPECT_EQ(bad.ierr, 1);
            EXPECT_EQ(bad.gama, 123.0);
        }
        EXPECT_TRUE(std::filesystem::is_empty(dir_));

        EXPECT_EQ(Scan(kind, a, y, 1.0, 5).ierr, 5);
    }
}

}  // namespace
