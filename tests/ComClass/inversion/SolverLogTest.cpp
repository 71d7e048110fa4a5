// The solver log "A.txt" of SVD_MINLEN_WITHOUTD and NNLS, and the counts each
// keeps between calls (fresh after every load of the library).
#include "ComClass/inversion/Solvers.h"

#include "../MatrixSupport.h"
#include "support/TempDirTest.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zelt_test::Matrix;
using Entry = zelt::inversion::SolverEntry;

// The log's records, each split into its blank-separated fields.
using Records = std::vector<std::vector<std::string>>;

Records Split(const std::string& text) {
    Records records;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        fields.imbue(std::locale::classic());
        records.emplace_back();
        for (std::string f; fields >> f;) records.back().push_back(f);
    }
    return records;
}

std::vector<double> Numbers(const std::vector<std::string>& fields) {
    std::vector<double> values;
    for (const std::string& f : fields) {
        std::istringstream in(f);
        in.imbue(std::locale::classic());
        double v = 0.0;
        in >> v;
        values.push_back(v);
    }
    return values;
}

// Runs the entry on a with the program's labels; returns X.
std::vector<double> SolveWith(Entry* entry, const Matrix& a, const std::vector<double>& y, double gama) {
    std::vector<double> x(static_cast<std::size_t>(a.cols)), labels;
    for (int j = 0; j < a.cols; ++j) labels.push_back(j);
    std::int32_t ierr = 0;
    entry(a.data.data(), x.data(), y.data(), &a.rows, &a.cols, labels.data(), &gama, &ierr);
    EXPECT_EQ(ierr, 0);
    return x;
}

// The first record's kept counts: the previous call's final NK and NDATA.
std::vector<std::string> KeptCounts(const Records& log) {
    if (log.empty() || log[0].size() != 4) return {};
    return {log[0][2], log[0][3]};
}

void ExpectValues(const std::vector<std::string>& fields, const std::vector<double>& expected, const char* what,
                  double tolerance = 1e-14) {
    const std::vector<double> got = Numbers(fields);
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (std::size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], expected[k], tolerance) << what << " " << k;
}

class SolverLog : public zelt_test::TempDirTest {};

TEST_F(SolverLog, NonNegativeLogShowsEveryPassAndTheLowerIndexOfATieLeavesFirst) {
    // A first call leaves NK 2 of NDATA 4 (two of four unknowns removed).
    SolveWith(NNLS, zelt_test::Identity(4), {1, -1, 2, -3}, 0.0);

    // diag(1, 2, 1) with y = (-1, -2, 3): unknowns 1 and 2 tie at -1. Removing
    // unknown 1 first leaves columns 2 and 3, so the second pass predicts
    // (0, -2, 3) from the previous model without it.
    const std::vector<double> y = {-1, -2, 3};
    const std::vector<double> x = SolveWith(NNLS, zelt_test::Diagonal({1, 2, 1}), y, 0.0);
    const Records log = Split(ReadFile("A.txt"));
    ASSERT_EQ(log.size(), 32u);
    EXPECT_EQ(log[0], (std::vector<std::string>{"3", "3", "2", "4"}));
    EXPECT_EQ(log[1], std::vector<std::string>{"A"});
    ExpectValues(log[2], {1, 0, 0}, "row 1");
    ExpectValues(log[3], {0, 2, 0}, "row 2");
    ExpectValues(log[4], {0, 0, 1}, "row 3");
    EXPECT_EQ(log[5], std::vector<std::string>{"T2"});
    ExpectValues(log[6], {0, 1, 2}, "labels");
    EXPECT_EQ(log[7], std::vector<std::string>{"Y"});
    ExpectValues(log[8], y, "data");
    const std::vector<std::vector<double>> predicted = {{0, 0, 0}, {0, -2, 3}, {0, 0, 3}};
    const std::vector<std::vector<double>> models = {{-1, -1, 3}, {-1, 3}, {3}};
    for (std::size_t pass = 0; pass < 3; ++pass) {
        const std::size_t at = 9 + 7 * pass;
        EXPECT_EQ(log[at], (std::vector<std::string>{"L", "=", "0"})) << pass;
        EXPECT_EQ(log[at + 1], std::vector<std::string>{"YOBS:"});
        ExpectValues(log[at + 2], y, "YOBS");
        EXPECT_EQ(log[at + 3], std::vector<std::string>{"YPRE:"});
        ExpectValues(log[at + 4], predicted[pass], "YPRE");
        EXPECT_EQ(log[at + 5], std::vector<std::string>{"X:"});
        ExpectValues(log[at + 6], models[pass], "X");
    }
    EXPECT_EQ(log[30], std::vector<std::string>{"X_OUT"});
    ExpectValues(log[31], {0, 0, 3}, "X_OUT");
    EXPECT_EQ(x, (std::vector<double>{0, 0, 3}));
}

