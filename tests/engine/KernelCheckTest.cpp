// The kernel accuracy check: refined cells, test model, and the kernel set
// against its Aitken interpolation and its integral over each cell; the dumps.
#include "DefaultSounding.h"
#include "engine/TZELT.h"
#include "platform/core/Conversions.h"
#include "support/TempDirTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Complex = std::complex<double>;

class KernelCheckTest : public zelt_test::TempDirTest {
protected:
    zelt_test::DefaultSounding sounding;
};

// Rows of numbers from a text file, after `skip` header lines.
std::vector<std::vector<double>> Rows(const std::vector<std::string>& lines, size_t skip) {
    std::vector<std::vector<double>> rows;
    for (size_t i = skip; i < lines.size(); ++i) {
        std::istringstream in(lines[i]);
        std::vector<double> row;
        for (double v; in >> v;) row.push_back(v);
        rows.push_back(row);
    }
    return rows;
}

TEST_F(KernelCheckTest, DefaultSoundingCellsAgreeWithInterpolationAndIntegration) {
    auto t = sounding.Make();
    constexpr int p = 30;
    ASSERT_TRUE(t->CheckAitkenAccuracy(0, nullptr, p)) << t->ErrorText().Bytes();

    // 78 cells: 2, 2, 2, twenty of 0.5 m and fifty-five of 104/54 m; one water
    // layer per cell, 0.2 in the four cells from 12 m to 14 m.
    ASSERT_EQ(t->nZ, 78);
    EXPECT_EQ(t->dz[0], 2.0);
    EXPECT_EQ(t->dz[1], 2.0);
    EXPECT_EQ(t->dz[2], 2.0);
    EXPECT_EQ(std::count(t->dz.begin(), t->dz.end(), 0.5), 20);
    EXPECT_EQ(std::count(t->dz.begin(), t->dz.end(), 104.0 / 54.0), 55);
    EXPECT_FALSE(t->dirty);
    EXPECT_EQ(t->nWater, 78);
    EXPECT_EQ(t->ztop[15], 12.0);
    EXPECT_EQ(t->ztop[19], 14.0);
    for (int z = 0; z < 78; ++z) EXPECT_EQ(t->water[z], z >= 15 && z <= 18 ? 0.2 : 0.0) << z;
    const double c = t->omegaL * 0.00329 * t->B0;
    for (int q : {0, p, 59}) {
        Complex sum = 0.0;
        for (int z = 15; z <= 18; ++z) sum += t->K[q][z] * 0.2 * 0.5;
        EXPECT_LE(std::abs(t->E0[q] - c * sum), 1e-12 * std::abs(c * sum)) << q;
    }

    // Below the near-surface oscillation of the tip angle (the first three
    // cells, 2 m each, sample it too coarsely) the kernel varies over metres:
    // the mid-point value times the thickness is the cell's integral to a few
    // 1e-4, and Aitken's prediction of each odd cell from the even ones
    // agrees as well. The imaginary part changes sign with depth: it is held
    // against its largest value.
    const auto integrals = Rows(ReadLines("integ_K.txt"), 1);
    ASSERT_EQ(ReadLines("integ_K.txt").front(), " z     intRe     reK*dz     intIm     imK*dz");
    ASSERT_EQ(integrals.size(), 78u);
    double imScale = 0.0;
    for (const auto& row : integrals) imScale = std::max(imScale, std::abs(row[4]));
    for (int z = 0; z < 78; ++z) {
        const auto& row = integrals[z];
        ASSERT_EQ(row.size(), 5u) << z;
        EXPECT_NEAR(row[0], t->ztop[z] + t->dz[z] / 2, 1e-4 * row[0]) << z;
        EXPECT_NEAR(row[2], t->K[p][z].real() * t->dz[z], 1e-5 * std::abs(row[2])) << z;
        if (z < 3) continue;
        EXPECT_NEAR(row[1], row[2], 5e-3 * std::abs(row[2])) << z;
        EXPECT_NEAR(row[3], row[4], 2e-2 * imScale) << z;
    }

    const auto interpolated = Rows(ReadLines("Interp_K.txt"), 1);
    ASSERT_EQ(ReadLines("Interp_K.txt").front(), " z        Re[K]       Aitken_K");
    ASSERT_EQ(interpolated.size(), 78u);
    for (int z = 0; z < 78; ++z) {
        const auto& row = interpolated[z];
        ASSERT_EQ(row.size(), 3u) << z;
        EXPECT_NEAR(row[1], t->K[p][z].real(), 1e-5 * std::abs(row[1])) << z;
        const bool predicted = z % 2 == 1 && z <= 75;  // cells 1, 3, …, 75
        if (!predicted) {
            EXPECT_EQ(row[2], row[1]) << z;
        } else if (z > 3) {
            EXPECT_NEAR(row[2], row[1], 5e-3 * std::abs(row[1])) << z;
        }
    }

    // "KernelA.txt" is always the first pulse, ωL·0.00329·B0·K at the mid-depths.
    const std::string kernelA = ReadFile("KernelA.txt");
    const auto a = Rows(ReadLines("KernelA.txt"), 0);
    ASSERT_EQ(a.size(), 78u);
    for (int z : {0, 20, 77}) {
        EXPECT_NEAR(a[z][0], t->ztop[z] + t->dz[z] / 2, 1e-4 * a[z][0]);
        EXPECT_NEAR(a[z][1], (c * t->K[0][z]).real(), 1e-5 * std::abs(a[z][1]));
        EXPECT_NEAR(a[z][2], (c * t->K[0][z]).imag(), 1e-5 * std::abs(a[z][2]));
    }
    t->WriteKernelA(0);
    EXPECT_EQ(ReadFile("KernelA.txt"), kernelA);
    EXPECT_TRUE(Exists("Re[A].TXT"));
}

