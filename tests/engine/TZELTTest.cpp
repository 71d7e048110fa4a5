// The forward model: cells, water-layer conversion, kernel, E0 and its files.
#include "DefaultSounding.h"
#include "LayeredModel.h"
#include "engine/KernelGeometry.h"
#include "engine/TZELT.h"
#include "support/HostRecorder.h"
#include "support/TempDirTest.h"
#include "testing/NumberText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numeric>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zelt::KorBase;
using zelt::TZELT;
using Complex = std::complex<double>;

using zelt::kPi;

using Sounding = zelt_test::DefaultSounding;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

double Sum(const std::vector<double>& v, size_t from = 0, size_t to = std::string::npos) {
    return std::accumulate(v.begin() + from, to == std::string::npos ? v.end() : v.begin() + to, 0.0);
}

class TZELTTest : public zelt_test::TempDirTest {};

// ---- Cells ----

TEST_F(TZELTTest, DefaultCellsCoverTheirRanges) {
    auto t = Sounding().Make();
    ASSERT_EQ(t->nZ, 76);
    EXPECT_NEAR(Sum(t->dz), 120.0, 1e-12);
    EXPECT_EQ(t->dz[0], 4.0);
    EXPECT_EQ(t->dz[21], 0.5);
    EXPECT_DOUBLE_EQ(t->dz[75], 104.0 / 54.0);
    // Radial cells: 15 inside the loop, 30 out to four radii (single-precision steps).
    ASSERT_EQ(t->nR, 45);
    EXPECT_NEAR(Sum(t->dr, 0, 15), 50.0, 1e-5);
    EXPECT_NEAR(Sum(t->dr), 200.0, 1e-4);
    EXPECT_NEAR(t->dr[0], 11.545, 5e-4);
    EXPECT_NEAR(t->dr[14], 0.3646, 5e-5);
    EXPECT_NEAR(t->dr[15], 0.2151, 5e-5);
    EXPECT_NEAR(t->dr[44], 23.106, 5e-4);
    EXPECT_TRUE(std::is_sorted(t->dr.begin(), t->dr.begin() + 15, std::greater<double>()));
    EXPECT_TRUE(std::is_sorted(t->dr.begin() + 15, t->dr.end()));
    // Azimuthal cells: the full circle, widest beside 0 and π, mirrored quarters.
    ASSERT_EQ(t->nPhi, 48);
    EXPECT_NEAR(Sum(t->dphi), 2 * kPi, 1e-6);
    EXPECT_NEAR(t->dphi[0], 0.33047, 5e-6);
    EXPECT_NEAR(t->dphi[11], 0.03413, 5e-6);
    for (int p = 0; p < 24; ++p) EXPECT_EQ(t->dphi[p], t->dphi[47 - p]);
    for (int p = 0; p < 12; ++p) EXPECT_EQ(t->dphi[p], t->dphi[23 - p]);
    double s[48], c[48];
    t->AzimuthSinCos(s, c);
    EXPECT_NEAR(std::atan2(s[0], c[0]), t->dphi[0] / 2, 1e-15);
}

TEST_F(TZELTTest, WaterLayersBecomeGapAndTenthCells) {
    Sounding sounding;
    sounding.model.nWater = 2;
    sounding.model.water[1] = 0.1;
    sounding.model.ztop[1] = 30;  // no gap: a zero-thickness cell
    sounding.model.thick[1] = 5;
    sounding.model.water[22] = 0.7;  // whatever the record held beyond its layers
    auto t = sounding.Make();
    ASSERT_TRUE(t->WaterLayersToCells()) << t->ErrorText().Bytes();
    ASSERT_EQ(t->nZ, 23);
    ASSERT_EQ(t->dz.size(), 23u);
    EXPECT_EQ(t->dz[0], 20.0);
    EXPECT_EQ(t->water[0], 0.0);
    for (int k = 1; k <= 10; ++k) {
        EXPECT_EQ(t->dz[k], 1.0);
        EXPECT_EQ(t->water[k], 0.3);
        EXPECT_EQ(t->dz[11 + k], 0.5);
        EXPECT_EQ(t->water[11 + k], 0.1);
    }
    EXPECT_EQ(t->dz[11], 0.0);
    EXPECT_EQ(t->water[11], 0.0);
    EXPECT_EQ(t->dz[22], 104.0 / 54.0);  // the default cell that was there
    EXPECT_EQ(t->water[22], 0.0);
    EXPECT_TRUE(t->dirty);

    sounding.model.nWater = 0;
    auto none = sounding.Make();
    ASSERT_TRUE(none->WaterLayersToCells());
    EXPECT_EQ(none->nZ, 1);
}

