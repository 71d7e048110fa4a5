// The file-driven test entry INVIP_VALD, end to end in a temporary directory:
// "BUYAO.TXT" read as list-directed input, the solve, "RESULT.TXT"; and every
// way the input file can fail.
#include "ComClass/inversion/TestProblemEntry.h"

#include "ComClass/inversion/Solvers.h"

#include "TikhonovReference.h"
#include "support/TempDirTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using zelt_test::Lines;
using zelt_test::ParseNumbers;

class TestProblemEntry : public zelt_test::TempDirTest {
protected:
    void WriteProblem(const std::string& text) { std::ofstream(Path("BUYAO.TXT"), std::ios::binary) << text; }
    // Runs the entry; returns what it printed.
    std::string Run() {
        testing::internal::CaptureStdout();
        INVIP_VALD();
        return testing::internal::GetCapturedStdout();
    }
};

// Five data, three unknowns, written as the tools that make such files do:
// CRLF line ends, the counts on two lines, D exponents, a comment after a
// value, a line with a second value (ignored), an empty line.
const char* const kProblem =
    "   5\r\n"
    "   3\r\n"
    "0.900\r\n"
    "0.500D0\r\n"
    "0.250, 7.5\r\n"
    "0.750E+00   second value ignored\r\n"
    "\r\n"
    "0.600\r\n"
    "0.375\r\n"
    "0.625\r\n"
    "0.700\r\n"
    "0.500\r\n"
    "0.500d0\r\n"
    "0.750\r\n"
    "0.625\r\n"
    "0.375\r\n"
    "0.875\r\n"
    "1.000\r\n"
    "2.275\r\n"
    "2.512\r\n"
    "2.775\r\n"
    "2.940\r\n"
    "3.625\r\n";
// The same problem, A column-major.
const std::vector<double> kA = {0.900, 0.750, 0.625, 0.500, 0.375,  //
                                0.500, 0.600, 0.700, 0.750, 0.875,  //
                                0.250, 0.375, 0.500, 0.625, 1.000};
const std::vector<double> kY = {2.275, 2.512, 2.775, 2.940, 3.625};

TEST_F(TestProblemEntry, SolvesTheFileProblemAndWritesTheModel) {
    WriteProblem(kProblem);
    EXPECT_EQ(Run(), "");

    // The same solve called directly: labels 1..NUNK, GAMA the single-precision 0.05.
    const std::int32_t ndata = 5, nunk = 3;
    std::vector<double> x(3, 0.0), labels = {1.0, 2.0, 3.0};
    double gama = static_cast<double>(0.05f);
    std::int32_t ierr = 0;
    SVD_SMOOTH_WITHOUTD(kA.data(), x.data(), kY.data(), &ndata, &nunk, labels.data(), &gama, &ierr);
    ASSERT_EQ(ierr, 0);

    const std::vector<std::string> result = Lines(ReadFile("RESULT.TXT"));
    ASSERT_EQ(result.size(), 3u);  // NUNK lines, not NDATA
    for (std::size_t j = 0; j < 3; ++j) {
        const std::vector<double> rec = ParseNumbers(result[j]);
        ASSERT_EQ(rec.size(), 2u);
        EXPECT_EQ(rec[0], labels[j]);
        EXPECT_EQ(rec[1], x[j]);
    }
    // The kernel went in row by row: the solver's dump of it shows the rows.
    EXPECT_EQ(ReadFile("A-RAW.DAT"),
              "   0.900   0.500   0.250 \n"
              "   0.750   0.600   0.375 \n"
              "   0.625   0.700   0.500 \n"
              "   0.500   0.750   0.625 \n"
              "   0.375   0.875   1.000 \n");
}

TEST_F(TestProblemEntry, ParsesTheProblemIntoColumnMajorOrder) {
    std::string message;
    const auto problem = zelt::inversion::ParseFileProblem(kProblem, message);
    ASSERT_TRUE(problem.has_value()) << message;
    EXPECT_EQ(problem->ndata, 5);
    EXPECT_EQ(problem->nunk, 3);
    EXPECT_EQ(problem->a, kA);
    EXPECT_EQ(problem->y, kY);

    // A value below the smallest double is 0, with its sign.
    const auto tiny = zelt::inversion::ParseFileProblem("2 1\n1e-400\n-2.5D-999\n3\n4\n", message);
    ASSERT_TRUE(tiny.has_value()) << message;
    EXPECT_EQ(tiny->a, (std::vector<double>{0.0, -0.0}));
    EXPECT_TRUE(std::signbit(tiny->a[1]));
}

// Nothing is written when the file does not hold a problem: a console line
// says why.
TEST_F(TestProblemEntry, BadInputFilesAreReportedAndNothingIsWritten) {
    struct Case {
        const char* text;  // nullptr: no file
        const char* message;
    };
    const Case cases[] = {
        {nullptr, "INVIP_VALD: cannot read BUYAO.TXT\n"},
        {"", "INVIP_VALD: BUYAO.TXT ends before NDATA and NUNK\n"},
        {"2\r\n", "INVIP_VALD: BUYAO.TXT ends before NDATA and NUNK\n"},
        {"2 x\n", "INVIP_VALD: BUYAO.TXT gives no integer NDATA and NUNK\n"},
        {"2.0 1\n", "INVIP_VALD: BUYAO.TXT gives no integer NDATA and NUNK\n"},
        {"0 3\n", "INVIP_VALD: BUYAO.TXT gives unusable counts NDATA = 0, NUNK = 3\n"},
        {"2 2\n1\n2\n3\n", "INVIP_VALD: BUYAO.TXT ends after 3 of its 6 values\n"},
        {"2 1\n1\nabc\n3\n4\n", "INVIP_VALD: BUYAO.TXT holds no number at value 2\n"},
        {"2 1\n1\n2\n1D400\n4\n", "INVIP_VALD: BUYAO.TXT holds no number at value 3\n"},
        {"40000 40000\n1\n", "INVIP_VALD: BUYAO.TXT ends after 1 of its 1600040000 values\n"},
        {"100000 100000\n1\n", "INVIP_VALD: BUYAO.TXT gives unusable counts NDATA = 100000, NUNK = 100000\n"},
    };
    for (const Case& c : cases) {
        if (c.text) WriteProblem(c.text);
        EXPECT_EQ(Run(), c.message);
        EXPECT_FALSE(Exists("RESULT.TXT"));
        EXPECT_FALSE(Exists("A-RAW.DAT"));
    }
}

// A solve that fails (a kernel whose norms overflow cannot be decomposed) is
// reported, and no result is written.
TEST_F(TestProblemEntry, AFailedSolveIsReportedAndWritesNoResult) {
    WriteProblem("2 2\n1D308\n1D308\n1D308\n-1D308\n1\n1\n");
    EXPECT_EQ(Run(), "INVIP_VALD: SVD_SMOOTH_WITHOUTD failed with IERR = 1; RESULT.TXT is not written\n");
    EXPECT_FALSE(Exists("RESULT.TXT"));
}

// A result file that cannot be opened (a directory of that name) is reported.
TEST_F(TestProblemEntry, AResultFileThatCannotBeOpenedIsReported) {
    WriteProblem(kProblem);
    std::filesystem::create_directory(Path("RESULT.TXT"));
    EXPECT_EQ(Run(), "INVIP_VALD: cannot write RESULT.TXT\n");
    EXPECT_TRUE(Exists("X_OUT_IN_DLL.txt"));
}

}  // namespace
