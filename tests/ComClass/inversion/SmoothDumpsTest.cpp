// The diagnostic files of the smoothest solver, written by a real solve:
// layouts, the order of the resolution rows, and their content against the
// closed forms (symmetry and trace of the data resolution, the singular values
// by LAPACK, the solver's own result).
#include "ComClass/inversion/Solvers.h"

#include "TikhonovReference.h"
#include "support/TempDirTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using zelt_test::Lines;
using zelt_test::Matrix;
using zelt_test::ParseNumber;
using zelt_test::ParseNumbers;

struct Solve {
    std::vector<double> x;
    double gama;
    std::int32_t ierr;
};

Solve SolveSmooth(const Matrix& a, const std::vector<double>& y, double gama) {
    std::vector<double> labels(static_cast<std::size_t>(a.cols));
    for (std::size_t j = 0; j < labels.size(); ++j) labels[j] = static_cast<double>(j);
    Solve s{std::vector<double>(static_cast<std::size_t>(a.cols), -1.0), gama, 0};
    SVD_SMOOTH_WITHOUTD(a.data.data(), s.x.data(), y.data(), &a.rows, &a.cols, labels.data(), &s.gama, &s.ierr);
    return s;
}

// A matrix file in F73: each row is one blank, then 8-character fields
// (F7.3 and a blank), up to 100 a line, continued on lines without the blank.
// Returns the rows, each of `cols` values, reading `rows` rows.
std::vector<std::vector<double>> F73Rows(const std::string& text, int rows, int cols) {
    const std::vector<std::string> lines = Lines(text);
    const int linesPerRow = (cols + 99) / 100;
    EXPECT_EQ(static_cast<int>(lines.size()), rows * linesPerRow);
    std::vector<std::vector<double>> out;
    std::size_t next = 0;
    for (int r = 0; r < rows && next < lines.size(); ++r) {
        std::vector<double> row;
        for (int part = 0; part < linesPerRow && next < lines.size(); ++part) {
            const std::string& line = lines[next++];
            const std::size_t lead = part == 0 ? 1 : 0;
            if (part == 0) {
                EXPECT_EQ(line.substr(0, 1), " ");
            }
            const int fields = std::min(100, cols - 100 * part);
            EXPECT_GE(line.size(), lead + 8 * static_cast<std::size_t>(fields) - 1) << line;
            for (int f = 0; f < fields; ++f) row.push_back(ParseNumber(line.substr(lead + 8 * f, 7)));
        }
        out.push_back(row);
    }
    return out;
}

std::vector<double> SmoothModel(int n) {
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) x[static_cast<std::size_t>(j)] = 1.0 + 0.5 * std::sin(0.4 * j);
    return x;
}

std::vector<double> Apply(const Matrix& a, const std::vector<double>& x) {
    Matrix column(a.cols, 1);
    column.data = x;
    return zelt_test::Product(a, column).data;
}

class SmoothDumps : public zelt_test::TempDirTest {};