TEST_F(SolverLog, NonNegativeLogShowsTheReturnOfAnEliminatedUnknown) {
    // Rows (2 1 0), (2 1 2), (0 0 0), (1 1 3) and y = (6, 1, -2, 2). The
    // elimination removes unknown 1 (-7/2 of (-7/2, 13, -5/2)), then unknown
    // 3 (of (11/2, -3/2)), and ends with (0, 3, 0). There w = A^T (y - A x) =
    // (1, 0, -7): unknown 1 would lower the misfit and comes back; the
    // least-squares solution over unknowns 1 and 2, (3/2, 1/2), is positive,
    // and its w_3 = -5 ends the call at the optimum (3/2, 1/2, 0).
    Matrix a(4, 3);
    const double rows[4][3] = {{2, 1, 0}, {2, 1, 2}, {0, 0, 0}, {1, 1, 3}};
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 3; ++j) a(i, j) = rows[i - 1][j - 1];
    const std::vector<double> y = {6, 1, -2, 2};
    const std::vector<double> x = SolveWith(NNLS, a, y, 0.0);
    const Records log = Split(ReadFile("A.txt"));
    ASSERT_EQ(log.size(), 40u);
    // The elimination's passes decompose to its tolerance of 1e-7, the
    // return's pass to rounding.
    struct Pass {
        std::vector<double> predicted, model;
        double tolerance;
    };
    const Pass passes[] = {
        {{0, 0, 0, 0}, {-3.5, 13, -2.5}, 1e-6},
        {{13, 8, 0, 5.5}, {5.5, -1.5}, 1e-6},
        {{5.5, 5.5, 0, 5.5}, {3}, 1e-6},
        {{3, 3, 0, 3}, {1.5, 0.5}, 1e-12},  // unknown 1 back, at 0
    };
    for (std::size_t pass = 0; pass < 4; ++pass) {
        const std::size_t at = 10 + 7 * pass;
        EXPECT_EQ(log[at], (std::vector<std::string>{"L", "=", "0"})) << pass;
        EXPECT_EQ(log[at + 1], std::vector<std::string>{"YOBS:"});
        ExpectValues(log[at + 2], y, "YOBS");
        EXPECT_EQ(log[at + 3], std::vector<std::string>{"YPRE:"});
        ExpectValues(log[at + 4], passes[pass].predicted, "YPRE", passes[pass].tolerance * 13);
        EXPECT_EQ(log[at + 5], std::vector<std::string>{"X:"});
        ExpectValues(log[at + 6], passes[pass].model, "X", passes[pass].tolerance * 13);
    }
    EXPECT_EQ(log[38], std::vector<std::string>{"X_OUT"});
    ExpectValues(log[39], {1.5, 0.5, 0}, "X_OUT", 1e-12);
    EXPECT_EQ(x[2], 0.0);

    // The call left two unknowns kept: the next log shows NK 2 of NDATA 4.
    SolveWith(NNLS, zelt_test::Identity(2), {1, 1}, 0.0);
    EXPECT_EQ(KeptCounts(Split(ReadFile("A.txt"))), (std::vector<std::string>{"2", "4"}));
}

