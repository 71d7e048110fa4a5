// The Occam forward model: set-up as the own driver does it, the model vector,
// the sensitivity of the squared amplitudes, the right-hand side and the misfit.
#include "DefaultSounding.h"
#include "LayeredModel.h"
#include "engine/TZELTOccam.h"
#include "support/TempDirTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

using zelt::SurveyRecord;
using zelt::TZELTOccam;
using Complex = std::complex<double>;

constexpr int kCells = 20;
constexpr double kCellThickness = 3.0;

double Amplitude(const Complex& e) { return std::sqrt(std::norm(e)); }

class TZELTOccamTest : public zelt_test::TempDirTest {
protected:
    // A model set up in the own driver's order: observed data (the default
    // sounding's pulse moments, amplitudes of 100 nV), 20 layers of 3 m with
    // water rising with depth, the survey, then the resistivity layers.
    std::unique_ptr<TZELTOccam> DriverModel() {
        auto t = std::make_unique<TZELTOccam>();
        for (double q : sounding.Moments()) moments.push_back(static_cast<float>(q));
        observed.assign(moments.size(), 100.0f);
        const int counts[1] = {static_cast<int>(moments.size())};
        EXPECT_TRUE(t->SetObservedData(counts, moments.data(), observed.data())) << t->ErrorText().Bytes();
        std::vector<float> layers;
        for (int i = 0; i < kCells; ++i) layers.push_back(0.05f + 0.01f * i);
        layers.insert(layers.end(), kCells, static_cast<float>(kCellThickness));
        EXPECT_TRUE(t->SetWaterLayers(kCells, layers.data())) << t->ErrorText().Bytes();
        EXPECT_TRUE(t->SetSurvey(Survey())) << t->ErrorText().Bytes();
        const float rho[1] = {1e2f}, h[1] = {100.0f};
        EXPECT_TRUE(t->SetResistivityLayers(1, rho, h)) << t->ErrorText().Bytes();
        return t;
    }
    static SurveyRecord Survey() { return SurveyRecord{50.0f, 0.04f, 5e-5, 0.3}; }

    zelt_test::DefaultSounding sounding;
    std::vector<float> moments, observed;
};

TEST_F(TZELTOccamTest, DriverSetUpKeepsThePulseMomentsAndMatchesTheForwardModel) {
    auto t = DriverModel();
    ASSERT_EQ(t->nQ, 60);
    ASSERT_EQ(t->nZ, kCells);
    ASSERT_EQ(t->nWater, kCells);
    EXPECT_FALSE(t->dirty);
    EXPECT_EQ(t->B0, 5e-5);
    EXPECT_EQ(t->inclination, 0.3);
    EXPECT_EQ(t->omegaL, zelt::kGyromagnetic * 5e-5);
    EXPECT_EQ(t->radius, 50.0);
    for (int i = 0; i < 60; ++i) {
        EXPECT_EQ(t->tau[i], static_cast<double>(0.04f)) << i;
        EXPECT_NEAR(t->pulseCurrent[i] * t->tau[i] * 1000, moments[i], 1e-12 * moments[i]) << i;
        EXPECT_EQ(t->obs[i], 100.0 * 1e-9);
    }

    // The same earth, cells, water and pulses through the plain forward model.
    zelt::KorBase earth = zelt_test::Layers({{1e2, 100}});
    zelt::TZELT reference(0.3, 5e-5, 60, t->pulseCurrent, t->tau, 50.0, earth);
    const std::vector<double> cells(kCells, kCellThickness);
    ASSERT_TRUE(reference.SetCellThickness(kCells, cells.data()));
    for (int j = 0; j < kCells; ++j) reference.water[j] = t->water[j];
    ASSERT_TRUE(reference.CalcKernel()) << reference.ErrorText().Bytes();
    reference.CalcE0();
    for (int i = 0; i < 60; ++i) {
        for (int j = 0; j < kCells; ++j) EXPECT_EQ(t->K[i][j], reference.K[i][j]) << i << " " << j;
        EXPECT_EQ(t->E0[i], reference.E0[i]) << i;
        EXPECT_GT(Amplitude(t->E0[i]), 0.0) << i;
    }

    // The model vector: the water contents, then all thicknesses but the last.
    int count = 0;
    std::vector<float> values(2 * kCells, -1.0f);
    t->GetModel(&count, values.data());
    EXPECT_EQ(count, kCells);
    for (int j = 0; j < kCells; ++j) EXPECT_EQ(values[j], 0.05f + 0.01f * j);
    for (int j = 0; j + 1 < kCells; ++j) EXPECT_EQ(values[kCells + j], static_cast<float>(kCellThickness));
    EXPECT_EQ(values[2 * kCells - 1], -1.0f);

    std::vector<float> amplitudes(60);
    t->GetE0Amplitude(&count, amplitudes.data());
    EXPECT_EQ(count, 60);
    for (int i = 0; i < 60; ++i) EXPECT_EQ(amplitudes[i], static_cast<float>(Amplitude(t->E0[i])));
}

