// The library-driven Occam loop through the real numerical library: noise-free
// data from a known water model, the binding's counts and messages, the log
// and result files, and refused input.
#include "BindingCounts.h"
#include "DefaultSounding.h"
#include "LayeredModel.h"
#include "engine/TZELTOccam.h"
#include "support/HostRecorder.h"
#include "support/TempDirTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using zelt::TZELTOccam;
using zelt_test::BindingCounts;
using zelt_test::ScopedBindingTarget;

constexpr int kPulses = 60;
constexpr int kLayers = 50;
constexpr double kTrueWater = 0.3 * 10.0;  // m of water in the default model

class OccamByLibraryTest : public zelt_test::TempDirTest {
protected:
    // The command's object: built from the sounding, 50 layers of 2 m and
    // water content `start` (0.05 unless given) as the start model.
    std::unique_ptr<TZELTOccam> CommandModel(float startWater = 0.05f) const {
        auto t = sounding.Make<TZELTOccam>();
        std::vector<float> start(kLayers, startWater);
        start.resize(2 * kLayers, 2.0f);
        EXPECT_TRUE(t->SetWaterLayers(kLayers, start.data()));
        return t;
    }
    // Noise-free observations in nV: |E0| of the default model (0.3 from
    // 20 m to 30 m, computed on its own cells), rounded to single precision
    // as the command does.
    std::vector<double> Observed() const {
        auto t = sounding.Make();
        EXPECT_TRUE(t->ForwardE0());
        std::vector<double> a;
        for (int i = 0; i < kPulses; ++i) a.push_back(static_cast<float>(std::abs(t->E0[i]) * 1e9));
        return a;
    }
    int Count(const std::vector<std::string>& lines, const std::string& text) const {
        return static_cast<int>(std::count(lines.begin(), lines.end(), text));
    }
    // The water contents of a staircase profile whose rows start at line
    // `first`: two rows per layer of 2 m, at its top and at its bottom.
    static std::vector<double> Profile(const std::vector<std::string>& lines, std::size_t first) {
        std::vector<double> water;
        for (int j = 0; j < kLayers; ++j) {
            double top = -1, bottom = -1, upper = 0, lower = 0;
            const std::size_t k = first + 2 * j;
            EXPECT_LT(k + 1, lines.size());
            if (k + 1 >= lines.size()) break;
            EXPECT_EQ(std::sscanf(lines[k].c_str(), "%lf %lf", &top, &upper), 2) << lines[k];
            EXPECT_EQ(std::sscanf(lines[k + 1].c_str(), "%lf %lf", &bottom, &lower), 2) << lines[k + 1];
            EXPECT_EQ(top, 2.0 * j);
            EXPECT_EQ(bottom, 2.0 * j + 2);
            EXPECT_EQ(upper, lower);
            water.push_back(upper);
        }
        return water;
    }

    zelt_test::DefaultSounding sounding;
    std::vector<double> moments = sounding.Moments();
};