TEST_F(TZELTTest, CellTableGrowsBeyondAShortenedOne) {
    // Three water layers need 34 cells after the table was cut to 5.
    Sounding sounding;
    sounding.model.nWater = 3;
    for (int i = 0; i < 3; ++i) {
        sounding.model.water[i] = 0.2;
        sounding.model.ztop[i] = 10.0 * i;
        sounding.model.thick[i] = 5;
    }
    auto t = sounding.Make();
    const double five[5] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(t->SetCellThickness(5, five));
    ASSERT_TRUE(t->WaterLayersToCells());
    ASSERT_EQ(t->nZ, 34);
    EXPECT_EQ(t->dz.size(), 34u);
    EXPECT_EQ(t->dz[33], 0.0);
    EXPECT_EQ(t->water[33], 0.0);
    EXPECT_NEAR(Sum(t->dz), 25.0, 1e-12);
}

TEST_F(TZELTTest, RefusedWaterLayersChangeNothing) {
    struct Case {
        const char* what;
        int nWater;
        double ztop1, thick1;
    };
    // The depth files sum the cells in single precision: a column deeper
    // than 3.4028235e38 m is refused.
    const Case cases[] = {
        {"overlapping", 2, 25, 5},
        {"unsorted", 2, 5, 5},
        {"negative thickness", 2, 40, -1},
        {"infinite top", 2, INFINITY, 1},
        {"ten layers", 10, 40, 5},
        {"negative count", -1, 40, 5},
        {"deeper than single precision", 2, 3e38, 5e37},
    };
    for (const Case& c : cases) {
        Sounding sounding;
        sounding.model.nWater = c.nWater;
        for (int i = 1; i < 10; ++i) {
            sounding.model.ztop[i] = 30.0 + 10 * i;
            sounding.model.thick[i] = 5;
        }
        sounding.model.ztop[1] = c.ztop1;
        sounding.model.thick[1] = c.thick1;
        auto t = sounding.Make();
        zelt_test::HostRecorder host;
        EXPECT_FALSE(t->ForwardE0()) << c.what;
        EXPECT_FALSE(t->ErrorText().empty()) << c.what;
        EXPECT_EQ(t->nZ, 76) << c.what;
        EXPECT_EQ(t->water[0], 0.3) << c.what;
        EXPECT_TRUE(t->dirty) << c.what;
        EXPECT_EQ(t->E0[0], Complex(0.0)) << c.what;
        EXPECT_EQ(host.processed, 0) << c.what;
    }
    Sounding above;
    above.model.ztop[0] = -1;
    auto t = above.Make();
    EXPECT_FALSE(t->ForwardE0());
    // Nine layers fill 100 cells exactly.
    Sounding nine;
    nine.model.nWater = 9;
    for (int i = 0; i < 9; ++i) {
        nine.model.ztop[i] = 5.0 * i;
        nine.model.thick[i] = 2;
    }
    auto full = nine.Make();
    EXPECT_TRUE(full->WaterLayersToCells()) << full->ErrorText().Bytes();
    EXPECT_EQ(full->nZ, 100);
    // A column that single precision just holds is taken.
    Sounding deep;
    deep.model.ztop[0] = 3e38;
    deep.model.thick[0] = 4e37;
    auto t2 = deep.Make();
    EXPECT_TRUE(t2->WaterLayersToCells()) << t2->ErrorText().Bytes();
}

