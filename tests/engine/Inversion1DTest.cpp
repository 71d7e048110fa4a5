// The engine's own Occam driver: end to end on the Occam forward model, and
// its trial sweep, choice, step control, files and failures on a forward model
// whose sensitivities and misfits the test sets.
#include "DefaultSounding.h"
#include "LayeredModel.h"
#include "engine/Inversion1D.h"
#include "engine/TZELTOccam.h"
#include "support/HostRecorder.h"
#include "support/TempDirTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zelt::Inversion1D;
using zelt::SurveyRecord;
using zelt::TZELTOccam;
namespace texts = zelt::occam_texts;

// ---- A forward model set by the test ----

// The driver's view of a forward model with nothing behind it: the test writes
// the sensitivity rows (V² per unit water content) and the right-hand side, and
// scripts the misfit by the number of the call and the model last set.
struct ScriptedModel {
    bool SetObservedData(const int* counts, const float*, const float*) {
        nQ = counts[0];
        return true;
    }
    bool SetWaterLayers(int n, const float* values) {
        nWater = n;
        water.assign(values, values + n);
        thick.assign(values + n, values + 2 * n);
        return true;
    }
    bool SetSurvey(SurveyRecord) { return true; }
    bool SetResistivityLayers(int, const float*, const float*) { return true; }
    const platform::Utf8Text& ErrorText() const { return errorText; }

    void SetModel(const float* m) {
        for (int i = 0; i < nWater; ++i) water[i] = m[i] > 1.0f ? 1.0f : (m[i] >= 0.0f ? m[i] : 0.0f);
        modelsSet.emplace_back(m, m + nWater);
    }
    void GetModel(int* count, float* values) const {
        *count = nWater;
        std::copy(water.begin(), water.end(), values);
        std::copy(thick.begin(), thick.end() - 1, values + nWater);
    }
    void CalcSensitivity(const float*) {}
    void CalcRightHandSide(float* r, const float*) { std::copy(rightHandSide.begin(), rightHandSide.end(), r); }
    float Misfit(const float*) const { return misfitOf(misfitCalls++, water); }
    void GetE0Amplitude(int* count, float*) const { *count = nQ; }

    int nQ = 0, nWater = 0;
    std::vector<float> water, thick;
    double sens[zelt::kMaxOccamRows][zelt::kMaxOccamModel] = {};
    std::vector<float> rightHandSide;
    // Misfit of call k (0: the one before the first iteration) for the water now held.
    std::function<float(int, const std::vector<float>&)> misfitOf = [](int, const std::vector<float>&) { return 1.0f; };
    mutable int misfitCalls = 0;
    std::vector<std::vector<float>> modelsSet;
    platform::Utf8Text errorText;
};

// Lines of "alfa.txt" after its header: per iteration the choice (iteration,
// factor, misfit) and the 49 trials (index, factor, misfit).
struct AlfaLine {
    int index;
    double alpha, misfit;
};
std::vector<AlfaLine> AlfaTable(const std::vector<std::string>& lines) {
    std::vector<AlfaLine> table;
    for (size_t k = 1; k < lines.size(); ++k) {
        AlfaLine line{};
        std::istringstream in(lines[k]);
        in >> line.index >> line.alpha;
        std::string misfit;
        in >> misfit;
        line.misfit = misfit == "nan" || misfit == "-nan" ? std::nan("") : std::stod(misfit);
        table.push_back(line);
    }
    return table;
}

// Misfit calls of one iteration: trial t (1 … 49) is call t of the first
// iteration, the re-solve call 50, the step-control passes from call 51.
constexpr int kResolveCall = 50;

class ScriptedDriver : public zelt_test::TempDirTest {
protected:
    // n data and m layers (water 0.5, 1 m each), sensitivity rows G (row-major,
    // n × m) and right-hand side b, both in nV² (handed over in V²). The
    // driver divides both by the mean of b (OccamDataScale).
    std::unique_ptr<Inversion1D<ScriptedModel>> Make(int n, int m, const std::vector<float>& G,
                                                     const std::vector<float>& b) {
        std::vector<float> moments(n, 100.0f), layers(m, 0.5f);
        layers.resize(2 * m, 1.0f);
        auto driver =
            std::make_unique<Inversion1D<ScriptedModel>>(1, &n, moments.data(), moments.data(), m, layers.data());
        ScriptedModel& f = *driver->forwardModel;
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < m; ++j) f.sens[i][j] = G[i * m + j] / zelt::kSquaredNanovoltsPerSquaredVolt;
            f.rightHandSide.push_back(static_cast<float>(b[i] / zelt::kSquaredNanovoltsPerSquaredVolt));
        }
        driver->SetIterations(1, 0.0f);  // one iteration that cannot reach its target
        return driver;
    }
    zelt_test::HostRecorder host;
};