TEST_F(OccamByLibraryTest, NoiseFreeDataFromAKnownModelAreFitted) {
    // The loop's trials (λ from 1e-32) leave its solves all but
    // unregularised, so whether it reaches the target misfit within its nine
    // iterations depends on where it starts: from 0.05 the flattest mode
    // stalls at a misfit of 0.17 on this sounding, from 0.06 the smoothest
    // one. From 0.08 both reach it, whatever the last digits of the data
    // (perturbed by up to 1e-5).
    const std::vector<double> observed = Observed();
    for (int method : {3, 2}) {  // the main window's smooth and flat modes
        auto t = CommandModel(0.08f);
        ScopedBindingTarget target;
        zelt_test::HostRecorder host;
        t->OccamByLibrary(kPulses, moments.data(), observed.data(), method);
        EXPECT_TRUE(t->ErrorText().empty()) << t->ErrorText().Bytes();
        EXPECT_TRUE(host.messages.empty());

        // The log: one choice per iteration, success at the last.
        const auto log = ReadLines("Occam.txt");
        const int iterations = Count(log, "Optimize for Lamda");
        ASSERT_GE(iterations, 1);
        ASSERT_LE(iterations, 9);
        EXPECT_EQ(Count(log, "error less than eps"), 1) << method;
        EXPECT_EQ(Count(log, "iteration loop "), iterations - 1) << method;
        // One load and look-up, 20 trials and a re-solve per iteration; the
        // host processes messages after each solve but the 20th trial, and
        // once per radial cell of the kernel computed here.
        EXPECT_EQ(BindingCounts::Now(), (BindingCounts{1, 1, 1, 21 * iterations})) << method;
        EXPECT_EQ(host.processed, 45 + 20 * iterations) << method;

        // The target misfit is reached and the water is where it was.
        const std::vector<float> ones(kPulses, 1.0f);
        EXPECT_LT(t->Misfit(ones.data()), 0.005f) << method;
        double water = 0.0, shallow = 0.0;
        for (int j = 0; j < kLayers; ++j) {
            EXPECT_GE(t->water[j], 0.0);
            EXPECT_LE(t->water[j], 1.0);
            water += t->water[j] * t->dz[j];
            if (j < 8) shallow += t->water[j] * t->dz[j];  // above 16 m
        }
        EXPECT_NEAR(water, kTrueWater, 0.1 * kTrueWater) << method;
        EXPECT_LT(shallow, 0.1 * kTrueWater) << method;
        int count = 0;
        std::vector<float> amplitudes(100);
        t->GetE0Amplitude(&count, amplitudes.data());
        EXPECT_EQ(count, kPulses);
        for (int i = 0; i < kPulses; ++i)
            EXPECT_NEAR(amplitudes[i] * 1e9, observed[i], 0.05 * observed[i]) << method << " " << i;

        // "WC.txt": a staircase of the solved model, two rows per cell; the
        // model held is that clamped to [0, 1]. Every accepted iteration logs
        // the clamped model it goes on from.
        const auto profile = ReadLines("WC.txt");
        ASSERT_EQ(profile.size(), 1u + 2 * kLayers);
        EXPECT_EQ(profile[0], "d    Wc");
        const std::vector<double> solved = Profile(profile, 1);
        for (int j = 0; j < kLayers; ++j) EXPECT_NEAR(std::clamp(solved[j], 0.0, 1.0), t->water[j], 5e-4) << j;
        for (auto at = log.begin(); (at = std::find(at, log.end(), "iteration loop ")) != log.end(); ++at) {
            for (double w : Profile(std::vector<std::string>(at + 3, log.end()), 0)) {
                EXPECT_GE(w, 0.0);
                EXPECT_LE(w, 1.0);
            }
        }
        // "CompEo.txt": the pulse moments given, observed and computed nV.
        const auto fit = ReadLines("CompEo.txt");
        ASSERT_EQ(fit.size(), 1u + kPulses);
        EXPECT_EQ(fit[0], "Q    Eo_Obs    Eo_C   delEo/Eo%");
        for (int i = 0; i < kPulses; ++i) {
            double q = 0, o = 0, a = 0, percent = 0;
            ASSERT_EQ(std::sscanf(fit[1 + i].c_str(), "%lf %lf %lf %lf", &q, &o, &a, &percent), 4);
            EXPECT_NEAR(q, moments[i], 0.05);
            EXPECT_NEAR(o, observed[i], 0.05);
            EXPECT_NEAR(a, amplitudes[i] * 1e9, 0.05);
            // The columns are rounded to 0.1 nV.
            EXPECT_NEAR(percent, 200 * std::abs(a - o) / (a + o), 0.05 + 20 / (a + o));
        }
        EXPECT_EQ(ReadLines("checkb.txt").size(), static_cast<size_t>(kPulses));
        EXPECT_EQ(ReadLines("Kernel.TXT").size(), 1u + kPulses * kLayers);
    }
}

TEST_F(OccamByLibraryTest, SuccessLeavesTheSolvedModelBeforeClampingInWC) {
    // Water content 1 from 50 m to 60 m: the second-difference solution that
    // fits it overshoots 1. "WC.txt" and the log's success block hold the
    // solved values; the model held is clamped to 1.
    sounding.model.water[0] = 1.0;
    sounding.model.ztop[0] = 50;
    const std::vector<double> observed = Observed();
    auto t = CommandModel();
    ScopedBindingTarget target;
    t->OccamByLibrary(kPulses, moments.data(), observed.data(), 3);
    ASSERT_TRUE(t->ErrorText().empty()) << t->ErrorText().Bytes();
    const auto log = ReadLines("Occam.txt");
    const auto success = std::find(log.begin(), log.end(), "error less than eps");
    ASSERT_NE(success, log.end());
    const std::vector<double> solved = Profile(ReadLines("WC.txt"), 1);
    EXPECT_EQ(Profile(std::vector<std::string>(success + 3, log.end()), 0), solved);
    ASSERT_EQ(solved.size(), static_cast<std::size_t>(kLayers));
    double most = 0.0;
    for (int j = 0; j < kLayers; ++j) {
        EXPECT_NEAR(std::clamp(solved[j], 0.0, 1.0), t->water[j], 5e-4) << j;
        EXPECT_LE(t->water[j], 1.0);
        most = std::max(most, solved[j]);
    }
    EXPECT_GT(most, 1.01);
}