TEST_F(TZELTTest, RefusedModelsReportWhyAndComputeNothing) {
    struct Case {
        const char* what;
        void (*spoil)(Sounding&);
    };
    const Case cases[] = {
        {"no resistivity layer", [](Sounding& s) { s.model.nRes = 0; }},
        {"128 resistivity layers", [](Sounding& s) { s.model.nRes = 128; }},
        {"zero resistivity", [](Sounding& s) { s.model.rho[0] = 0; }},
        {"resistivity NaN", [](Sounding& s) { s.model.rho[0] = std::nan(""); }},
        {"resistivity whose conductivity is infinite", [](Sounding& s) { s.model.rho[0] = 1e-310; }},
        {"loop too small for the radial cells", [](Sounding& s) { s.radius = 0.3; }},
        {"101 pulses",
         [](Sounding& s) {
             s.currents.resize(101, 1.0);
             s.lengths.resize(101, 0.04);
         }},
    };
    for (const Case& c : cases) {
        Sounding sounding;
        c.spoil(sounding);
        auto t = sounding.Make();
        zelt_test::HostRecorder host;
        EXPECT_FALSE(t->ModelError().empty()) << c.what;
        EXPECT_FALSE(t->ForwardE0()) << c.what;
        EXPECT_EQ(t->ErrorText(), t->ModelError()) << c.what;
        EXPECT_FALSE(t->CalcKernel()) << c.what;
        EXPECT_TRUE(t->dirty) << c.what;
        EXPECT_EQ(t->evaluationCount, 0) << c.what;
        EXPECT_EQ(host.processed, 0) << c.what;
    }
    Sounding small;
    small.radius = 0.36;  // just large enough
    EXPECT_TRUE(small.Make()->ModelError().empty());
}

// Neither diagnostic file holds a value that is not a number.
::testing::AssertionResult FilesHoldNumbersOnly(const std::string& eo, const std::string& kernelMatrix) {
    for (const std::string* text : {&eo, &kernelMatrix}) {
        const std::string field = zelt_test::NonFiniteField(*text);
        if (!field.empty())
            return ::testing::AssertionFailure() << (text == &eo ? "EoFromC.txt" : "Re[A].TXT") << " holds " << field;
    }
    return ::testing::AssertionSuccess();
}