TEST_F(KernelCheckTest, ExistingKernelIsRebuiltForTheRefinedCells) {
    // An object that computed its kernel before the check ends like a fresh
    // one with the same cells: the refined cells get their own kernel.
    auto computed = sounding.Make();
    ASSERT_TRUE(computed->ForwardE0());
    ASSERT_EQ(computed->nZ, 12);
    auto fresh = sounding.Make();
    ASSERT_TRUE(fresh->SetCellThickness(12, computed->dz.data()));
    ASSERT_TRUE(computed->CheckAitkenAccuracy(0, nullptr, 5));
    ASSERT_TRUE(fresh->CheckAitkenAccuracy(0, nullptr, 5));
    ASSERT_EQ(computed->nZ, 14);
    ASSERT_EQ(fresh->nZ, 14);
    for (int q = 0; q < 60; ++q) {
        for (int z = 0; z < 14; ++z) EXPECT_EQ(computed->K[q][z], fresh->K[q][z]) << q << " " << z;
        EXPECT_EQ(computed->E0[q], fresh->E0[q]) << q;
    }
}

TEST_F(KernelCheckTest, PulsesAndCellCountsBeyondTheTablesAreRefused) {
    struct Case {
        const char* what;
        int pulse;
        int cells;
    };
    const Case cases[] = {{"pulse −1", -1, 76}, {"pulse 60 of 60", 60, 76}, {"99 cells", 0, 99}};
    for (const Case& c : cases) {
        auto t = sounding.Make();
        const std::vector<double> cells(c.cells, 1.0);
        ASSERT_TRUE(t->SetCellThickness(c.cells, cells.data()));
        EXPECT_FALSE(t->CheckAitkenAccuracy(0, nullptr, c.pulse)) << c.what;
        EXPECT_FALSE(t->ErrorText().empty()) << c.what;
        EXPECT_EQ(t->nZ, c.cells) << c.what;
        EXPECT_EQ(t->water[0], 0.3) << c.what;
        EXPECT_EQ(t->evaluationCount, 0) << c.what;
        EXPECT_FALSE(Exists("integ_K.txt") || Exists("KernelA.txt") || Exists("Re[A].TXT")) << c.what;
    }
    // 98 cells still fit.
    auto t = sounding.Make();
    t->nQ = 1;
    const std::vector<double> cells(98, 1.0);
    ASSERT_TRUE(t->SetCellThickness(98, cells.data()));
    EXPECT_TRUE(t->CheckAitkenAccuracy(0, nullptr, 0)) << t->ErrorText().Bytes();
    EXPECT_EQ(t->nZ, 100);
}

TEST_F(KernelCheckTest, KernelThatIsNotFiniteIsRefusedWithTheCellsAsTheyWere) {
    // A field of NaN tesla: every loop field value is NaN; the check says so
    // and leaves the cells unrefined and no file behind.
    sounding.B0 = std::nan("");
    auto t = sounding.Make();
    EXPECT_FALSE(t->CheckAitkenAccuracy(0, nullptr, 0));
    EXPECT_NE(t->ErrorText().Bytes().find("loop field"), std::string::npos) << t->ErrorText().Bytes();
    EXPECT_EQ(t->nZ, 76);
    EXPECT_EQ(t->dz[0], 4.0);
    EXPECT_EQ(t->nWater, 1);
    EXPECT_EQ(t->water[0], 0.3);
    EXPECT_TRUE(t->dirty);
    EXPECT_FALSE(Exists("integ_K.txt") || Exists("KernelA.txt") || Exists("Re[A].TXT"));
}

TEST_F(KernelCheckTest, KernelDumpScalesEveryPulseAndCell) {
    auto t = sounding.Make();
    ASSERT_TRUE(t->ForwardE0());
    t->WriteKernel();
    const auto lines = ReadLines("Kernel.TXT");
    ASSERT_EQ(lines.size(), 1u + 60 * 12);
    EXPECT_EQ(lines[0], " iQ     jZ   Q      Z      Re[A]     Im[A]     ||A||");
    const double scale = t->omegaL * 0.1299 * t->B0;
    for (int q : {0, 17, 59}) {
        double s = 0.0;
        for (int z = 0; z < 12; ++z) {
            s += t->dz[z] / 2;
            int iq = -1, jz = -1;
            char moment[32], depth[32];
            double re = 0, im = 0, size = 0;
            const std::string& line = lines[1 + 12 * q + z];
            ASSERT_EQ(
                std::sscanf(line.c_str(), "%d  %d  %31s  %31s %lf  %lf  %lf", &iq, &jz, moment, depth, &re, &im, &size),
                7)
                << line;
            EXPECT_EQ(iq, q);
            EXPECT_EQ(jz, z);
            EXPECT_EQ(moment, platform::FormatFloat("#0.0E+00", t->pulseCurrent[q] * t->tau[q]));
            EXPECT_EQ(depth, platform::FormatFloat("#0.0", -s));
            const Complex v = scale * t->K[q][z] * t->dz[z];
            EXPECT_NEAR(re, v.real(), 5e-4 * std::abs(v)) << line;
            EXPECT_NEAR(im, v.imag(), 5e-4 * std::abs(v)) << line;
            EXPECT_NEAR(size, std::abs(v), 5e-4 * std::abs(v)) << line;
        }
    }
    EXPECT_EQ(lines[1].substr(0, 21), "0  0  1.2E-01  -10.0 ");
}

}  // namespace