// Every file of a call with a positive model (one inner pass or a few, no
// removal), checked against the decomposition by LAPACK and the solve itself.
TEST_F(SmoothDumps, FilesOfOneSolveHoldTheKernelDecompositionResolutionAndModel) {
    struct Case {
        int rows, cols;
        double gama;
    };
    // 120 x 105 passes the 100-value lines of the matrix files (and the old
    // fixed row buffer of 100 values).
    const Case cases[] = {{8, 5, 0.05}, {5, 7, 0.2}, {120, 105, 0.05}};
    unsigned seed = 60;
    for (const Case& c : cases) {
        const std::string where = std::to_string(c.rows) + "x" + std::to_string(c.cols);
        std::vector<double> spectrum;
        for (int k = 0; k < std::min(c.rows, c.cols); ++k) spectrum.push_back(3.0 * std::pow(0.8, k));
        const Matrix a = zelt_test::KernelWithSpectrum(c.rows, c.cols, spectrum, seed++);
        const std::vector<double> y = Apply(a, SmoothModel(c.cols));
        const Solve solve = SolveSmooth(a, y, c.gama);
        ASSERT_EQ(solve.ierr, 0) << where;
        const int kmax = std::min(c.rows, c.cols);
        const std::vector<double> s = zelt_test::ReferenceSingularValues(a);

        // The kernel as passed, row by row.
        const auto raw = F73Rows(ReadFile("A-RAW.DAT"), c.rows, c.cols);
        for (int i = 1; i <= c.rows && i <= static_cast<int>(raw.size()); ++i)
            for (int j = 1; j <= c.cols; ++j) EXPECT_NEAR(raw[i - 1][j - 1], a(i, j), 5e-4) << where;

        const std::vector<std::string> singular = Lines(ReadFile("SINGULAR.DAT"));
        ASSERT_EQ(static_cast<int>(singular.size()), kmax) << where;
        for (int k = 0; k < kmax; ++k) {
            const std::vector<double> v = ParseNumbers(singular[k]);
            EXPECT_NEAR(v.at(0), s[k], 1e-12 * s[0]);
            EXPECT_NEAR(v.at(1), s[k] / s[0], 1e-12);
        }

        // Data resolution, from the last datum to the first: symmetric, its
        // trace sum s^2 / (s^2 + GAMA); the spread file repeats the diagonal.
        const auto dataRows = F73Rows(ReadFile("DataResM.DAT"), c.rows, c.rows);
        const std::vector<std::string> spreadD = Lines(ReadFile("SPREADD.DAT"));
        ASSERT_EQ(static_cast<int>(spreadD.size()), c.rows);
        auto R = [&](int i, int j) {
            return dataRows[static_cast<std::size_t>(c.rows - i)][static_cast<std::size_t>(j - 1)];
        };
        double trace = 0.0, expectedTrace = 0.0;
        for (int i = 1; i <= c.rows; ++i) {
            trace += R(i, i);
            for (int j = 1; j <= c.rows; ++j) EXPECT_NEAR(R(i, j), R(j, i), 1e-3);
            const std::vector<double> rec = ParseNumbers(spreadD[static_cast<std::size_t>(c.rows - i)]);
            ASSERT_EQ(rec.size(), 3u);
            EXPECT_EQ(rec[0], i);
            EXPECT_EQ(rec[1], rec[2]);
            EXPECT_NEAR(rec[1], R(i, i), 5e-4);
        }
        for (double sk : s) expectedTrace += sk * sk / (sk * sk + c.gama);
        EXPECT_NEAR(trace, expectedTrace, 5e-4 * c.rows) << where;

        // Model resolution and its spreads, from the last unknown to the first.
        const auto modelRows = F73Rows(ReadFile("ModelResM.DAT"), c.cols, c.cols);
        const std::vector<std::string> spreadM = Lines(ReadFile("SPREADMD.dat"));
        ASSERT_EQ(static_cast<int>(spreadM.size()), c.cols);
        for (int i = 1; i <= c.cols; ++i) {
            const std::vector<double>& row = modelRows[static_cast<std::size_t>(c.cols - i)];
            const std::vector<double> rec = ParseNumbers(spreadM[static_cast<std::size_t>(c.cols - i)]);
            ASSERT_EQ(rec.size(), 3u);
            EXPECT_EQ(rec[0], i);
            EXPECT_NEAR(rec[2], row[static_cast<std::size_t>(i - 1)], 5e-4);
            double off = 0.0;
            for (int j = 1; j <= c.cols; ++j)
                if (j != i) off += row[static_cast<std::size_t>(j - 1)] * row[static_cast<std::size_t>(j - 1)];
            EXPECT_NEAR(rec[1], off, 1e-3 * c.cols);
        }

        // The decomposed kernel carries the singular values on its diagonal;
        // V's rows are unit vectors.
        const auto decomposed = F73Rows(ReadFile("A-SVD.DAT"), c.rows, c.cols);
        for (int k = 1; k <= kmax; ++k) EXPECT_NEAR(decomposed[k - 1][k - 1], s[k - 1], 5e-4);
        F73Rows(ReadFile("U-SVD.DAT"), c.rows, c.rows);
        const auto v = F73Rows(ReadFile("V-SVD.DAT"), c.cols, c.cols);
        for (int k = 1; k <= kmax; ++k) {
            double norm = 0.0;
            for (double e : v[k - 1]) norm += e * e;
            EXPECT_NEAR(norm, 1.0, 2e-3 * c.cols) << where;
        }

        // The last inner pass and the result.
        const std::vector<std::string> temp = Lines(ReadFile("temp.txt"));
        ASSERT_EQ(static_cast<int>(temp.size()), 1 + c.rows + c.cols);
        EXPECT_EQ(temp[0], "  Y    Y_FORM_X   Del_Y");
        for (int i = 1; i <= c.rows; ++i) {
            const std::vector<double> rec = ParseNumbers(temp[static_cast<std::size_t>(i)]);
            ASSERT_EQ(rec.size(), 3u);
            EXPECT_EQ(rec[0], y[static_cast<std::size_t>(i - 1)]);
            EXPECT_EQ(rec[2], rec[0] - rec[1]);
        }
        const std::vector<std::string> out = Lines(ReadFile("X_OUT_IN_DLL.txt"));
        ASSERT_EQ(static_cast<int>(out.size()), c.cols);
        for (int j = 1; j <= c.cols; ++j) {
            const std::vector<double> model = ParseNumbers(temp[static_cast<std::size_t>(c.rows + j)]);
            const std::vector<double> rec = ParseNumbers(out[static_cast<std::size_t>(j - 1)]);
            EXPECT_EQ(model.at(0), j);
            EXPECT_EQ(rec.at(0), j);
            EXPECT_EQ(rec.at(1), solve.x[static_cast<std::size_t>(j - 1)]);
            EXPECT_EQ(model.at(1), solve.x[static_cast<std::size_t>(j - 1)]);
        }
    }
}