TEST_F(TZELTTest, FieldKernelOrE0ThatIsNotFiniteIsRefusedAndChangesNothing) {
    // Values a model check cannot see turn the field, the kernel or E0, or the
    // single-precision values of the diagnostic files, into something that is
    // not a number: the computation is refused with its reason. A refused
    // field or kernel leaves the cells and water as the water layers give them
    // and the field and kernel tables as they were; a refused E0 keeps the
    // sound kernel. E0 stays as it was, so that a second run meets the same
    // refusal, and no file holds a value that is not a number, neither
    // "Re[A].TXT" nor the "EoFromC.txt" written when the model goes.
    struct Case {
        const char* what;
        void (*spoil)(Sounding&);
        const char* reason;  // a word of the error text
        bool kernelKept;
    };
    const Case cases[] = {
        {"infinite field", [](Sounding& s) { s.B0 = INFINITY; }, "loop field", false},
        // A 3 km loop on 0.002 ohm·m: the field beneath its wire, 10 m deep,
        // needs more intervals than a transform may take.
        {"loop field that does not converge",
         [](Sounding& s) {
             s.radius = 3000;
             s.model.rho[0] = 0.002;
         },
         "did not converge at a radius of", false},
        {"field NaN", [](Sounding& s) { s.B0 = std::nan(""); }, "loop field", false},
        {"inclination NaN", [](Sounding& s) { s.inclination = std::nan(""); }, "kernel", false},
        {"infinite pulse current", [](Sounding& s) { s.currents[7] = INFINITY; }, "kernel", false},
        {"pulse moment beyond double precision",
         [](Sounding& s) {
             s.currents[0] = 1e157;
             s.lengths[0] = 1e154;
         },
         "kernel", false},
        {"water content NaN", [](Sounding& s) { s.model.water[0] = std::nan(""); }, "E0", true},
        {"infinite water content", [](Sounding& s) { s.model.water[0] = INFINITY; }, "E0", true},
        {"water content beyond double precision", [](Sounding& s) { s.model.water[0] = 1.7e308; }, "E0", true},
        // c = ωL·0.00329·B0 overflows single precision: E0 is 0, its table NaN.
        {"field of 1e30 T", [](Sounding& s) { s.B0 = 1e30; }, "single precision", true},
        // E0 near 1e23 V: finite, but |E0|² in nV² beyond single precision.
        {"water content of 1e30", [](Sounding& s) { s.model.water[0] = 1e30; }, "single precision", true},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(Path("EoFromC.txt"));
        std::filesystem::remove(Path("Re[A].TXT"));
        Sounding sounding;
        c.spoil(sounding);
        auto t = sounding.Make();
        const double water = t->water[0];
        for (int run = 0; run < 2; ++run) {
            EXPECT_FALSE(t->ForwardE0()) << c.what;
            EXPECT_NE(t->ErrorText().Bytes().find(c.reason), std::string::npos)
                << c.what << ": " << t->ErrorText().Bytes();
            for (int q = 0; q < 60; ++q) EXPECT_EQ(t->E0[q], Complex(0.0)) << c.what << " " << q;
        }
        // A transform of a field that is not finite stops after its first
        // three evaluations, and the field at its first cell: two runs.
        if (std::string(c.reason) == "loop field") {
            EXPECT_EQ(t->evaluationCount, 2 * 3) << c.what;
        }
        EXPECT_EQ(t->dirty, !c.kernelKept) << c.what;
        if (!c.kernelKept) {
            EXPECT_EQ(t->nZ, 76) << c.what;
            EXPECT_EQ(t->nWater, 1) << c.what;
            EXPECT_TRUE(t->water[0] == water || (std::isnan(water) && std::isnan(t->water[0]))) << c.what;
            for (int i = 0; i < zelt::kMaxCells; ++i) {
                for (int j = 0; j < zelt::kMaxCells; ++j) {
                    ASSERT_EQ(t->Hz[i][j], Complex(0.0)) << c.what;
                    ASSERT_EQ(t->Hr[i][j], Complex(0.0)) << c.what;
                    if (i < zelt::kMaxPulses) {
                        ASSERT_EQ(t->K[i][j], Complex(0.0)) << c.what;
                    }
                }
            }
            EXPECT_FALSE(t->CalcKernel()) << c.what;
            EXPECT_NE(t->ErrorText().Bytes().find(c.reason), std::string::npos) << c.what;
        }
        t.reset();
        EXPECT_TRUE(FilesHoldNumbersOnly(ReadFile("EoFromC.txt"), ReadFile("Re[A].TXT"))) << c.what;
    }
}

TEST_F(TZELTTest, DeepConductorsGiveFiniteE0AndHideTheWater) {
    // The water lies below a good conductor: 300 m of 100 ohm·m over
    // 1e-3 ohm·m with the water at 305–315 m, and 127 layers of 10 m
    // alternating 100 and 0.01 ohm·m with the water at 800–810 m. The
    // conductor screens it: E0 is finite and a vanishing fraction of what the
    // same water gives under 100 ohm·m alone; the transforms of the vanished
    // fields settle at once, so these models cost fewer evaluations than the
    // default sounding (which has as many transforms).
    struct Case {
        const char* what;
        zelt::KorBase earth;
        double waterTop;
    };
    const Case cases[] = {
        {"deep conductor", zelt_test::Layers({{100, 300}, {1e-3, 0}}), 305},
        {"127 alternating layers", zelt_test::AlternatingStack(), 800},
    };
    auto shallow = Sounding().Make();
    ASSERT_TRUE(shallow->ForwardE0());
    for (const Case& c : cases) {
        Sounding sounding, open;
        sounding.model = c.earth;
        open.model = zelt_test::Layers({{100, 0}});
        for (Sounding* s : {&sounding, &open}) {
            s->model.nWater = 1;
            s->model.water[0] = 0.3;
            s->model.ztop[0] = c.waterTop;
            s->model.thick[0] = 10;
        }
        auto t = sounding.Make(), reference = open.Make();
        ASSERT_TRUE(t->ForwardE0()) << c.what << ": " << t->ErrorText().Bytes();
        ASSERT_TRUE(reference->ForwardE0()) << c.what;
        EXPECT_LT(t->evaluationCount, shallow->evaluationCount) << c.what;
        for (int q = 0; q < 60; ++q) {
            EXPECT_TRUE(std::isfinite(t->E0[q].real()) && std::isfinite(t->E0[q].imag())) << c.what << " " << q;
            EXPECT_GT(std::abs(reference->E0[q]), 0.0) << c.what << " " << q;
            EXPECT_LE(std::abs(t->E0[q]), 1e-9 * std::abs(reference->E0[q])) << c.what << " " << q;
        }
    }
}