// The regularised least-squares solution (GᵀG + α²CᵀC)⁻¹Gᵀb and the
// resolution matrix (GᵀG + α²CᵀC)⁻¹GᵀG in double precision, by Gauss–Jordan
// elimination on the normal equations (small, well-conditioned cases only).
struct NormalEquations {
    std::vector<double> solution, resolution;
    NormalEquations(const std::vector<float>& G, const std::vector<float>& b, const std::vector<double>& C, int n,
                    int m, int c, double alpha) {
        // [N | Gᵀb | GᵀG] with N = GᵀG + α²CᵀC.
        const int width = 2 * m + 1;
        std::vector<double> a(m * width, 0.0);
        for (int i = 0; i < m; ++i) {
            for (int j = 0; j < m; ++j) {
                double gg = 0.0, cc = 0.0;
                for (int l = 0; l < n; ++l) gg += double(G[l * m + i]) * G[l * m + j];
                for (int l = 0; l < c; ++l) cc += C[l * m + i] * C[l * m + j];
                a[i * width + j] = gg + alpha * alpha * cc;
                a[i * width + m + 1 + j] = gg;
            }
            for (int l = 0; l < n; ++l) a[i * width + m] += double(G[l * m + i]) * b[l];
        }
        for (int p = 0; p < m; ++p) {
            const double pivot = a[p * width + p];
            for (int j = 0; j < width; ++j) a[p * width + j] /= pivot;
            for (int i = 0; i < m; ++i) {
                if (i == p) continue;
                const double f = a[i * width + p];
                for (int j = 0; j < width; ++j) a[i * width + j] -= f * a[p * width + j];
            }
        }
        for (int i = 0; i < m; ++i) {
            solution.push_back(a[i * width + m]);
            for (int j = 0; j < m; ++j) resolution.push_back(a[i * width + m + 1 + j]);
        }
    }
};