// A model that must lose unknowns: "temp.txt" of the last pass lists only the
// kept ones, "X_OUT_IN_DLL.txt" every unknown with 0 for the removed. A second
// call replaces every file with its own.
TEST_F(SmoothDumps, LaterPassesAndLaterCallsReplaceTheFiles) {
    const Matrix a = zelt_test::KernelWithSpectrum(10, 6, {5.0, 3.0, 2.0, 1.0, 0.5, 0.2}, 81);
    std::vector<double> model = {1.0, 2.0, -3.0, 2.0, 1.0, -2.0};
    const Solve solve = SolveSmooth(a, Apply(a, model), 1e-4);
    ASSERT_EQ(solve.ierr, 0);
    const std::vector<std::string> out = Lines(ReadFile("X_OUT_IN_DLL.txt"));
    ASSERT_EQ(out.size(), 6u);
    int removed = 0;
    for (double x : solve.x) removed += x == 0.0 ? 1 : 0;
    ASSERT_GT(removed, 0);
    const std::vector<std::string> temp = Lines(ReadFile("temp.txt"));
    EXPECT_EQ(static_cast<int>(temp.size()), 1 + 10 + 6 - removed);
    // The first-pass files belong to the whole kernel.
    EXPECT_EQ(Lines(ReadFile("V-SVD.DAT")).size(), 6u);
    EXPECT_EQ(Lines(ReadFile("SINGULAR.DAT")).size(), 6u);

    const Matrix small = zelt_test::KernelWithSpectrum(4, 3, {2.0, 1.0, 0.5}, 82);
    ASSERT_EQ(SolveSmooth(small, Apply(small, SmoothModel(3)), 0.05).ierr, 0);
    for (const char* name : {"A-RAW.DAT", "DataResM.DAT", "SPREADD.DAT", "A-SVD.DAT", "U-SVD.DAT"})
        EXPECT_EQ(Lines(ReadFile(name)).size(), 4u) << name;
    for (const char* name : {"SINGULAR.DAT", "ModelResM.DAT", "SPREADMD.dat", "V-SVD.DAT", "X_OUT_IN_DLL.txt"})
        EXPECT_EQ(Lines(ReadFile(name)).size(), 3u) << name;
    EXPECT_EQ(Lines(ReadFile("temp.txt")).size(), 1u + 4u + 3u);
}

// A resolution file that cannot be opened (a directory of that name) leaves
// its spread file empty; a dump that cannot be opened never changes the solve.
TEST_F(SmoothDumps, FilesThatCannotBeOpenedAreSkipped) {
    const Matrix a = zelt_test::KernelWithSpectrum(6, 4, {2.0, 1.5, 1.0, 0.5}, 90);
    const std::vector<double> y = Apply(a, SmoothModel(4));
    const Solve reference = SolveSmooth(a, y, 0.05);
    ASSERT_EQ(reference.ierr, 0);
    for (const char* blocked :
         {"DataResM.DAT", "ModelResM.DAT", "SPREADD.DAT", "temp.txt", "A-RAW.DAT", "X_OUT_IN_DLL.txt"}) {
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) std::filesystem::remove_all(entry.path());
        std::filesystem::create_directory(dir_ / blocked);
        const Solve solve = SolveSmooth(a, y, 0.05);
        EXPECT_EQ(solve.ierr, 0) << blocked;
        EXPECT_EQ(solve.x, reference.x) << blocked;
        EXPECT_EQ(solve.gama, reference.gama) << blocked;
        const std::string name(blocked);
        if (name == "DataResM.DAT") {
            EXPECT_TRUE(Exists("SPREADD.DAT"));
            EXPECT_EQ(ReadFile("SPREADD.DAT"), "");
        } else if (name == "ModelResM.DAT") {
            EXPECT_TRUE(Exists("SPREADMD.dat"));
            EXPECT_EQ(ReadFile("SPREADMD.dat"), "");
        } else if (name == "SPREADD.DAT") {
            EXPECT_EQ(Lines(ReadFile("DataResM.DAT")).size(), 6u);
        }
        EXPECT_EQ(Lines(ReadFile("V-SVD.DAT")).size(), 4u) << blocked;
    }
}

}  // namespace