TEST_F(TZELTTest, DefaultConstructedModelIsEmptyButComputable) {
    // What a derived model starts from before it sets its survey.
    auto t = std::make_unique<TZELT>();
    EXPECT_EQ(t->nQ, 0);
    EXPECT_EQ(t->radius, 1.0);
    EXPECT_EQ(t->B0, 0.0);
    EXPECT_EQ(t->nZ, 76);
    EXPECT_NEAR(Sum(t->dr), 4.0, 1e-6);
    EXPECT_TRUE(t->ModelError().empty());
    EXPECT_TRUE(t->dirty);
}

TEST_F(TZELTTest, SetCellThicknessValidatesAndLeavesTheKernelFlag) {
    auto t = Sounding().Make();
    t->dirty = false;
    const double cells[3] = {1.5, 0.0, 7.0};
    ASSERT_TRUE(t->SetCellThickness(3, cells));
    EXPECT_FALSE(t->dirty);
    int n = 0;
    double back[100];
    t->GetCellThickness(n, back);
    ASSERT_EQ(n, 3);
    EXPECT_TRUE(std::equal(cells, cells + 3, back));
    const double bad[2] = {1.0, -2.0};
    EXPECT_FALSE(t->SetCellThickness(2, bad));
    // The depth files sum the cells in single precision: each cell fits, their
    // depths do not.
    const double deep[3] = {1.0, 3e38, 3e38};
    EXPECT_FALSE(t->SetCellThickness(3, deep));
    std::vector<double> many(101, 1.0);
    EXPECT_FALSE(t->SetCellThickness(101, many.data()));
    EXPECT_FALSE(t->SetCellThickness(-1, many.data()));
    EXPECT_EQ(t->nZ, 3);
    t->CellsToWaterLayers();
    EXPECT_EQ(t->nWater, 3);
    EXPECT_EQ(t->ztop[2], 1.5);
    EXPECT_EQ(t->thick[2], 7.0);
    EXPECT_EQ(t->water[2], 0.0);
}

// ---- Kernel geometry ----

TEST(KernelGeometry, TransverseComponentsCompleteTheFieldAlongTheEarthField) {
    // For real fields a² + b² + (component along B0)² = Hr² + Hz².
    for (double incl : {0.0, 0.4, 1.1, kPi / 2, -0.7}) {
        for (double phi : {0.0, 0.3, kPi / 2, 2.0, kPi, 4.5}) {
            const double hr = 0.7, hz = -1.3;
            const auto t =
                zelt::FieldAcrossEarthField(hr, hz, std::sin(phi), std::cos(phi), std::sin(incl), std::cos(incl));
            const double along = hr * std::cos(phi) * std::cos(incl) + hz * std::sin(incl);
            EXPECT_NEAR(std::norm(t.a) + std::norm(t.b) + along * along, hr * hr + hz * hz, 1e-14);
        }
    }
    // A vertical earth field sees Hr whole at every azimuth and Hz not at all.
    const Complex hr(0.3, -0.2), hz(1.7, 0.4);
    for (double phi : {0.0, 0.9, 2.5, 5.0}) {
        const auto t = zelt::FieldAcrossEarthField(hr, hz, std::sin(phi), std::cos(phi), 1.0, 0.0);
        EXPECT_LT(std::abs(t.a * t.a + t.b * t.b - hr * hr), 1e-15);
    }
}