TEST_F(ScriptedDriver, ConstraintRowsOfEachType) {
    // Two data rows of a 4-parameter model, factor 0.5.
    const std::vector<float> G = {1, 2, 3, 4, 5, 6, 7, 8};
    auto driver = Make(2, 4, G, {1, 1});
    struct Case {
        int type;
        std::vector<std::vector<float>> constraint;  // rows after the data
    };
    const std::vector<float> second[2] = {{0.5f, -1.0f, 0.5f, 0.0f}, {0.0f, 0.5f, -1.0f, 0.5f}};
    const Case cases[] = {
        {1, {second[0], second[1]}},
        {0, {second[0], second[1]}},
        {4, {second[0], second[1]}},
        {-1, {second[0], second[1]}},
        {2, {{-0.5f, 0.5f, 0, 0}, {0, -0.5f, 0.5f, 0}, {0, 0, -0.5f, 0.5f}}},
        {3, {{0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 0.5f, 0}, {0, 0, 0, 0.5f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        for (auto& row : driver->matrix) std::fill(std::begin(row), std::end(row), 9.0f);
        const int rows = 2 + static_cast<int>(c.constraint.size());
        EXPECT_EQ(zelt::AugmentedRows(c.type, 2, 4), rows);
        driver->BuildSystem(c.type, 0.5, G.data());
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(driver->matrix[0][j], G[j]);
            EXPECT_EQ(driver->matrix[1][j], G[4 + j]);
        }
        for (int r = 2; r < rows; ++r) {
            for (int j = 0; j < 4; ++j) EXPECT_EQ(driver->matrix[r][j], c.constraint[r - 2][j]) << r << " " << j;
        }
        EXPECT_EQ(driver->matrix[rows][0], 9.0f);  // nothing below the system
        EXPECT_EQ(driver->matrix[0][4], 9.0f);     // nor beside it
    }
    // Models too short for their difference operator get no constraint rows.
    EXPECT_EQ(zelt::AugmentedRows(1, 5, 2), 5);
    EXPECT_EQ(zelt::AugmentedRows(2, 5, 1), 5);
    EXPECT_EQ(zelt::AugmentedRows(3, 5, 1), 6);
}

TEST_F(ScriptedDriver, SolveMeetsTheNormalEquationsAndResolutionUsesTheDataRowsOnly) {
    // Fewer data than parameters: with the identity constraint all five
    // singular values are kept, more than there are data rows.
    const int n = 3, m = 5;
    const std::vector<float> G = {4, 1, 0, 2, 1, 1, 3, 1, 0, 2, 0, 1, 5, 1, 1};
    const std::vector<float> b = {2.0f, 1.5f, 3.0f};
    auto driver = Make(n, m, G, b);
    const int chosenTrial = 30;  // α = 10^(−2 + 0.32·5) ≈ 2.51
    driver->forwardModel->misfitOf = [](int call, const std::vector<float>&) {
        return call == 0 ? 1.0f : call == chosenTrial ? 0.1f : 0.5f;
    };
    driver->Occam(zelt::kIdentity);

    EXPECT_TRUE(driver->Succeeded());
    EXPECT_EQ(driver->MessageText(), texts::kIterationLimit);
    const double alpha = std::pow(10.0, -2.0 + 0.32 * (chosenTrial - 25));
    std::vector<double> identity(m * m, 0.0);
    for (int i = 0; i < m; ++i) identity[i * m + i] = 1.0;
    // The rows the driver solves: G and b over the mean of b.
    const float meanB = (b[0] + b[1] + b[2]) / 3;
    std::vector<float> rows = G, data = b;
    for (float& v : rows) v /= meanB;
    for (float& v : data) v /= meanB;
    const NormalEquations reference(rows, data, identity, n, m, m, alpha);

    // The re-solve is the last model set (no step control: its misfit is below the start's).
    const auto& models = driver->forwardModel->modelsSet;
    ASSERT_EQ(models.size(), 50u);
    for (int i = 0; i < m; ++i) EXPECT_NEAR(models.back()[i], reference.solution[i], 1e-5) << i;
    // The singular values of [G; αI] on the diagonal of the matrix: √(σ² + α²) ≥ α.
    for (int i = 0; i < m; ++i) EXPECT_GE(driver->matrix[i][i], 0.999f * alpha) << i;

    // "ATA.txt": X·G over the data rows, two significant digits.
    const auto lines = ReadLines("ATA.txt");
    ASSERT_EQ(lines.size(), static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) {
        ASSERT_EQ(lines[i].size(), 9u * m) << lines[i];
        for (int j = 0; j < m; ++j) {
            const double value = std::stod(lines[i].substr(9 * j, 9));
            const double ref = reference.resolution[i * m + j];
            EXPECT_NEAR(value, ref, 0.05 * std::abs(ref) + 1e-6) << i << " " << j;
        }
    }
}

TEST_F(ScriptedDriver, DataRowsAreMeasuredInTheMeanOfTheRightHandSide) {
    // Rows in V² of any size come out with a right-hand side of mean 1; a
    // right-hand side of 0 leaves them in nV².
    struct Case {
        std::vector<float> b;  // nV²
        double scale;          // of the data rows, per V²
    };
    const Case cases[] = {{{1.0f, 3.0f}, 1e18 / 2.0}, {{4e-6f, 2e-6f}, 1e18 / 3e-6}, {{0.0f, 0.0f}, 1e18}};
    for (const Case& c : cases) {
        auto driver = Make(2, 2, {1, 2, 3, 4}, c.b);
        driver->CalcRightHandSide();
        driver->CalcSensitivity();
        EXPECT_NEAR(driver->dataScale, c.scale, 1e-6 * c.scale);
        for (int i = 0; i < 2; ++i) {
            EXPECT_FLOAT_EQ(driver->rhs[i], static_cast<float>(c.b[i] / 1e18 * driver->dataScale)) << i;
            for (int j = 0; j < 2; ++j) {
                EXPECT_FLOAT_EQ(driver->matrix[i][j], static_cast<float>((1 + 2 * i + j) / 1e18 * driver->dataScale));
            }
        }
    }
}

TEST_F(ScriptedDriver, SizeOfTheSignalMovesNeitherTheChoiceNorTheModels) {
    // Sensitivities and right-hand side 2^±40 times as large (the same
    // sounding with a signal a million times stronger or weaker): the same
    // trials, the same choice and the same models, to the last bit. The
    // misfit is the distance of the model from a target.
    const std::vector<float> G = {4, 1, 0, 2, 1, 1, 3, 1, 0, 2, 0, 1, 5, 1, 1};
    const std::vector<float> b = {2.0f, 1.5f, 3.0f};
    const std::vector<float> target = {0.3f, 0.1f, 0.6f, 0.2f, 0.4f};
    std::vector<std::vector<std::vector<float>>> runs;
    std::vector<std::string> tables;
    for (float factor : {1.0f, std::ldexp(1.0f, 40), std::ldexp(1.0f, -40)}) {
        std::vector<float> bigG = G, bigB = b;
        for (float& v : bigG) v *= factor;
        for (float& v : bigB) v *= factor;
        auto driver = Make(3, 5, bigG, bigB);
        driver->forwardModel->misfitOf = [&target](int, const std::vector<float>& water) {
            float sum = 0.0f;
            for (std::size_t i = 0; i < water.size(); ++i) sum += (water[i] - target[i]) * (water[i] - target[i]);
            return std::sqrt(sum);
        };
        driver->Occam(zelt::kSecondDifference);
        runs.push_back(driver->forwardModel->modelsSet);
        tables.push_back(ReadFile("alfa.txt"));
    }
    EXPECT_EQ(runs[1], runs[0]);
    EXPECT_EQ(runs[2], runs[0]);
    EXPECT_EQ(tables[1], tables[0]);
    EXPECT_EQ(tables[2], tables[0]);
}

TEST_F(ScriptedDriver, TrialsRunOverSixteenDecadesAndTheFirstLeastMisfitIsChosen) {
    const std::vector<float> G = {1, 0, 0, 1};
    auto driver = Make(2, 2, G, {0.25f, 0.5f});
    // Trial 1 is not a number, trials 3 and 5 share the least misfit.
    driver->forwardModel->misfitOf = [](int call, const std::vector<float>&) {
        if (call == 1) return std::numeric_limits<float>::quiet_NaN();
        if (call == 3 || call == 5) return 0.125f;
        return call == 0 ? 1.0f : 0.5f;
    };
    driver->Occam(zelt::kIdentity);

    const auto table = AlfaTable(ReadLines("alfa.txt"));
    ASSERT_EQ(ReadLines("alfa.txt").front(), "     i       alfa        fi");
    ASSERT_EQ(table.size(), 50u);
    for (int t = 0; t < 49; ++t) {
        EXPECT_EQ(table[1 + t].index, t);
        const double expected = std::pow(10.0, -9.68 + 0.32 * t);
        EXPECT_NEAR(table[1 + t].alpha, expected, 5e-4 * expected) << t;
    }
    EXPECT_EQ(table[25].alpha, 0.01);  // the 25th factor
    EXPECT_TRUE(std::isnan(table[1].misfit));
    // The choice line: iteration 1, the factor and misfit of trial 3.
    EXPECT_EQ(table[0].index, 1);
    EXPECT_EQ(table[0].alpha, table[3].alpha);
    EXPECT_EQ(table[0].misfit, 0.125);
    EXPECT_EQ(host.processed, 50);  // once before each of the 50 solves
}

TEST_F(ScriptedDriver, StepControlHalvesTowardsThePreviousModel) {
    // The re-solve (call 50) is above the start's misfit 1 by the first entry;
    // the passes (calls 51 …) by the rest; the last value repeats.
    struct Case {
        const char* what;
        std::vector<float> fromResolve;
        int passes;  // −1: until the model stops moving
    };
    const Case cases[] = {
        {"a re-solve that is no worse is taken at once", {1.0f}, 0},
        {"passes until the misfit is no longer above", {1.5f, 1.2f, 0.75f}, 2},
        {"a misfit that barely changes ends the passes", {1.00001f}, 1},
        {"a model that stops moving ends the passes", {1.5f}, -1},
    };
    const std::vector<float> G = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto driver = Make(3, 3, G, {0.25f, 0.125f, 0.75f});
        const std::vector<float> start(driver->model, driver->model + 3);
        driver->forwardModel->misfitOf = [&c](int call, const std::vector<float>&) {
            if (call < kResolveCall) return call == 0 ? 1.0f : 2.0f;
            const size_t k = std::min<size_t>(call - kResolveCall, c.fromResolve.size() - 1);
            return c.fromResolve[k];
        };
        driver->Occam(zelt::kIdentity);
        const auto& models = driver->forwardModel->modelsSet;
        ASSERT_GE(models.size(), 50u);
        const std::vector<float>& solved = models[49];
        const int passes = static_cast<int>(models.size()) - 50;
        if (c.passes >= 0) {
            EXPECT_EQ(passes, c.passes);
        }
        ASSERT_LT(passes, 200);
        // Pass p lies at 0.5^(p(p+1)/2) of the solved step from the previous model.
        for (int p = 1; p <= passes; ++p) {
            const double f = std::pow(0.5, p * (p + 1) / 2);
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(models[49 + p][i], start[i] + f * (solved[i] - start[i]), 1e-6) << p << " " << i;
            }
        }
        if (c.passes < 0) {
            EXPECT_GT(passes, 5);
            EXPECT_EQ(models.back(), start);
        }
        // The model held at the end is the one last set.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(driver->model[i], driver->forwardModel->water[i]);
        EXPECT_TRUE(driver->Succeeded());
    }
}

