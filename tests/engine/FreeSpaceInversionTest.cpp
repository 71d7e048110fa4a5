// The free-space inversion through the real numerical library: each method on
// noise-free synthetic data, the noise, the search of the regularisation
// parameter, and every way it can fail.
#include "BindingCounts.h"
#include "DefaultSounding.h"
#include "engine/RandomNormal.h"
#include "engine/TZELT.h"
#include "platform/core/Conversions.h"
#include "support/HostRecorder.h"
#include "support/TempDirTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zelt_test::BindingCounts;
using zelt_test::ScopedBindingTarget;

constexpr double kTrueWater = 0.3 * 10.0;  // m of water in the default model

class FreeSpaceInversionTest : public zelt_test::TempDirTest {
protected:
    // The default sounding cut to its first 40 pulses: up to about 1.2 A·s the
    // real part of E0 stays positive, so the amplitudes |E0| are the real
    // part of the free-space response and a non-negative model can fit them.
    FreeSpaceInversionTest() {
        sounding.currents.resize(kPulses);
        sounding.lengths.resize(kPulses);
    }
    // |E0| of the model on a separate forward model.
    std::vector<double> Amplitudes() const {
        auto t = sounding.Make();
        EXPECT_TRUE(t->ForwardE0());
        std::vector<double> a(kPulses);
        for (int q = 0; q < kPulses; ++q) a[q] = std::abs(t->E0[q]);
        return a;
    }
    // The one result file "<number>.txt" the inversion wrote ("" when none).
    std::string ResultFile() const {
        std::string found;
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            if (std::regex_match(name, std::regex("-?[0-9]+\\.txt"))) {
                EXPECT_TRUE(found.empty()) << found << " and " << name;
                found = name;
            }
        }
        return found;
    }

    static constexpr int kPulses = 40;
    zelt_test::DefaultSounding sounding;
};