TEST_F(TZELTOccamTest, LibraryCommandSetUpMakesTheLayersTheCells) {
    // The library-driven command: construction from the set-up, then 50 layers.
    auto t = sounding.Make<TZELTOccam>();
    std::vector<float> start(50, 0.05f);
    start.resize(100, 2.0f);
    ASSERT_TRUE(t->SetWaterLayers(50, start.data()));
    EXPECT_EQ(t->nZ, 50);
    EXPECT_EQ(t->nWater, 50);
    EXPECT_EQ(t->dz[49], 2.0);
    EXPECT_EQ(t->water[49], static_cast<double>(0.05f));
    EXPECT_TRUE(t->dirty);
    EXPECT_TRUE(Exists("Re[A].TXT"));  // E0 recomputed (with the kernel not yet computed)
    int count = 0;
    float one[1] = {0};
    auto single = sounding.Make<TZELTOccam>();
    const float layer[2] = {0.25f, 4.0f};
    ASSERT_TRUE(single->SetWaterLayers(1, layer));
    single->GetModel(&count, one);  // one value only: there is no thickness but the last
    EXPECT_EQ(count, 1);
    EXPECT_EQ(one[0], 0.25f);
}

TEST_F(TZELTOccamTest, SetModelClampsToTheUnitIntervalAndRecomputesE0) {
    auto t = DriverModel();
    std::vector<float> model(kCells, 0.1f);
    model[0] = 1.5f;
    model[1] = -0.2f;
    model[2] = 0.3f;
    model[3] = std::nanf("");
    const std::vector<float> given = model;
    t->SetModel(model.data());
    EXPECT_EQ(t->water[0], 1.0);
    EXPECT_EQ(t->water[1], 0.0);
    EXPECT_EQ(t->water[2], static_cast<double>(0.3f));
    EXPECT_EQ(t->water[3], 0.0);
    for (int j = 0; j < 4; ++j) EXPECT_TRUE(model[j] == given[j] || (std::isnan(model[j]) && std::isnan(given[j])));
    // E0 = ωL·0.00329·B0·Σ K·w·Δz for the clamped contents.
    const double c = t->omegaL * 0.00329 * t->B0;
    for (int i : {0, 25, 59}) {
        Complex sum = 0.0;
        for (int j = 0; j < kCells; ++j) sum += t->K[i][j] * t->water[j] * t->dz[j];
        EXPECT_LE(std::abs(t->E0[i] - c * sum), 1e-12 * std::abs(c * sum)) << i;
    }
}

TEST_F(TZELTOccamTest, SensitivityIsTheGradientOfTheSquaredAmplitude) {
    auto t = DriverModel();
    std::vector<float> weights(60, 1.0f);
    weights[7] = 0.5f;
    t->CalcSensitivity(weights.data());
    const auto sens = t->sens;

    // Euler: |E0|² is homogeneous of degree 2 in the water contents, so each
    // row applied to the model gives twice the weighted squared amplitude.
    for (int i = 0; i < 60; ++i) {
        double row = 0.0;
        for (int j = 0; j < kCells; ++j) row += sens[i][j] * t->water[j];
        const double want = 2.0 * weights[i] * std::norm(t->E0[i]);
        EXPECT_NEAR(row, want, 1e-6 * want) << i;  // c² is rounded to single precision
    }

    // A central difference of |E0|² (exact for a quadratic up to rounding).
    std::vector<float> model(kCells);
    for (int j = 0; j < kCells; ++j) model[j] = static_cast<float>(t->water[j]);
    const float step = 0.01f;
    for (int j : {0, 6, 13, 19}) {
        std::vector<float> up = model, down = model;
        up[j] += step;
        down[j] -= step;
        const double realStep = static_cast<double>(up[j]) - down[j];
        t->SetModel(up.data());
        std::vector<double> plus(60);
        for (int i = 0; i < 60; ++i) plus[i] = std::norm(t->E0[i]);
        t->SetModel(down.data());
        for (int i : {0, 7, 30, 59}) {
            const double derivative = weights[i] * (plus[i] - std::norm(t->E0[i])) / realStep;
            EXPECT_NEAR(sens[i][j], derivative, 1e-5 * std::abs(derivative) + 1e-9 * std::abs(sens[i][0]))
                << i << " " << j;
        }
    }
}