TEST_F(ScriptedDriver, FailedDecompositionEndsTheRun) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto driver = Make(2, 2, {1, nan, 0, 1}, {1, 1});
    driver->SetIterations(5, 0.01f);
    driver->Occam(zelt::kIdentity);
    EXPECT_FALSE(driver->Succeeded());
    EXPECT_EQ(driver->MessageText(), texts::kSvdFailed);
    EXPECT_EQ(ReadLines("alfa.txt").size(), 1u);  // the header only, and closed
    EXPECT_EQ(host.processed, 1);
    EXPECT_FALSE(Exists("ATA.txt"));
}

TEST_F(ScriptedDriver, FilesThatCannotBeOpenedAreSkipped) {
    // Directories in the way of both files: the run goes on without them.
    std::filesystem::create_directory(Path("alfa.txt"));
    std::filesystem::create_directory(Path("ATA.txt"));
    auto driver = Make(2, 2, {1, 0, 0, 1}, {0.25f, 0.5f});
    driver->Occam(zelt::kIdentity);
    EXPECT_TRUE(driver->Succeeded());
    EXPECT_EQ(driver->MessageText(), texts::kIterationLimit);
    EXPECT_EQ(driver->forwardModel->modelsSet.size(), 50u);
    EXPECT_TRUE(std::filesystem::is_directory(Path("alfa.txt")));
}