TEST_F(FreeSpaceInversionTest, EachMethodInvertsNoiseFreeSyntheticData) {
    const std::vector<double> amplitudes = Amplitudes();
    struct Case {
        int method;
        double alpha;
        bool fits;  // the two scans leave the model unwritten: it stays 0
    };
    const Case cases[] = {{0, 1e-5, true},  {1, 1e-14, true},  {2, 1e-14, true},
                          {3, 1e-14, true}, {4, 1e-14, false}, {5, 1e-14, false}};
    for (const Case& c : cases) {
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) std::filesystem::remove(entry.path());
        auto t = sounding.Make();
        ScopedBindingTarget target;
        zelt_test::HostRecorder host;
        std::vector<double> data(kPulses, -1.0);
        ASSERT_EQ(t->InverseFreeSpace(c.method, c.alpha, data.data(), 0.0), 1) << c.method << t->ErrorText().Bytes();
        EXPECT_TRUE(host.messages.empty());
        EXPECT_EQ(BindingCounts::Now(), (BindingCounts{1, 1, 1, 1})) << c.method;

        // Free space on the default cells, one water layer per cell.
        EXPECT_EQ(t->rho[0], 1e8);
        ASSERT_EQ(t->nZ, 76);
        EXPECT_EQ(t->nWater, 76);
        EXPECT_FALSE(t->dirty);
        double water = 0.0;
        for (int z = 0; z < 76; ++z) {
            EXPECT_GE(t->water[z], 0.0) << c.method << " " << z;
            water += t->water[z] * t->dz[z];
        }
        for (int q = 0; q < kPulses; ++q) {
            if (c.fits) {
                EXPECT_NEAR(data[q], amplitudes[q], 0.01 * amplitudes[q]) << c.method << " " << q;
            } else {
                EXPECT_EQ(data[q], 0.0) << c.method << " " << q;
            }
        }
        // The water recovered is the model's 3 m (the earth of 1e5 ohm·m is
        // free space at this frequency to well within 2 %), and E0's own
        // formula, ωL·0.00329·B0·Σ K·w·Δz, turns it into the fitted amplitudes.
        if (c.fits) {
            EXPECT_NEAR(water, kTrueWater, 0.02 * kTrueWater) << c.method;
            const double e0Scale = t->omegaL * 0.00329 * t->B0;
            for (int q = 0; q < kPulses; ++q) {
                double e0 = 0.0;
                for (int z = 0; z < 76; ++z) e0 += (e0Scale * t->K[q][z] * t->dz[z]).real() * t->water[z];
                EXPECT_NEAR(e0, data[q], 1e-6 * amplitudes[q]) << c.method << " " << q;
            }
        }

        // "A.TXT" and "AT.TXT": the free-space matrix row by row.
        const double scale = t->omegaL * 0.1299 * t->B0;
        const auto at = ReadLines("AT.TXT");
        ASSERT_EQ(at.size(), static_cast<size_t>(kPulses));
        for (int q : {0, 39}) {
            std::istringstream row(at[q]);
            std::vector<double> v;
            for (double x; row >> x;) v.push_back(x);
            ASSERT_EQ(v.size(), 76u);
            for (int z : {0, 30, 75}) {
                const double want = (scale * t->K[q][z] * t->dz[z]).real();
                EXPECT_NEAR(v[z], want, 5e-4 * std::abs(want)) << q << " " << z;
            }
        }
        EXPECT_EQ(ReadFile("A.TXT").size(), ReadFile("AT.TXT").size());

        // The result file: the data given and the fit, then the cells with
        // their water; NNLS returns a parameter of 0.
        const std::string result = ResultFile();
        if (c.method == 0) {
            EXPECT_EQ(result, "0.txt");
        }
        const auto lines = ReadLines(result);
        ASSERT_EQ(lines.size(), 2u + kPulses + 76) << result;
        EXPECT_EQ(lines[0], "     iQ          OBS        y-from-X");
        EXPECT_EQ(lines[1 + kPulses], "      FROM       TO       WATER");
        for (int q = 0; q < kPulses; ++q) {
            int index = -1;
            double given = 0, fitted = 0;
            ASSERT_EQ(std::sscanf(lines[1 + q].c_str(), "%d %lf %lf", &index, &given, &fitted), 3);
            EXPECT_EQ(index, q);
            EXPECT_NEAR(given, amplitudes[q], 1e-8 * amplitudes[q]);  // no noise: |E0| exactly
            EXPECT_NEAR(fitted, data[q], 1e-8 * std::abs(data[q]) + 1e-30);
        }
        EXPECT_EQ(lines.back().substr(0, 22), "    118.1      120.0  ");
        if (!c.fits) {
            EXPECT_EQ(lines.back().substr(22), "    0.000");
        }
        // Both files give the water of each cell as the model holds it.
        const auto profile = ReadLines("WC_Free.txt");
        ASSERT_EQ(profile.size(), 1u + 2 * 76);
        EXPECT_EQ(profile[0], "     depth        water");
        EXPECT_EQ(profile[1].substr(0, 9), "      0.0");
        EXPECT_EQ(profile[152].substr(0, 9), "    120.0");
        for (int z = 0; z < 76; ++z) {
            double top = 0, bottom = 0, upper = 0, lower = 0, listed = 0;
            ASSERT_EQ(std::sscanf(profile[1 + 2 * z].c_str(), "%lf %lf", &top, &upper), 2);
            ASSERT_EQ(std::sscanf(profile[2 + 2 * z].c_str(), "%lf %lf", &bottom, &lower), 2);
            ASSERT_EQ(std::sscanf(lines[2 + kPulses + z].c_str(), "%*f %*f %lf", &listed), 1);
            EXPECT_NEAR(upper, t->water[z], 5e-4) << c.method << " " << z;
            EXPECT_EQ(lower, upper);
            EXPECT_EQ(listed, upper);
        }
    }
}

TEST_F(FreeSpaceInversionTest, WaterOfAFreeSpaceEarthIsRecoveredInTrueUnits) {
    // A 1e8 ohm·m earth with 0.3 of water from 20 m to 30 m, inverted from its
    // own E0: every solver gives back its 3 m of water.
    sounding.model.rho[0] = 1e8;
    for (int method : {0, 1, 2, 3}) {
        auto t = sounding.Make();
        std::vector<double> data(kPulses);
        ASSERT_EQ(t->InverseFreeSpace(method, method == 0 ? 1e-5 : 1e-14, data.data(), 0.0), 1) << method;
        double water = 0.0;
        for (int z = 0; z < t->nZ; ++z) water += t->water[z] * t->dz[z];
        EXPECT_NEAR(water, kTrueWater, 0.005 * kTrueWater) << method;
    }
}