TEST_F(TZELTOccamTest, RightHandSideIsTheGaussNewtonTargetAndIsLogged) {
    auto t = DriverModel();
    std::vector<float> weights(60, 1.0f), rhs(60, -1.0f);
    weights[3] = 2.0f;
    t->CalcRightHandSide(rhs.data(), weights.data());
    for (int i = 0; i < 60; ++i) {
        const double want = weights[i] * (t->obs[i] * t->obs[i] + std::norm(t->E0[i]));
        EXPECT_NEAR(rhs[i], want, 1e-7 * want) << i;
    }
    const auto lines = ReadLines("checkb.txt");
    ASSERT_EQ(lines.size(), 60u);
    const std::regex line(
        R"([ 0-9]{5} {11}[0-9]\.[0-9]{6}e-[0-9]{2} {3}[0-9]\.[0-9]{6}e-[0-9]{2} {5}[0-9]\.[0-9]{6}e-[0-9]{2})");
    for (const std::string& l : lines) EXPECT_TRUE(std::regex_match(l, line)) << l;
    int i = 0;
    double P = 0, e = 0, f = 0;
    ASSERT_EQ(std::sscanf(lines[3].c_str(), "%d %lf %lf %lf", &i, &P, &e, &f), 4);
    EXPECT_EQ(i, 3);
    EXPECT_NEAR(P, std::norm(t->E0[3]), 1e-6 * P);
    EXPECT_NEAR(e, 1e-14, 1e-20);
    EXPECT_NEAR(f, P + e, 1e-6 * f);
}

TEST_F(TZELTOccamTest, MisfitIsTheRelativeRootMeanSquare) {
    auto t = DriverModel();
    std::vector<float> ones(60, 1.0f), halves(60, 0.5f);
    const auto setObserved = [&](double factor) {
        for (int i = 0; i < 60; ++i) t->obs[i] = factor * static_cast<float>(Amplitude(t->E0[i]));
    };
    struct Case {
        double factor;  // observations as a multiple of the amplitudes
        const std::vector<float>* weights;
        float misfit;
    };
    const Case cases[] = {
        {1.0, &ones, 0.0f},  // a perfect fit
        {3.0, &ones, 0.5f},  // (3a − a)/(3a + a)
        {3.0, &halves, 0.25f},
        {0.0, &ones, 1.0f},  // nothing observed: every quotient −1
    };
    for (const Case& c : cases) {
        setObserved(c.factor);
        EXPECT_NEAR(t->Misfit(c.weights->data()), c.misfit, 1e-6f) << c.factor;
    }
    // Half the pulses off by (3a − a)/(3a + a): √(0.25/2).
    setObserved(1.0);
    for (int i = 0; i < 60; i += 2) t->obs[i] *= 3.0;
    EXPECT_NEAR(t->Misfit(ones.data()), std::sqrt(0.125f), 1e-6f);

    // No water and nothing observed: every pulse fits (no 0/0).
    const std::vector<float> dry(kCells, 0.0f);
    t->SetModel(dry.data());
    setObserved(1.0);
    EXPECT_EQ(t->Misfit(ones.data()), 0.0f);
    const int none[1] = {0};
    ASSERT_TRUE(t->SetObservedData(none, nullptr, nullptr));
    EXPECT_EQ(t->Misfit(ones.data()), 0.0f);
}