TEST_F(ScriptedDriver, FurtherDataSetsAddEmptyRows) {
    int counts[2] = {2, 3};
    const float moments[5] = {1, 2, 3, 4, 5};
    const float layers[4] = {0.5f, 0.5f, 1.0f, 1.0f};
    auto driver = std::make_unique<Inversion1D<ScriptedModel>>(2, counts, moments, moments, 2, layers);
    EXPECT_EQ(driver->nData, 5);
    EXPECT_EQ(driver->forwardModel->nQ, 2);
    for (auto& row : driver->forwardModel->sens) std::fill(std::begin(row), std::end(row), 1e-18);
    driver->forwardModel->rightHandSide = {1e-18f, 1e-18f};
    std::fill(std::begin(driver->rhs), std::end(driver->rhs), 7.0f);
    driver->CalcSensitivity();
    driver->CalcRightHandSide();
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 2; ++j) EXPECT_FLOAT_EQ(driver->matrix[i][j], i < 2 ? 1.0f : 0.0f) << i;
        EXPECT_FLOAT_EQ(driver->rhs[i], i < 2 ? 1.0f : 0.0f) << i;
    }
}

// ---- End to end on the Occam forward model ----

// A 50 m loop at 50 µT (inclination 0) over 1e5 ohm·m; 40 pulses of 40 ms
// from 3 A to 60 A (120 to 2400 A·ms, where E0 keeps its sign); ten cells of
// 5 m with a water content of 0.2 from 10 m to 40 m.
struct SyntheticSounding {
    static constexpr int kPulses = 40, kCells = 10;
    static constexpr float kCellThickness = 5.0f;
    std::vector<float> moments, observed, truth;
    SurveyRecord survey{50.0f, 0.04f, 5e-5, 0.0};
    float rho[1] = {1e5f}, h[1] = {100.0f};