// The step control on a scripted misfit: passes shrink the solved model m
// towards the accepted model p while the misfit stays above the previous one.
TEST(LibraryStepControl, PassesEndAtNoWorseFitAtABarelyChangingOneOrAfterSeven) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        float solvedMisfit;
        std::vector<float> passMisfits;  // of the passes in turn; the last repeats
        int passes;
        float result;
    };
    const Case cases[] = {
        {"a solve that is no worse is taken as it is", 1.0f, {}, 0, 1.0f},
        {"passes until the fit is no worse", 1.5f, {1.4f, 1.2f, 0.9f}, 3, 0.9f},
        {"a misfit within a relative 1e-4 ends the passes", 1.5f, {1.3f, 1.00015f}, 2, 1.00015f},
        {"seven passes at most, the last standing", 1.5f, {2.0f}, 7, 2.0f},
        {"a misfit that is not a number is worse", nan, {nan}, 7, nan},
    };
    const std::vector<double> p = {0.1, 0.2, 0.3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<float> solved = {0.9f, -0.2f, 0.3f};
        std::vector<float> m = solved;
        std::vector<std::vector<float>> passes;
        const float phi = zelt::LibraryStepControl(m, p, c.solvedMisfit, 1.0, [&](const std::vector<float>& trial) {
            passes.push_back(trial);
            return c.passMisfits[std::min(passes.size(), c.passMisfits.size()) - 1];
        });
        ASSERT_EQ(static_cast<int>(passes.size()), c.passes);
        EXPECT_TRUE(phi == c.result || (std::isnan(phi) && std::isnan(c.result)));
        EXPECT_EQ(m, c.passes == 0 ? solved : passes.back());
        // Pass k lies at 0.5^(k(k+1)/2) of the solved step from p: s = 0.5, 0.25,
        // … down to 0.0078125 at the seventh.
        for (int k = 1; k <= c.passes; ++k) {
            const double f = std::pow(0.5, k * (k + 1) / 2);
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(passes[k - 1][j], p[j] + f * (solved[j] - p[j]), 1e-7) << k;
        }
    }
}

TEST_F(OccamByLibraryTest, FittingStartStillRunsTheFirstIterationOnTheKeptKernel) {
    // Data made by the start model itself: the misfit is 0 before the loop,
    // yet the first iteration solves its 20 trials and the re-solve; the
    // pulse moments are those of the kernel already computed, so it stays.
    auto t = CommandModel();
    ASSERT_TRUE(t->CalcKernel());
    t->UpdateE0();
    std::vector<double> observed;
    for (int i = 0; i < kPulses; ++i) observed.push_back(std::abs(t->E0[i]) * 1e9);
    ScopedBindingTarget target;
    zelt_test::HostRecorder host;
    t->OccamByLibrary(kPulses, moments.data(), observed.data(), 3);
    EXPECT_EQ(BindingCounts::Now(), (BindingCounts{1, 1, 1, 21}));
    EXPECT_EQ(host.processed, 20);
    const auto log = ReadLines("Occam.txt");
    EXPECT_EQ(Count(log, "error less than eps"), 1);
    // The log lists trials 0 to 17 of the choice, λ = 10^(0.5·k − 32).
    const auto choice = std::find(log.begin(), log.end(), "Optimize for Lamda");
    ASSERT_LT(choice + 20, log.end());
    for (int k = 0; k < 18; ++k) {
        int iteration = 0, trial = -1;
        double lambda = 0, misfit = -1;
        ASSERT_EQ(std::sscanf(choice[2 + k].c_str(), "%d %d %lf %lf", &iteration, &trial, &lambda, &misfit), 4);
        EXPECT_EQ(iteration, 1);
        EXPECT_EQ(trial, k);
        EXPECT_NEAR(lambda, std::pow(10.0, 0.5 * k - 32), 1e-3 * lambda);
        EXPECT_GE(misfit, 0.0);
    }
    EXPECT_EQ(choice[20], "error less than eps");
}