TEST_F(FreeSpaceInversionTest, NoiseFollowsTheSignalToNoiseRatioAndRepeats) {
    const std::vector<double> amplitudes = Amplitudes();
    // σ² = var(|E0|)/10^(snr/10), the variance over n − 1; the generator from 3.0.
    double mean = 0, variance = 0;
    for (double a : amplitudes) mean += a / kPulses;
    for (double a : amplitudes) variance += (a - mean) * (a - mean) / (kPulses - 1);
    const double sigma = std::sqrt(variance / 10.0);
    std::vector<double> unit(kPulses);
    double state = 3.0;
    zelt::RandomNormal(0.0, 1.0, &state, kPulses, unit.data());
    ASSERT_EQ(unit[0], -0.941619873046875);

    struct Case {
        double snr;
        double noise;  // multiple of σ·unit
    };
    for (const Case& c : {Case{10.0, 1.0}, Case{10.0, 1.0}, Case{0.0009, 0.0}}) {
        auto t = sounding.Make();
        std::vector<double> data(kPulses);
        ASSERT_EQ(t->InverseFreeSpace(0, 1e-5, data.data(), c.snr), 1);
        const auto lines = ReadLines("0.txt");
        for (int q = 0; q < kPulses; ++q) {
            double given = 0;
            ASSERT_EQ(std::sscanf(lines[1 + q].c_str(), "%*d %lf", &given), 1);
            const double want = amplitudes[q] + c.noise * sigma * unit[q];
            EXPECT_NEAR(given, want, 1e-8 * std::abs(want)) << c.snr << " " << q;
        }
    }
}

TEST_F(FreeSpaceInversionTest, OnePulseHasNoSpreadToScaleNoiseBy) {
    // The variance over n − 1 would divide by zero: no noise is added.
    sounding.currents.resize(1);
    sounding.lengths.resize(1);
    auto t = sounding.Make();
    double data = 0;
    ASSERT_EQ(t->InverseFreeSpace(0, 1e-5, &data, 10.0), 1);
    const auto lines = ReadLines("0.txt");
    double given = 0;
    ASSERT_EQ(std::sscanf(lines.at(1).c_str(), "%*d %lf", &given), 1);
    EXPECT_NEAR(given, std::abs(t->E0[0]), 1e-8 * given);
    EXPECT_TRUE(std::isfinite(data));
}

TEST_F(FreeSpaceInversionTest, SearchTriesFiftyParametersAndKeepsTheBest) {
    auto t = sounding.Make();
    ScopedBindingTarget target;
    zelt_test::HostRecorder host;
    std::vector<float> err(100, -1.0f), alphas(100, -1.0f);
    float best = -1.0f;
    ASSERT_EQ(t->InverseOptimalAlfa(1, 1e-5, err.data(), alphas.data(), &best), 1) << t->ErrorText().Bytes();
    EXPECT_EQ(BindingCounts::Now(), (BindingCounts{51, 51, 51, 51}));
    EXPECT_TRUE(host.messages.empty());

    // α_k = α·0.2^(k+1), rounded to single precision at every step.
    double a = 1e-5;
    for (int k = 0; k < 50; ++k) {
        a = static_cast<float>(0.2 * a);
        EXPECT_EQ(alphas[k], static_cast<float>(a)) << k;
        EXPECT_GE(err[k], 0.0f) << k;
    }
    EXPECT_EQ(err[50], -1.0f);
    const int chosen = static_cast<int>(std::min_element(err.begin(), err.begin() + 50) - err.begin());
    EXPECT_EQ(best, alphas[chosen]);
    EXPECT_LT(err[chosen], 1e-3f);  // noise-free data are fitted closely

    // "Gama.TXT": the 50 trials, misfit and parameter.
    const auto lines = ReadLines("Gama.TXT");
    ASSERT_EQ(lines.size(), 50u);
    for (int k : {0, chosen, 49}) {
        float e = 0, alpha = 0;
        ASSERT_EQ(std::sscanf(lines[k].c_str(), "%f %f", &e, &alpha), 2);
        EXPECT_NEAR(e, err[k], 1e-5f * err[k]);
        EXPECT_NEAR(alpha, alphas[k], 1e-5f * alphas[k]);
    }
    // E0 stays that of the model; the water is the final run's.
    const std::vector<double> amplitudes = Amplitudes();
    for (int q = 0; q < kPulses; ++q) EXPECT_NEAR(std::abs(t->E0[q]), amplitudes[q], 1e-12 * amplitudes[q]);
    double water = 0.0;
    for (int z = 0; z < t->nZ; ++z) water += t->water[z] * t->dz[z];
    EXPECT_NEAR(water, kTrueWater, 0.02 * kTrueWater);
}