    SyntheticSounding() {
        for (int i = 0; i < kPulses; ++i) {
            const double current = std::exp(std::log(3.0) + i * (std::log(60.0) - std::log(3.0)) / (kPulses - 1));
            moments.push_back(static_cast<float>(current * 0.04 * 1000));
        }
        for (int j = 0; j < kCells; ++j) truth.push_back(j >= 2 && j < 8 ? 0.2f : 0.0f);
    }
    // The observations of the true model (the forward model writes its files
    // where it runs: call it in the test's own directory).
    void Observe() { observed = AmplitudesOf(truth); }
    // Noise-free data: the amplitudes (nV) of a model on the inversion's own cells.
    std::vector<float> AmplitudesOf(const std::vector<float>& water) const {
        auto t = std::make_unique<TZELTOccam>();
        const int n = kPulses;
        const std::vector<float> layers = Layers(water);
        EXPECT_TRUE(t->SetObservedData(&n, moments.data(), moments.data()));
        EXPECT_TRUE(t->SetWaterLayers(kCells, layers.data()));
        EXPECT_TRUE(t->SetSurvey(survey));
        EXPECT_TRUE(t->SetResistivityLayers(1, rho, h));
        std::vector<float> amplitudes(kPulses);
        int count = 0;
        t->GetE0Amplitude(&count, amplitudes.data());
        for (float& a : amplitudes) a = a * 1e9f;
        return amplitudes;
    }
    static std::vector<float> Layers(const std::vector<float>& water) {
        std::vector<float> layers = water;
        layers.resize(2 * water.size(), kCellThickness);
        return layers;
    }
    // A driver set up in the command's order, from a start model of 0.1 in every cell.
    std::unique_ptr<Inversion1D<TZELTOccam>> Driver(int maxIterations, float target,
                                                    std::vector<float> start = std::vector<float>(kCells, 0.1f)) const {
        const int n = kPulses;
        const std::vector<float> layers = Layers(start);
        auto driver = std::make_unique<Inversion1D<TZELTOccam>>(1, &n, moments.data(), observed.data(),
                                                                static_cast<int>(start.size()), layers.data());
        driver->SetIterations(maxIterations, target);
        EXPECT_TRUE(driver->SetSurvey(survey));
        EXPECT_TRUE(driver->SetResistivityLayers(1, rho, h));
        return driver;
    }
};

class Inversion1DTest : public zelt_test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        sounding.Observe();
        host.processed = 0;
    }
    // The sounding's driver; the host's count starts after the set-up (the
    // kernel lets the host process messages too).
    std::unique_ptr<Inversion1D<TZELTOccam>> Driver(int maxIterations, float target,
                                                    std::vector<float> start = std::vector<float>(10, 0.1f)) {
        auto driver = sounding.Driver(maxIterations, target, std::move(start));
        host.processed = 0;
        return driver;
    }
    SyntheticSounding sounding;
    zelt_test::HostRecorder host;
};

TEST_F(Inversion1DTest, RecoversNoiseFreeSyntheticDataWithEachConstraint) {
    const double trueWater = 0.2 * 30.0;  // m of water in the column
    for (int type : {zelt::kSecondDifference, zelt::kFirstDifference, zelt::kIdentity}) {
        SCOPED_TRACE(type);
        auto driver = Driver(20, 0.005f);
        const float startMisfit = driver->Misfit();
        driver->Occam(type);
        ASSERT_TRUE(driver->Succeeded()) << driver->MessageText().Bytes();
        EXPECT_TRUE(driver->MessageText().empty());
        EXPECT_LT(driver->Misfit(), 0.005f);
        EXPECT_LT(driver->Misfit(), startMisfit);

        int count = 0;
        std::vector<float> amplitudes(SyntheticSounding::kPulses);
        driver->GetE0Amplitude(&count, amplitudes.data());
        ASSERT_EQ(count, SyntheticSounding::kPulses);
        for (int i = 0; i < count; ++i) {
            EXPECT_NEAR(amplitudes[i] * 1e9, sounding.observed[i], 0.01 * sounding.observed[i]) << i;
        }
        std::vector<float> model(2 * SyntheticSounding::kCells);
        driver->GetModel(&count, model.data());
        ASSERT_EQ(count, SyntheticSounding::kCells);
        double water = 0.0;
        for (int j = 0; j < count; ++j) {
            EXPECT_GE(model[j], 0.0f);
            EXPECT_LE(model[j], 1.0f);
            water += model[j] * SyntheticSounding::kCellThickness;
        }
        EXPECT_NEAR(water, trueWater, 0.1 * trueWater);
        // Every iteration sweeps 49 factors and re-solves: one choice line each.
        const size_t lines = ReadLines("alfa.txt").size();
        EXPECT_EQ((lines - 1) % 50, 0u);
        EXPECT_EQ(static_cast<int>((lines - 1) / 50), driver->iteration);
    }
}