TEST_F(OccamByLibraryTest, MissingLibraryOrRoutineChangesNothing) {
    const std::vector<double> observed = Observed();
    for (const zelt_test::BindingFailure& c : zelt_test::kBindingFailures) {
        auto t = CommandModel();
        auto before = CommandModel();
        ScopedBindingTarget target(c.library, c.routine);
        zelt_test::HostRecorder host;
        t->OccamByLibrary(kPulses, moments.data(), observed.data(), 3);
        EXPECT_EQ(host.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(BindingCounts::Now(), c.counts);
        EXPECT_EQ(host.processed, 0);
        EXPECT_EQ(t->nQ, before->nQ);
        EXPECT_TRUE(std::equal(t->pulseCurrent, t->pulseCurrent + kPulses, before->pulseCurrent));
        EXPECT_TRUE(std::equal(t->water, t->water + kLayers, before->water));
        EXPECT_TRUE(std::equal(t->obs, t->obs + kPulses, before->obs));
        EXPECT_TRUE(t->dirty);
        for (const char* file : {"Kernel.TXT", "Occam.txt", "WC.txt", "CompEo.txt", "checkb.txt"})
            EXPECT_FALSE(Exists(file)) << file;
    }
}

TEST_F(OccamByLibraryTest, RefusedInputLoadsNothingAndChangesNothing) {
    std::vector<double> observed = Observed();
    std::vector<double> nan = observed;
    nan[4] = std::nan("");
    std::vector<double> more = moments;
    more.resize(101, 100.0);
    observed.resize(101, 100.0);
    struct Case {
        const char* what;
        bool layers;  // SetWaterLayers before the call
        int n;
        const double* values;
    };
    const Case cases[] = {
        {"no pulse", true, 0, observed.data()},
        {"101 pulses", true, 101, observed.data()},
        {"a pulse without a length", true, 61, observed.data()},
        {"NaN observation", true, kPulses, nan.data()},
        {"water layers that are not the cells", false, kPulses, observed.data()},
    };
    for (const Case& c : cases) {
        auto t = c.layers ? CommandModel() : sounding.Make<TZELTOccam>();
        ScopedBindingTarget target;
        zelt_test::HostRecorder host;
        const double water0 = t->water[0], current0 = t->pulseCurrent[0];
        t->OccamByLibrary(c.n, more.data(), c.values, 3);
        EXPECT_FALSE(t->ErrorText().empty()) << c.what;
        EXPECT_TRUE(host.messages.empty()) << c.what;
        EXPECT_EQ(BindingCounts::Now(), (BindingCounts{})) << c.what;
        EXPECT_EQ(t->nQ, kPulses) << c.what;
        EXPECT_EQ(t->water[0], water0) << c.what;
        EXPECT_EQ(t->pulseCurrent[0], current0) << c.what;
        EXPECT_FALSE(Exists("Occam.txt")) << c.what;
    }
}

TEST_F(OccamByLibraryTest, KernelThatIsNotFiniteIsRefusedAfterTheBinding) {
    // A field of NaN tesla passes the input check but gives a loop field of
    // NaN: the library was bound (and is released), the reason is set, and
    // nothing else is changed or written.
    const std::vector<double> observed = Observed();
    sounding.B0 = std::nan("");
    auto t = CommandModel();
    auto before = CommandModel();
    ScopedBindingTarget target;
    zelt_test::HostRecorder host;
    t->OccamByLibrary(kPulses, moments.data(), observed.data(), 3);
    EXPECT_NE(t->ErrorText().Bytes().find("loop field"), std::string::npos) << t->ErrorText().Bytes();
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(BindingCounts::Now(), (BindingCounts{1, 1, 1, 0}));
    EXPECT_EQ(t->nQ, before->nQ);
    EXPECT_TRUE(std::equal(t->pulseCurrent, t->pulseCurrent + kPulses, before->pulseCurrent));
    EXPECT_TRUE(std::equal(t->obs, t->obs + kPulses, before->obs));
    EXPECT_TRUE(t->dirty);
    for (const char* file : {"Kernel.TXT", "Occam.txt", "WC.txt", "CompEo.txt", "checkb.txt"})
        EXPECT_FALSE(Exists(file)) << file;
}

}  // namespace