TEST_F(TZELTOccamTest, RefusedSetUpChangesNothing) {
    auto t = DriverModel();
    const double e0 = t->E0[5].real(), tau0 = t->tau[0], water0 = t->water[0];
    const std::vector<float> many(400, 1.0f);
    std::vector<float> nan(60, 1.0f);
    nan[9] = std::nanf("");
    const int tooMany[1] = {101}, sixty[1] = {60};
    EXPECT_FALSE(t->SetObservedData(tooMany, many.data(), many.data()));
    EXPECT_FALSE(t->ErrorText().empty());
    EXPECT_FALSE(t->SetObservedData(sixty, many.data(), nan.data()));
    std::vector<float> negative(40, 2.0f);
    negative[35] = -1.0f;
    std::vector<float> infinite(40, 2.0f);
    infinite[30] = INFINITY;
    // Finite thicknesses whose depths overflow single precision, where the
    // depth files ("WC.txt") sum them.
    std::vector<float> deep(6, 0.05f);
    std::fill(deep.begin() + 3, deep.end(), 3e38f);
    EXPECT_FALSE(t->SetWaterLayers(101, many.data()));
    EXPECT_FALSE(t->SetWaterLayers(-1, many.data()));
    EXPECT_FALSE(t->SetWaterLayers(20, negative.data()));
    EXPECT_FALSE(t->SetWaterLayers(20, infinite.data()));
    EXPECT_FALSE(t->SetWaterLayers(3, deep.data()));
    EXPECT_FALSE(t->ErrorText().empty());
    EXPECT_FALSE(t->SetSurvey(SurveyRecord{50.0f, 0.0f, 5e-5, 0.0}));
    EXPECT_FALSE(t->SetSurvey(SurveyRecord{0.1f, 0.04f, 5e-5, 0.0}));  // too small for the radial cells
    EXPECT_FALSE(t->SetSurvey(SurveyRecord{50.0f, 0.04f, NAN, 0.0}));
    const float zero[1] = {0.0f}, h[1] = {10.0f};
    EXPECT_FALSE(t->SetResistivityLayers(1, zero, h));
    EXPECT_FALSE(t->SetResistivityLayers(0, zero, h));
    EXPECT_FALSE(t->SetResistivityLayers(128, many.data(), many.data()));

    EXPECT_EQ(t->nQ, 60);
    EXPECT_EQ(t->tau[0], tau0);
    EXPECT_EQ(t->obs[9], 100.0 * 1e-9);
    EXPECT_EQ(t->nZ, kCells);
    EXPECT_EQ(t->dz[10], kCellThickness);
    EXPECT_EQ(t->water[0], water0);
    EXPECT_EQ(t->radius, 50.0);
    EXPECT_EQ(t->nR, 45);
    EXPECT_EQ(t->B0, 5e-5);
    EXPECT_EQ(t->rho[0], 1e2);
    EXPECT_EQ(t->nRes, 1);
    EXPECT_FALSE(t->dirty);
    EXPECT_EQ(t->E0[5].real(), e0);

    // No layers: nothing at all happens (not even E0).
    std::filesystem::remove(Path("Re[A].TXT"));
    EXPECT_TRUE(t->SetWaterLayers(0, nullptr));
    EXPECT_EQ(t->nZ, kCells);
    EXPECT_FALSE(Exists("Re[A].TXT"));
}

TEST_F(TZELTOccamTest, NewPulsesOrCellsMarkTheKernelStale) {
    auto t = DriverModel();
    ASSERT_FALSE(t->dirty);
    // The same cells again keep the kernel; other cells do not.
    std::vector<float> layers(kCells, 0.2f);
    layers.resize(2 * kCells, static_cast<float>(kCellThickness));
    ASSERT_TRUE(t->SetWaterLayers(kCells, layers.data()));
    EXPECT_FALSE(t->dirty);
    layers[kCells + 4] = 1.0f;
    ASSERT_TRUE(t->SetWaterLayers(kCells, layers.data()));
    EXPECT_TRUE(t->dirty);
    ASSERT_TRUE(t->CalcKernel());
    // New pulse moments likewise.
    const int counts[1] = {60};
    moments[4] *= 2;
    ASSERT_TRUE(t->SetObservedData(counts, moments.data(), observed.data()));
    EXPECT_TRUE(t->dirty);
}

}  // namespace