TEST_F(Inversion1DTest, UnreachableTargetEndsAtTheIterationLimit) {
    auto driver = Driver(2, 0.0f);
    driver->Occam(zelt::kSecondDifference);
    EXPECT_TRUE(driver->Succeeded());
    EXPECT_EQ(driver->MessageText(), texts::kIterationLimit);
    EXPECT_EQ(ReadLines("alfa.txt").size(), 1u + 2 * 50);
    EXPECT_EQ(host.processed, 2 * 50);
    // "ATA.txt" holds the last solve's resolution matrix, one line per cell.
    const auto ata = ReadLines("ATA.txt");
    ASSERT_EQ(ata.size(), static_cast<size_t>(SyntheticSounding::kCells));
    for (const auto& line : ata) EXPECT_EQ(line.size(), 9u * SyntheticSounding::kCells);
    // A second run starts again from iteration 1 and adds its text once more.
    driver->SetIterations(1, 0.0f);
    driver->Occam(zelt::kSecondDifference);
    EXPECT_EQ(driver->MessageText(), texts::kIterationLimit + texts::kIterationLimit);
}

TEST_F(Inversion1DTest, StartModelThatFitsSucceedsAtOnce) {
    auto driver = Driver(5, 0.01f, sounding.truth);
    EXPECT_LE(driver->Misfit(), 0.01f);
    driver->Occam(zelt::kIdentity);
    EXPECT_TRUE(driver->Succeeded());
    EXPECT_TRUE(driver->MessageText().empty());
    EXPECT_EQ(driver->iteration, 1);
    EXPECT_FALSE(Exists("alfa.txt"));
    EXPECT_FALSE(Exists("ATA.txt"));
    EXPECT_EQ(host.processed, 0);
}

TEST_F(Inversion1DTest, ModelWithoutWaterHasNoSensitivity) {
    // No water anywhere: every sensitivity row is 0, and two cells leave the
    // second difference without rows to hold the system up.
    auto driver = Driver(5, 0.01f, {0.0f, 0.0f});
    driver->Occam(zelt::kSecondDifference);
    EXPECT_FALSE(driver->Succeeded());
    EXPECT_EQ(driver->MessageText(), texts::kRankZero);
    EXPECT_EQ(ReadLines("alfa.txt").size(), 1u);
    EXPECT_EQ(host.processed, 1);
}

TEST_F(Inversion1DTest, SizesBeyondTheTablesAreRefused) {
    const std::vector<float> values(300, 1.0f);
    struct Case {
        const char* what;
        std::vector<int> counts;
        int layers;
    };
    const Case cases[] = {
        {"no data set", {}, 10},
        {"no pulse in the first set", {0}, 10},
        {"a negative count", {10, -1}, 10},
        {"more pulses than the forward model holds", {101}, 10},
        {"more data than the table holds", {100, 100, 57}, 10},
        {"no layer", {10}, 0},
        {"more layers than the forward model holds", {10}, 101},
        {"more rows than the system holds", {100, 100}, 57},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto driver = std::make_unique<Inversion1D<TZELTOccam>>(static_cast<int>(c.counts.size()), c.counts.data(),
                                                                values.data(), values.data(), c.layers, values.data());
        EXPECT_FALSE(driver->MessageText().empty());
        EXPECT_FALSE(driver->SetSurvey(sounding.survey));
        driver->Occam(zelt::kSecondDifference);
        EXPECT_FALSE(driver->Succeeded());
        EXPECT_FALSE(Exists("alfa.txt"));
    }
    EXPECT_EQ(host.processed, 0);

    // A survey the forward model refuses: the reason, and no run.
    auto driver = sounding.Driver(5, 0.01f);
    SurveyRecord bad = sounding.survey;
    bad.pulseLength = 0.0f;
    EXPECT_FALSE(driver->SetSurvey(bad));
    EXPECT_FALSE(driver->MessageText().empty());
    driver->Occam(zelt::kSecondDifference);
    EXPECT_FALSE(driver->Succeeded());
    EXPECT_FALSE(Exists("alfa.txt"));
}

}  // namespace