// Fills the field tables with a smooth made-up field.
void FillField(TZELT& t, double hzScale) {
    for (int r = 0; r < t.nR; ++r)
        for (int z = 0; z < t.nZ; ++z) {
            t.Hr[r][z] = Complex(0.01 / (1 + r + z), 0.002 * std::sin(r + 0.5 * z));
            t.Hz[r][z] = hzScale * Complex(0.02 * std::cos(0.1 * r) / (1 + z), 0.001 * r);
        }
}

TEST_F(TZELTTest, VerticalEarthFieldKernelDependsOnHrAlone) {
    Sounding sounding;
    sounding.inclination = kPi / 2;
    auto one = sounding.Make(), other = sounding.Make();
    FillField(*one, 1.0);
    FillField(*other, -3.0);
    one->KernelFromField();
    other->KernelFromField();
    for (int q = 0; q < 60; q += 7)
        for (int z = 0; z < 76; z += 5)
            EXPECT_LE(std::abs(one->K[q][z] - other->K[q][z]), 1e-12 * std::abs(one->K[q][z]));
}

TEST_F(TZELTTest, UniformVerticalFieldGivesTheClosedFormKernel) {
    // Hz = 1, Hr = 0, inclination 0: every cell tips by θ = (γ/2)·μ0·Q, so
    // K = μ0·sin θ·Σ r̄·Δr·ΣΔφ = μ0·sin θ·(4R)²/2·2π (mid-points are exact for r).
    auto t = Sounding().Make();
    for (int r = 0; r < t->nR; ++r) {
        for (int z = 0; z < t->nZ; ++z) {
            t->Hz[r][z] = 1.0;
            t->Hr[r][z] = 0.0;
        }
    }
    t->KernelFromField();
    const double area = 200.0 * 200.0 / 2 * 2 * kPi;
    for (int q : {0, 30, 59}) {
        const double theta = zelt::kHalfGyromagnetic * zelt::Mu0 * t->pulseCurrent[q] * t->tau[q];
        const Complex want = zelt::Mu0 * std::sin(theta) * area;
        EXPECT_LE(std::abs(t->K[q][40] - want), 2e-6 * zelt::Mu0 * area) << q;
    }
}

TEST_F(TZELTTest, FieldFreeCellsContributeNothing) {
    // Where the loop field vanishes (P = 0, so P/B would be 0/0) a cell adds
    // nothing, as it does in the limit of a vanishing field.
    auto vanishing = Sounding().Make(), zero = Sounding().Make();
    FillField(*vanishing, 1.0);
    FillField(*zero, 1.0);
    vanishing->Hr[7][3] = vanishing->Hz[7][3] = Complex(1e-150, 1e-150);
    zero->Hr[7][3] = zero->Hz[7][3] = 0.0;
    vanishing->KernelFromField();
    zero->KernelFromField();
    for (int q = 0; q < 60; q += 11) {
        EXPECT_TRUE(std::isfinite(zero->K[q][3].real()) && std::isfinite(zero->K[q][3].imag())) << q;
        EXPECT_LE(std::abs(zero->K[q][3] - vanishing->K[q][3]), 1e-15 * std::abs(vanishing->K[q][3])) << q;
    }
}

// ---- E0 ----