// A missing library or routine: its message, the data and the water as they
// were, no result file. The matrix handed to the library is written before
// the binding, so "A.TXT" and "AT.TXT" are there, and "Re[A].TXT" too when
// E0 had to be computed first; the model is left in free space on the
// default cells.
TEST_F(FreeSpaceInversionTest, MissingLibraryOrRoutineLeavesTheDataAndOnlyTheMatrixFiles) {
    for (const zelt_test::BindingFailure& c : zelt_test::kBindingFailures) {
        for (bool e0Known : {false, true}) {
            SCOPED_TRACE(std::string(c.message) + (e0Known ? ", E0 computed before" : ", E0 computed by the test"));
            for (const auto& entry : std::filesystem::directory_iterator(dir_)) std::filesystem::remove(entry.path());
            auto t = sounding.Make();
            if (e0Known) {
                ASSERT_TRUE(t->ForwardE0());
                std::filesystem::remove(Path("Re[A].TXT"));
            }
            ScopedBindingTarget target(c.library, c.routine);
            zelt_test::HostRecorder host;
            std::vector<double> data(kPulses);
            EXPECT_EQ(t->InverseFreeSpace(3, 1e-5, data.data(), 0.0), 0);
            EXPECT_EQ(host.messages, std::vector<std::string>{c.message});
            EXPECT_EQ(BindingCounts::Now(), c.counts);
            for (int q = 0; q < kPulses; ++q) EXPECT_EQ(data[q], std::abs(t->E0[q])) << q;
            for (int z = 0; z < t->nZ; ++z) EXPECT_EQ(t->water[z], 0.0);
            EXPECT_EQ(t->rho[0], 1e8);
            EXPECT_EQ(t->nZ, 76);
            EXPECT_EQ(ResultFile(), "");
            EXPECT_FALSE(Exists("WC_Free.txt"));
            EXPECT_EQ(ReadLines("A.TXT").size(), static_cast<std::size_t>(kPulses));
            EXPECT_EQ(ReadLines("AT.TXT").size(), static_cast<std::size_t>(kPulses));
            EXPECT_EQ(Exists("Re[A].TXT"), !e0Known);
        }

        // The search stops at its first trial: one message, no table, outputs untouched.
        auto t = sounding.Make();
        ScopedBindingTarget target(c.library, c.routine);
        zelt_test::HostRecorder searchHost;
        std::vector<float> err(50, -1.0f), alphas(50, -1.0f);
        float best = -1.0f;
        EXPECT_EQ(t->InverseOptimalAlfa(3, 1e-5, err.data(), alphas.data(), &best), 0);
        EXPECT_EQ(searchHost.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(best, -1.0f);
        EXPECT_EQ(err[0], -1.0f);
        EXPECT_EQ(alphas[0], -1.0f);
        EXPECT_FALSE(Exists("Gama.TXT"));
    }
}

TEST_F(FreeSpaceInversionTest, RefusedInputAndFailedSolvesReturnFailure) {
    auto t = sounding.Make();
    ScopedBindingTarget target;
    zelt_test::HostRecorder host;
    std::vector<double> data(kPulses + 1, 1e-7);
    std::vector<double> nan = data;
    nan[3] = std::nan("");
    struct Case {
        const char* what;
        int count;
        double* values;
    };
    for (const Case& c :
         {Case{"no pulse", 0, data.data()}, Case{"more pulses than the model", kPulses + 1, data.data()},
          Case{"NaN datum", kPulses, nan.data()}}) {
        EXPECT_EQ(t->InvertByLibrary(c.count, nullptr, c.values, 0, 1e-5), 0) << c.what;
        EXPECT_FALSE(t->ErrorText().empty()) << c.what;
    }
    EXPECT_EQ(data, std::vector<double>(kPulses + 1, 1e-7));
    EXPECT_EQ(t->rho[0], 1e5);
    EXPECT_TRUE(t->dirty);
    EXPECT_EQ(BindingCounts::Now(), (BindingCounts{}));
    EXPECT_FALSE(Exists("A.TXT"));

    // A routine that reports failure (a kernel entry that is not a number):
    // failure, with the data and the water contents as they were.
    std::vector<double> fit(kPulses);
    ASSERT_EQ(t->InverseFreeSpace(0, 1e-5, fit.data(), 0.0), 1);
    std::filesystem::remove(Path("WC_Free.txt"));
    std::filesystem::remove(Path("0.txt"));
    const std::vector<double> water(t->water, t->water + t->nZ);
    t->K[3][7] = std::nan("");
    for (int method : {0, 1, 2, 3}) {
        EXPECT_EQ(t->InvertByLibrary(kPulses, nullptr, data.data(), method, 1e-14), 0) << method;
        EXPECT_NE(t->ErrorText().Bytes().find("status"), std::string::npos) << method;
    }
    EXPECT_EQ(data, std::vector<double>(kPulses + 1, 1e-7));
    EXPECT_EQ(std::vector<double>(t->water, t->water + t->nZ), water);
    EXPECT_EQ(ResultFile(), "");
    EXPECT_FALSE(Exists("WC_Free.txt"));
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(FreeSpaceInversionTest, FreeSpaceKernelThatIsNotFiniteIsRefusedWithTheModelAsItWas) {
    // A field of NaN tesla: the free-space kernel cannot be computed; the
    // reason, no binding, no file, and the earth and cells as they were.
    sounding.B0 = std::nan("");
    auto t = sounding.Make();
    ScopedBindingTarget target;
    std::vector<double> data(kPulses, 1e-7);
    EXPECT_EQ(t->InvertByLibrary(kPulses, nullptr, data.data(), 0, 1e-5), 0);
    EXPECT_NE(t->ErrorText().Bytes().find("loop field"), std::string::npos) << t->ErrorText().Bytes();
    EXPECT_EQ(t->rho[0], 1e5);
    EXPECT_EQ(t->nWater, 1);
    EXPECT_EQ(t->water[0], 0.3);
    EXPECT_EQ(t->nZ, 76);
    EXPECT_TRUE(t->dirty);
    EXPECT_EQ(data, std::vector<double>(kPulses, 1e-7));
    EXPECT_EQ(BindingCounts::Now(), (BindingCounts{}));
    EXPECT_FALSE(Exists("A.TXT") || Exists("AT.TXT") || Exists("WC_Free.txt"));
    // The synthetic test meets the refusal when it computes E0 itself.
    EXPECT_EQ(t->InverseFreeSpace(0, 1e-5, data.data(), 0.0), 0);
    EXPECT_NE(t->ErrorText().Bytes().find("loop field"), std::string::npos) << t->ErrorText().Bytes();
}

// A result file that cannot be created or written fails the run with the
// file's name and the system's reason, after the fitted amplitudes and the
// water are in place; the other file is still written. The minimum-length
// solver returns the parameter as given, so the parameter names the file.
TEST_F(FreeSpaceInversionTest, ResultFileThatCannotBeWrittenIsNamedWithItsReason) {
    // The run that writes both files, for the results the others must keep.
    auto reference = sounding.Make();
    std::vector<double> fit(kPulses);
    ASSERT_EQ(reference->InverseFreeSpace(2, 1e-5, fit.data(), 0.0), 1) << reference->ErrorText().Bytes();
    EXPECT_TRUE(reference->ResultsInPlace());
    const std::vector<double> water(reference->water, reference->water + reference->nZ);

    // 1e290 × 1e10 written in full: 301 digits, more than a file name holds.
    const std::string longName = platform::FormatFloat("0", 1e290 * 1e10) + ".txt";
    ASSERT_GT(longName.size(), 255u);
    struct Case {
        const char* what;
        double alpha;
        std::vector<std::string> directories;  // made in place of these files
        std::string error;                     // "" when both files are written
    };
    const Case cases[] = {
        {"both written", 1e-5, {}, ""},
        {"result file is a folder", 1e-5, {"100000.txt"}, "\"100000.txt\" cannot be written: Is a directory."},
        {"water profile is a folder", 1e-5, {"WC_Free.txt"}, "\"WC_Free.txt\" cannot be written: Is a directory."},
        {"neither",
         1e-5,
         {"100000.txt", "WC_Free.txt"},
         "\"100000.txt\" cannot be written: Is a directory.\n\"WC_Free.txt\" cannot be written: Is a directory."},
        {"a name longer than a file name may be",
         1e290,
         {},
         "\"" + longName + "\" cannot be written: File name too long."},
        {"a parameter that names nothing",
         1e300,
         {},
         "The returned regularization parameter 1E300 names no result file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) std::filesystem::remove_all(entry.path());
        for (const std::string& d : c.directories) std::filesystem::create_directory(Path(d));
        auto t = sounding.Make();
        zelt_test::HostRecorder host;
        std::vector<double> data(kPulses);
        EXPECT_EQ(t->InverseFreeSpace(2, c.alpha, data.data(), 0.0), c.error.empty() ? 1 : 0);
        EXPECT_EQ(t->ErrorText().Bytes(), c.error);
        EXPECT_TRUE(host.messages.empty());
        // The results are in place whatever was written.
        EXPECT_TRUE(t->ResultsInPlace());
        if (c.alpha == 1e-5) {
            EXPECT_EQ(data, fit);
            EXPECT_EQ(std::vector<double>(t->water, t->water + t->nZ), water);
        }
        for (double d : data) EXPECT_TRUE(std::isfinite(d));
        // Each file that could be written was.
        const bool profileBlocked = std::count(c.directories.begin(), c.directories.end(), "WC_Free.txt") > 0;
        EXPECT_EQ(ReadLines("WC_Free.txt").size(), profileBlocked ? 0u : 1u + 2 * 76);
        const bool resultBlocked = std::count(c.directories.begin(), c.directories.end(), "100000.txt") > 0;
        if (c.alpha == 1e-5 && !resultBlocked) {
            EXPECT_EQ(ReadLines("100000.txt").size(), 2u + kPulses + 76);
        }
    }
    // A refused or failed solve puts nothing in place.
    auto t = sounding.Make();
    std::vector<double> none(kPulses + 1, 1e-7);
    EXPECT_EQ(t->InvertByLibrary(kPulses + 1, nullptr, none.data(), 0, 1e-5), 0);
    EXPECT_FALSE(t->ResultsInPlace());
}

// ---- What the search refuses, and what ends it ---------------------------------

// The scans give no model, so no trial could be measured; a factor below 0 or
// whose trials single precision cannot hold has no trials to try. Either is
// refused before anything is bound or written, the outputs untouched.
TEST_F(FreeSpaceInversionTest, SearchRefusesTheScansAndFactorsWithoutTrialsBeforeAnyTrial) {
    const std::string scans =
        "The search compares the misfits of the models its trials give, but an L-curve scan gives no model: "
        "choose one of the four solvers.";
    struct Case {
        int method;
        double alpha;
        std::string error;
    };
    const Case cases[] = {
        {4, 1e-5, scans},
        {5, 1e-5, scans},
        {1, -1e-5, "The search's factors must be 0 or more and within single precision (it was given -0.00001)."},
        {1, 1e40, "The search's factors must be 0 or more and within single precision (it was given 1E40)."},
        {1, std::nan(""), "The search's factors must be 0 or more and within single precision (it was given NAN)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        auto t = sounding.Make();
        ScopedBindingTarget target;
        zelt_test::HostRecorder host;
        std::vector<float> err(50, -1.0f), alphas(50, -1.0f);
        float best = -1.0f;
        EXPECT_EQ(t->InverseOptimalAlfa(c.method, c.alpha, err.data(), alphas.data(), &best), 0);
        EXPECT_EQ(t->ErrorText().Bytes(), c.error);
        EXPECT_EQ(BindingCounts::Now(), BindingCounts{});
        EXPECT_TRUE(host.messages.empty());
        EXPECT_EQ(err, std::vector<float>(50, -1.0f));
        EXPECT_EQ(alphas, std::vector<float>(50, -1.0f));
        EXPECT_EQ(best, -1.0f);
        // Not even E0 was computed.
        for (const char* file : {"Gama.TXT", "A.TXT", "Re[A].TXT"}) EXPECT_FALSE(Exists(file)) << file;
    }
    // 0 tries the undamped solve fifty times.
    auto t = sounding.Make();
    std::vector<float> err(50), alphas(50, -1.0f);
    float best = -1.0f;
    EXPECT_EQ(t->InverseOptimalAlfa(1, 0.0, err.data(), alphas.data(), &best), 1) << t->ErrorText().Bytes();
    EXPECT_EQ(alphas, std::vector<float>(50, 0.0f));
    EXPECT_EQ(best, 0.0f);
}

// A trial that fails after the search began ends it: the message names the
// trial (from 1) and its factor as "Gama.TXT" writes it, then the reason. The
// outputs are untouched and no table is written, so "Gama.TXT" never holds a
// trial without a misfit.
TEST_F(FreeSpaceInversionTest, ATrialThatFailsEndsTheSearchNamingTheTrialAndItsFactor) {
    struct Case {
        const char* what;
        std::function<void(zelt::TZELT&)> prepare;
        int method;
        std::string error;
    };
    // The kernel holding a value that is no number: the library refuses the
    // first solve.
    const auto brokenKernel = [](zelt::TZELT& t) {
        std::vector<double> fit(kPulses);
        ASSERT_EQ(t.InverseFreeSpace(0, 1e-5, fit.data(), 0.0), 1);
        t.K[3][7] = std::nan("");
    };
    // The amplitudes of a model with no water in a non-negative solve of data
    // whose sign is flipped: the non-negative fit of data of the wrong sign is
    // 0 everywhere, and a fit of 0 beside data that are not has no relative misfit.
    const auto flippedData = [](zelt::TZELT& t) {
        ASSERT_TRUE(t.ForwardE0());
        for (int q = 0; q < t.nQ; ++q) t.E0[q] = -std::abs(t.E0[q].real());
    };
    const Case cases[] = {
        {"a solve that fails", brokenKernel, 1,
         "The search stopped at trial 1 (factor 2e-06). The library's solver reported failure (status 1)."},
        // The minimum-length solver returns the factor it was given, so trial 3
        // (8e-8) names its file "800.txt" whatever the fit.
        {"a result file that cannot be written",
         [this](zelt::TZELT&) { std::filesystem::create_directory(Path("800.txt")); }, 2,
         "The search stopped at trial 3 (factor 8e-08). \"800.txt\" cannot be written: Is a directory."},
        {"a fit of 0", flippedData, 0,
         "The search stopped at trial 1 (factor 2e-06). Its fit is 0 or nearly 0 where the data are not: its "
         "misfit is beyond single precision."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) std::filesystem::remove_all(entry.path());
        auto t = sounding.Make();
        c.prepare(*t);
        zelt_test::HostRecorder host;
        std::vector<float> err(50, -1.0f), alphas(50, -1.0f);
        float best = -1.0f;
        EXPECT_EQ(t->InverseOptimalAlfa(c.method, 1e-5, err.data(), alphas.data(), &best), 0);
        EXPECT_EQ(t->ErrorText().Bytes(), c.error);
        EXPECT_TRUE(host.messages.empty());
        EXPECT_EQ(err, std::vector<float>(50, -1.0f));
        EXPECT_EQ(alphas, std::vector<float>(50, -1.0f));
        EXPECT_EQ(best, -1.0f);
        EXPECT_FALSE(Exists("Gama.TXT"));
    }
}

}  // namespace