namespace {

// The own Occam command's set-up on the default sounding: 60 pulses of 3..198 A
// and 40 ms, 50 cells of 2 m starting at a water content of 0.1, observed
// amplitudes those of the default model (0.3 from 20 m to 30 m, or that times
// waterFactor), at most 5 iterations towards a misfit of 0.01.
std::unique_ptr<Inversion1D<TZELTOccam>> DefaultSoundingDriver(double waterFactor = 1.0) {
    constexpr int kCells = 50;
    zelt_test::DefaultSounding sounding;
    sounding.model.water[0] *= waterFactor;
    const int n = sounding.Pulses();
    std::vector<float> moments, observed;
    {
        auto forward = sounding.Make();
        EXPECT_TRUE(forward->ForwardE0()) << forward->ErrorText().Bytes();
        const std::vector<double> q = sounding.Moments();
        for (int i = 0; i < n; ++i) {
            moments.push_back(static_cast<float>(q[i]));
            observed.push_back(static_cast<float>(std::abs(forward->E0[i]) * 1e9));
        }
    }
    std::vector<float> start(kCells, 0.1f);
    start.resize(2 * kCells, 2.0f);
    auto driver =
        std::make_unique<Inversion1D<TZELTOccam>>(1, &n, moments.data(), observed.data(), kCells, start.data());
    driver->SetIterations(5, 0.01f);
    EXPECT_TRUE(driver->SetSurvey(SurveyRecord{50.0f, 0.04f, 5e-5, 0.0}));
    const float rho[1] = {1e5f}, h[1] = {100.0f};
    EXPECT_TRUE(driver->SetResistivityLayers(1, rho, h));
    return driver;
}

TEST_F(Inversion1DTest, IdentityConstraintOnTheDefaultSoundingDecomposesEveryTrial) {
    auto driver = DefaultSoundingDriver();
    const float startMisfit = driver->Misfit();
    driver->Occam(zelt::kIdentity);
    EXPECT_NE(driver->MessageText(), texts::kSvdFailed);
    EXPECT_LT(driver->Misfit(), startMisfit);
}

TEST_F(Inversion1DTest, SweepBracketsTheChosenFactorWhateverTheSignal) {
    // In every iteration the sweep reaches its least misfit inside the 49
    // factors, not first at the largest one, and the smallest fits worse: with each
    // constraint, on the default sounding and on the same sounding with 100
    // times less and 100 times more water (a water content of 30, which the
    // clamp at 1 keeps from being fitted). Far from the data a difference
    // constraint's smoothest model (constant or linear with depth) can fit best
    // of all: the misfit then levels off on a plateau that begins well inside
    // the sweep, and which trial of the plateau comes out least is a matter of
    // single-precision rounding. "Equal" is therefore to the 4 digits
    // "alfa.txt" holds.
    constexpr double kDigits = 1e-3;
    for (int type : {zelt::kSecondDifference, zelt::kFirstDifference, zelt::kIdentity}) {
        for (double waterFactor : {1.0, 0.01, 100.0}) {
            SCOPED_TRACE("type " + std::to_string(type) + ", water × " + std::to_string(waterFactor));
            auto driver = DefaultSoundingDriver(waterFactor);
            driver->Occam(type);
            ASSERT_TRUE(driver->Succeeded()) << driver->MessageText().Bytes();
            const auto table = AlfaTable(ReadLines("alfa.txt"));
            ASSERT_EQ(table.size(), 50u * std::min(driver->iteration, 5));
            for (std::size_t at = 0; at < table.size(); at += 50) {
                SCOPED_TRACE("iteration " + std::to_string(table[at].index));
                const auto misfit = [&](int t) { return table[at + 1 + t].misfit; };
                double least = misfit(0);
                for (int t = 1; t < 49; ++t) least = std::min(least, misfit(t));
                EXPECT_EQ(table[at].misfit, least);  // the choice is a trial of least misfit
                int firstLeast = -1;
                for (int t = 0; t < 49 && firstLeast < 0; ++t) {
                    if (misfit(t) <= least * (1 + kDigits)) firstLeast = t;
                }
                EXPECT_GT(firstLeast, 0);
                EXPECT_LT(firstLeast, 48);
                EXPECT_GT(misfit(0), least * (1 + kDigits));
            }
        }
    }
}

}  // namespace