TEST_F(SolverLog, MinimumLengthLogAndEachSolverKeepsItsOwnCounts) {
    // Identity, data with two negative values: two removals, three passes.
    const std::vector<double> y = {1, -1, 2, -3};
    const std::vector<double> x = SolveWith(SVD_MINLEN_WITHOUTD, zelt_test::Identity(4), y, 0.1);
    Records log = Split(ReadFile("A.txt"));
    ASSERT_EQ(log.size(), 13u);
    EXPECT_EQ(log[0][0], "4");
    EXPECT_EQ(log[0][1], "4");
    EXPECT_EQ(log[1], std::vector<std::string>{"A"});
    for (int i = 0; i < 4; ++i) {
        std::vector<double> row(4, 0.0);
        row[static_cast<std::size_t>(i)] = 1.0;
        ExpectValues(log[static_cast<std::size_t>(2 + i)], row, "row");
    }
    EXPECT_EQ(log[6], std::vector<std::string>{"Y"});
    ExpectValues(log[7], y, "data");
    for (std::size_t pass = 0; pass < 3; ++pass) EXPECT_EQ(log[8 + pass], (std::vector<std::string>{"L", "=", "0"}));
    EXPECT_EQ(log[11], std::vector<std::string>{"X_OUT"});
    ExpectValues(log[12], x, "X_OUT");
    EXPECT_EQ(x[1], 0.0);
    EXPECT_EQ(x[3], 0.0);

    // NNLS keeps its own pair: after an NNLS call of 3 x 5 that removes
    // nothing, the minimum-length solver still shows its own NK 2 of NDATA 4.
    Matrix wide(3, 5);
    for (int i = 1; i <= 3; ++i) wide(i, i) = wide(i, i + 2) = 1.0;
    SolveWith(NNLS, wide, {3, 2, 3}, 0.0);
    SolveWith(SVD_MINLEN_WITHOUTD, zelt_test::Identity(2), {1, 1}, 0.1);
    EXPECT_EQ(KeptCounts(Split(ReadFile("A.txt"))), (std::vector<std::string>{"2", "4"}));
    SolveWith(NNLS, zelt_test::Identity(2), {1, 1}, 0.0);
    EXPECT_EQ(KeptCounts(Split(ReadFile("A.txt"))), (std::vector<std::string>{"5", "3"}));
}

// The library as the program loads it: a fresh image starts the counts at 0.
TEST_F(SolverLog, ReloadStartsTheKeptCountsAfresh) {
    using Handle = std::unique_ptr<void, int (*)(void*)>;
    auto load = [] { return Handle(dlopen(ZELT_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL), dlclose); };
    auto firstRecordAfter = [this](void* library, const char* name, const Matrix& a, const std::vector<double>& y) {
        auto entry = reinterpret_cast<Entry*>(dlsym(library, name));
        EXPECT_NE(entry, nullptr) << name;
        if (entry) SolveWith(entry, a, y, 0.1);
        return KeptCounts(Split(ReadFile("A.txt")));
    };
    const std::vector<std::string> fresh = {"0", "0"};
    const Matrix identity = zelt_test::Identity(4);
    const std::vector<double> y = {1, -1, 2, 3};  // one removal: NK 3 of NDATA 4
    {
        Handle library = load();
        ASSERT_NE(library.get(), nullptr) << dlerror();
        EXPECT_EQ(firstRecordAfter(library.get(), "_NNLS$32", identity, y), fresh);
        EXPECT_EQ(firstRecordAfter(library.get(), "_NNLS$32", identity, y), (std::vector<std::string>{"3", "4"}));
        EXPECT_EQ(firstRecordAfter(library.get(), "_SVD_MINLEN_WITHOUTD$32", identity, y), fresh);
        EXPECT_EQ(firstRecordAfter(library.get(), "_SVD_MINLEN_WITHOUTD$32", identity, y),
                  (std::vector<std::string>{"3", "4"}));
    }
    Handle again = load();
    ASSERT_NE(again.get(), nullptr) << dlerror();
    EXPECT_EQ(firstRecordAfter(again.get(), "_NNLS$32", identity, y), fresh);
    EXPECT_EQ(firstRecordAfter(again.get(), "_SVD_MINLEN_WITHOUTD$32", identity, y), fresh);
}

}  // namespace