TEST_F(TZELTTest, DefaultSoundingGivesSixtyFiniteE0AndItsFiles) {
    Sounding sounding;
    auto t = sounding.Make();
    zelt_test::HostRecorder host;
    ASSERT_TRUE(t->ForwardE0()) << t->ErrorText().Bytes();
    EXPECT_EQ(host.processed, 45);  // once per radial cell
    EXPECT_EQ(t->nZ, 12);
    EXPECT_FALSE(t->dirty);
    double re[60], im[60], amp[60], phase[60];
    t->GetE0(re, im);
    t->GetE0AmplitudePhase(amp, phase);
    for (int q = 0; q < 60; ++q) {
        EXPECT_TRUE(std::isfinite(re[q]) && std::isfinite(im[q])) << q;
        EXPECT_GT(amp[q], 0.0) << q;
        EXPECT_LT(amp[q], 1e-5) << q;
        EXPECT_EQ(amp[q], std::hypot(re[q], im[q]));
    }
    EXPECT_NEAR(t->pulseCurrent[0] * t->tau[0] * 1000, 120.0, 1e-9);
    EXPECT_NEAR(t->pulseCurrent[59] * t->tau[59] * 1000, 7920.0, 1e-9);

    // "Re[A].TXT": the real-part matrix, then the table; Σ_z A·w reproduces Re E0.
    const auto a = Lines(ReadFile("Re[A].TXT"));
    ASSERT_EQ(a.size(), 60u + 1 + 60 * 12);
    EXPECT_EQ(a[60], " iQ     jZ    Re[A]     Im[A]     ||A||");
    const std::regex number("-?[0-9]\\.[0-9]{3}E[+-][0-9]{2}");
    for (int q = 0; q < 60; ++q) {
        std::istringstream row(a[q]);
        double reE0 = 0, size = 0;
        std::string token;
        for (int z = 0; z < 12; ++z) {
            row >> token;
            ASSERT_TRUE(std::regex_match(token, number)) << token;
            reE0 += std::stod(token) * t->water[z];
            size += std::abs(std::stod(token) * t->water[z]);
        }
        EXPECT_NEAR(reE0, re[q], 1e-3 * size) << q;  // four digits per entry
    }
    int q = -1, z = -1;
    double ra = 0, ia = 0, na = 0;
    ASSERT_EQ(std::sscanf(a[61 + 12 * 3 + 5].c_str(), "%d  %d  %lf  %lf  %lf", &q, &z, &ra, &ia, &na), 5);
    EXPECT_EQ(q, 3);
    EXPECT_EQ(z, 5);
    EXPECT_NEAR(na, std::hypot(ra, ia), 2e-3 * na);

    // "EoFromC.txt" at destruction: |E0| in nV recomputed as a quadratic form.
    t.reset();
    const auto e = Lines(ReadFile("EoFromC.txt"));
    ASSERT_EQ(e.size(), 61u);
    EXPECT_EQ(e[0], "Q/A.ms     Eo/nV");
    EXPECT_EQ(e[1].size(), 29u);
    for (int i = 0; i < 60; ++i) {
        double moment = 0, nV = 0;
        ASSERT_EQ(std::sscanf(e[i + 1].c_str(), "%lf %lf", &moment, &nV), 2);
        EXPECT_NEAR(moment, sounding.currents[i] * 40, 0.05);
        EXPECT_NEAR(nV, amp[i] * 1e9, 1e-3 * amp[i] * 1e9) << i;
    }
}

TEST_F(TZELTTest, SecondForwardRunReusesFieldAndKernel) {
    auto t = Sounding().Make();
    ASSERT_TRUE(t->ForwardE0());
    const long long evaluations = t->evaluationCount;
    const Complex first = t->E0[17];
    zelt_test::HostRecorder host;
    ASSERT_TRUE(t->ForwardE0());
    EXPECT_EQ(t->evaluationCount, evaluations);
    EXPECT_EQ(host.processed, 0);
    EXPECT_EQ(t->E0[17], first);
}

TEST_F(TZELTTest, E0IsLinearInTheWaterContents) {
    auto t = Sounding().Make();
    ASSERT_TRUE(t->ForwardE0());
    std::vector<Complex> base(t->E0, t->E0 + 60);
    const std::vector<double> water(t->water, t->water + t->nZ);
    std::vector<double> other(t->nZ);
    for (int z = 0; z < t->nZ; ++z) other[z] = 0.05 * (z % 3);
    std::copy(other.begin(), other.end(), t->water);
    t->CalcE0();
    std::vector<Complex> second(t->E0, t->E0 + 60);
    for (int z = 0; z < t->nZ; ++z) t->water[z] = 2 * water[z] + other[z];
    t->CalcE0();
    for (int q = 0; q < 60; ++q) {
        const Complex want = 2.0 * base[q] + second[q];
        EXPECT_LE(std::abs(t->E0[q] - want), 1e-13 * std::abs(want) + 1e-25) << q;
    }
}

TEST_F(TZELTTest, SmallPulseMomentsReachTheSmallAngleLimit) {
    // For θ → 0, sin θ ≈ θ and K/Q → μ0·(γ/2)·μ0·Σ r̄·Δr·∫ (a² + b²) dφ, where the
    // azimuthal integral has the closed form π·Hr²·(1 + sin²I) + 2π·Hz²·cos²I.
    // With a vertical earth field the 48 cells integrate it exactly; otherwise
    // they integrate cos²φ to 0.5 %.
    for (double incl : {kPi / 2, 0.0, 1.0}) {
        Sounding sounding;
        sounding.inclination = incl;
        sounding.currents.assign(2, 1e-6);
        sounding.lengths.assign(2, 1.0);
        sounding.model.rho[0] = 3;  // a conductive earth: complex fields
        auto t = sounding.Make();
        ASSERT_TRUE(t->ForwardE0()) << t->ErrorText().Bytes();
        double rMid[45], zMid[100];
        zelt::CellMidPoints(t->dr.data(), 45, rMid);
        zelt::CellMidPoints(t->dz.data(), t->nZ, zMid);
        const double g = zelt::kHalfGyromagnetic * zelt::Mu0, si = std::sin(incl), ci = std::cos(incl);
        Complex limit = 0.0;
        for (int z = 0; z < t->nZ; ++z) {
            Complex radial = 0.0;
            for (int r = 0; r < 45; ++r) {
                const Complex hr = t->Hr[r][z], hz = t->Hz[r][z];
                radial += rMid[r] * t->dr[r] * (kPi * hr * hr * (1 + si * si) + 2 * kPi * hz * hz * ci * ci);
            }
            limit += zelt::Mu0 * g * radial * t->water[z] * t->dz[z];
        }
        limit *= t->omegaL * 0.00329 * t->B0;
        const Complex perMoment = t->E0[0] / 1e-6;
        const double tol = incl == kPi / 2 ? 1e-6 : 1e-2;
        EXPECT_LE(std::abs(perMoment - limit), tol * std::abs(limit)) << "inclination " << incl;
    }
}

TEST_F(TZELTTest, PhaseFollowsE0ContinuouslyOnAConductiveEarth) {
    // Over a conductive earth the phase of E0 turns with the pulse moment; the
    // continuous phase equals arg E0 up to whole turns and never jumps by one.
    Sounding sounding;
    sounding.model = zelt_test::Layers({{20, 15}, {1, 0}});
    sounding.model.nWater = 1;
    sounding.model.water[0] = 0.3;
    sounding.model.ztop[0] = 20;
    sounding.model.thick[0] = 10;
    auto t = sounding.Make();
    ASSERT_TRUE(t->ForwardE0());
    double amp[60], phase[60];
    t->GetE0AmplitudePhase(amp, phase);
    double lo = phase[0], hi = phase[0];
    for (int q = 0; q < 60; ++q) {
        const double turns = (phase[q] - std::arg(t->E0[q])) / (2 * kPi);
        EXPECT_NEAR(turns, std::round(turns), 1e-9) << q;
        if (q > 0) {
            EXPECT_LT(std::abs(phase[q] - phase[q - 1]), 1.0) << q;
        }
        lo = std::min(lo, phase[q]);
        hi = std::max(hi, phase[q]);
    }
    EXPECT_GT(hi - lo, 0.05);  // the phase does move
}

}  // namespace
