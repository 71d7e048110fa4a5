// The inversion commands of the main window, end to end through the engine
// and the real numerical library: what each asks, what it draws, what it
// writes and what it leaves alone, and the refusals and binding failures that
// change nothing.
#include "app/ForeWard.h"

#include "MainWindowFixture.h"
#include "app/InProce.h"
#include "app/InvP.h"
#include "engine/TZELTOccam.h"
#include "shell/InversionFiles.h"
#include "shell/SetupCompare.h"
#include "tests/engine/BindingCounts.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QPixmap>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using Kind = platform::DialogRecorder::Kind;
using zelt_test::SameSetup;

constexpr double kTrueWater = 0.3 * 10.0;  // m of water in the default model
constexpr int kSyntheticPulses = 60;

// The relative misfit of amplitudes a against observations o, as the Occam
// inversions measure it: the root mean square of (o − a)/(o + a).
double Misfit(const std::vector<double>& o, const std::vector<double>& a) {
    double sum = 0.0;
    for (std::size_t i = 0; i < o.size(); ++i) {
        const double d = (o[i] - a[i]) / (o[i] + a[i]);
        sum += d * d;
    }
    return std::sqrt(sum / double(o.size()));
}

// Everything of the window an inversion may change besides the set-up.
struct Charts {
    QList<QPointF> series1, series2, series3;
    bool series3Visible;
    bool operator==(const Charts& o) const {
        return series1 == o.series1 && series2 == o.series2 && series3 == o.series3 &&
               series3Visible == o.series3Visible;
    }
};

class InverseCommandsTest : public zelt_test::MainWindowTest {
protected:
    zelt::SoundingSetup& Sounding() { return window->Setup; }

    // Noise-free data the Occam inversions can fit: the default model under
    // 60 pulses of 3 A to 60 A (120 to 2400 A·ms, where E0 keeps its sign),
    // computed by Calculate E0(q).
    void UseSyntheticSounding(int pulses = kSyntheticPulses) {
        zelt::SoundingSetup& s = Sounding();
        s.ReplacePulseArrays(pulses);
        for (int i = 0; i < pulses; ++i) {
            s.Current[i] = std::exp(std::log(3.0) + i * std::log(20.0) / (pulses - 1));
            s.PulseLength[i] = 0.04;
        }
        window->CalculateE0->trigger();
        ASSERT_TRUE(dialogs.records.empty());
    }

    // The set-up's amplitudes in nV rounded to single precision, as the Occam
    // commands take them.
    std::vector<double> ObservedAmplitudes() {
        std::vector<double> a;
        for (int i = 0; i < Sounding().PulseCount; ++i)
            a.push_back(static_cast<float>(Sounding().AmplitudeNanoVolt(i)));
        return a;
    }
    std::vector<double> Moments() {
        std::vector<double> q;
        for (int i = 0; i < Sounding().PulseCount; ++i) q.push_back(Sounding().PulseMoment(i));
        return q;
    }

    Charts Snapshot() const {
        return {window->Series1->points(), window->Series2->points(), window->Series3->points(),
                window->Series3->isVisible()};
    }

    // The free-space inversion with the dialog's method and factor; noise
    // typed into SNR when given.
    void RunFreeSpace(int method, const QString& gama = "1.E-05", std::optional<QString> snr = std::nullopt) {
        platform::ModalDriver driver;
        driver.ThenAs<TInverseParam>([&](TInverseParam& f) {
            f.INVMethod->SetItemIndex(method);
            platform::Fill(f.Gama, gama);
            f.AddNoise->setChecked(snr.has_value());
            if (snr) platform::Fill(f.SNR, *snr);
            platform::Press(f.BitBtn1);
        });
        window->InverseFreeSpace->trigger();
        EXPECT_TRUE(driver.AllRun());
    }
    void RunSearch(int method) {
        platform::ModalDriver driver;
        driver.ThenAs<TInverseParam>([&](TInverseParam& f) {
            f.INVMethod->SetItemIndex(method);
            platform::Press(f.BitBtn1);
        });
        window->InverseOptimalAlfa->trigger();
        EXPECT_TRUE(driver.AllRun());
    }
    // The own Occam inversion; the prompt answered with `answer` (nullopt: Cancel).
    void RunOwnOccam(std::optional<QString> answer = QString("1")) {
        dialogs.inputAnswers.push_back(answer);
        window->InverseConductivityOccam->trigger();
    }

    // Every file of the working folder with its bytes.
    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            files[name] = ReadFile(name);
        }
        return files;
    }

    // Columns of a file of numbers, the lines that do not hold `columns` numbers skipped.
    std::vector<std::vector<double>> Table(const std::string& name, int columns) const {
        std::vector<std::vector<double>> rows;
        for (const std::string& line : ReadLines(name)) {
            double v[4] = {};
            if (std::sscanf(line.c_str(), "%lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3]) == columns) {
                rows.emplace_back(v, v + columns);
            }
        }
        return rows;
    }
};

// ---- Free-space inversion -------------------------------------------------------

// Each of the six methods runs on a computed sounding. The four solvers draw
// their fitted amplitudes beside the model's curve; the two L-curve scans hand
// back no model, so nothing is drawn for them and the message names their table.
TEST_F(InverseCommandsTest, FreeSpaceRunsEveryMethod) {
    UseSyntheticSounding(10);
    const zelt::SoundingSetup computed = Sounding();
    const std::vector<double> curve = Ys(window->Series1);
    struct Case {
        int method;
        std::vector<const char*> resultFiles;  // named after the returned factor × 1e10; none for the scans
        const char* scanTable;
    };
    // NNLS returns the factor 0 and the minimum-length solver the factor it
    // was given (1e-5); the chi-square test of the flattest and the smoothest
    // solvers halves it 0 to 3 times, as the fit of these data asks, and their
    // file is named after the factor they return.
    const std::vector<const char*> halvings = {"100000.txt", "50000.txt", "25000.txt", "12500.txt"};
    const Case cases[] = {
        {0, {"0.txt"}, nullptr}, {1, halvings, nullptr},  {2, {"100000.txt"}, nullptr},
        {3, halvings, nullptr},  {4, {}, "L2SMOOTH.txt"}, {5, {}, "L2SIMPLE.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        for (const char* name : {"0.txt", "L2SMOOTH.txt", "L2SIMPLE.txt"}) std::remove(name);
        for (const char* name : halvings) std::remove(name);
        dialogs.records.clear();
        RunFreeSpace(c.method);

        // The set-up keeps the model's E0, which the charts show again.
        EXPECT_TRUE(SameSetup(Sounding(), computed));
        EXPECT_EQ(Ys(window->Series1), curve);
        if (c.scanTable) {
            EXPECT_EQ(
                dialogs.Shown(),
                QStringList{QString("The L-curve scan gives no model: its table is in \"%1\".").arg(c.scanTable)});
            EXPECT_TRUE(Exists(c.scanTable));
            EXPECT_FALSE(window->Series3->isVisible());
            EXPECT_EQ(window->Series3->count(), 0);
            continue;
        }
        EXPECT_TRUE(dialogs.Shown().isEmpty()) << dialogs.Shown().join("|").toStdString();
        ASSERT_TRUE(window->Series3->isVisible());
        EXPECT_EQ(Xs(window->Series3), Moments());
        // Exactly one result file, the one of the returned factor.
        std::vector<const char*> written;
        for (const char* name : c.resultFiles)
            if (Exists(name)) written.push_back(name);
        ASSERT_EQ(written.size(), 1u);
        // The fitted amplitudes in nV are those of the engine's result table (V).
        const auto table = Table(written[0], 3);
        ASSERT_GE(table.size(), std::size_t(Sounding().PulseCount));
        const std::vector<double> fitted = Ys(window->Series3);
        for (int i = 0; i < Sounding().PulseCount; ++i) {
            EXPECT_EQ(table[i][0], i);
            EXPECT_NEAR(fitted[i], table[i][2] * 1e9, 1e-7 * std::abs(fitted[i]) + 1e-12) << i;
        }
    }
}

// The noise level comes from the dialog and stays for the Occam commands; a
// box without a number stops the command with the set-up unchanged.
TEST_F(InverseCommandsTest, FreeSpaceSetsTheNoiseLevelFromItsDialog) {
    UseSyntheticSounding(10);
    struct Case {
        std::optional<QString> snr;  // nullopt: AddNoise unchecked
        QString gama;
        double level;
        bool ran;
    };
    const Case cases[] = {
        {std::nullopt, "1.E-05", 0.0, true},
        {QString("10"), "1.E-05", 10.0, true},
        {QString("abc"), "1.E-05", 12.7, false},
        {QString("10"), "x", 12.7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gama.toStdString() + " " + c.snr.value_or("-").toStdString());
        Sounding().NoiseLevel = 12.7;
        dialogs.records.clear();
        const zelt::SoundingSetup before = Sounding();
        RunFreeSpace(0, c.gama, c.snr);
        EXPECT_EQ(Sounding().NoiseLevel, c.level);
        if (c.ran) {
            EXPECT_TRUE(dialogs.Shown().isEmpty());
            EXPECT_EQ(window->Series3->count(), Sounding().PulseCount);
        } else {
            EXPECT_EQ(dialogs.Texts(Kind::Exception).size(), 1);
            EXPECT_TRUE(SameSetup(Sounding(), before));
        }
    }
}

// The noise is that of the level in dB: the data's variance over the noise's
// is 10^(level/10). With the same level the noise is the same on every run.
TEST_F(InverseCommandsTest, FreeSpaceNoiseHasTheRequestedSignalToNoiseRatio) {
    window->CalculateE0->trigger();
    RunFreeSpace(0, "1.E-05", QString("10"));
    const auto clean = Table("0.txt", 3);
    RunFreeSpace(0);
    const auto noisy = Table("0.txt", 3);
    ASSERT_EQ(clean.size(), noisy.size());
    // The table's OBS column is the data inverted: with and without noise.
    double mean = 0.0;
    const int n = Sounding().PulseCount;
    for (int i = 0; i < n; ++i) mean += noisy[i][1] / n;
    double signal = 0.0, noise = 0.0;
    for (int i = 0; i < n; ++i) {
        signal += (noisy[i][1] - mean) * (noisy[i][1] - mean);
        noise += (clean[i][1] - noisy[i][1]) * (clean[i][1] - noisy[i][1]);
    }
    const double ratioDb = 10 * std::log10(signal / noise);
    EXPECT_NEAR(ratioDb, 10.0, 2.0);
    RunFreeSpace(0, "1.E-05", QString("10"));
    const auto again = Table("0.txt", 3);
    for (int i = 0; i < n; ++i) EXPECT_EQ(again[i][1], clean[i][1]) << i;
}

// ---- Search of the regularisation factor --------------------------------------

TEST_F(InverseCommandsTest, SearchWritesItsTableAndLeavesTheFitDrawnBefore) {
    UseSyntheticSounding(10);
    RunFreeSpace(0);
    const Charts before = Snapshot();
    ASSERT_TRUE(before.series3Visible);
    const zelt::SoundingSetup setup = Sounding();
    Sounding().NoiseLevel = 12.7;
    std::remove("Gama.TXT");
    RunSearch(2);
    EXPECT_TRUE(dialogs.Shown().isEmpty());
    EXPECT_EQ(Sounding().NoiseLevel, 12.7);
    Sounding().NoiseLevel = setup.NoiseLevel;
    EXPECT_TRUE(SameSetup(Sounding(), setup));  // the model's E0 again
    EXPECT_TRUE(Snapshot() == before);
    // 50 trials, each factor a fifth of the one before, from 1e-5 × 0.2.
    const auto trials = Table("Gama.TXT", 2);
    ASSERT_EQ(trials.size(), 50u);
    EXPECT_NEAR(trials[0][1], 2e-6, 1e-11);
    for (std::size_t k = 1; k < trials.size(); ++k) EXPECT_NEAR(trials[k][1] / trials[k - 1][1], 0.2, 1e-5);
}

// ---- The factor box, and what the search refuses --------------------------------

// The factor box of both commands takes 0 (the undamped solve) up to what
// single precision holds, judged as the files write it; a negative factor or
// one beyond the limit is refused with its message, a text that is no number
// with the conversion error, which quotes a long text short. A refusal changes
// nothing, not even the noise level. What runs leaves no file holding a value
// that is not a number.
TEST_F(InverseCommandsTest, FactorBoxTakesFactorsUpToTheLimitAndRefusesTheRest) {
    UseSyntheticSounding(10);
    const QString negative = "The regularization factor must be 0 or more!";
    const QString beyond = "The regularization factor must not exceed 3.4E38 in magnitude.";
    const auto notANumber = [](const QString& quoted) {
        return "'" + quoted + "' is not a valid floating point value.";
    };
    struct Case {
        QString gama;
        QString refusal;  // "" when taken
        Kind kind;
    };
    const Case cases[] = {
        {"0", "", Kind::Message},
        {"3.4e38", "", Kind::Message},
        {"-0.00001", negative, Kind::Message},
        {"-3.4e38", negative, Kind::Message},
        {"3.40001e38", beyond, Kind::Message},
        {"1e39", beyond, Kind::Message},
        {"1e300", beyond, Kind::Message},
        {"nan", notANumber("nan"), Kind::Exception},
        {"inf", notANumber("inf"), Kind::Exception},
        {"abc", notANumber("abc"), Kind::Exception},
        {"", notANumber(""), Kind::Exception},
        {QString(10000, '1'), notANumber(QString(40, '1') + "..."), Kind::Exception},
    };
    struct Command {
        const char* name;
        int method;
        QAction* action;
    };
    const Command commands[] = {{"free space", 1, window->InverseFreeSpace}, {"search", 2, window->InverseOptimalAlfa}};
    for (const Command& command : commands) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(command.name) + ": " + c.gama.left(20).toStdString());
            Sounding().NoiseLevel = 12.7;
            const zelt::SoundingSetup setup = Sounding();
            const Charts charts = Snapshot();
            std::remove("Gama.TXT");
            dialogs.records.clear();
            platform::ModalDriver driver;
            driver.ThenAs<TInverseParam>([&](TInverseParam& f) {
                f.INVMethod->SetItemIndex(command.method);
                platform::Fill(f.Gama, c.gama);
                platform::Press(f.BitBtn1);
            });
            command.action->trigger();
            ASSERT_TRUE(driver.AllRun());
            EXPECT_TRUE(zelt_test::HoldsNumbersOnly(dir_));
            if (!c.refusal.isEmpty()) {
                EXPECT_EQ(dialogs.Texts(c.kind), QStringList{c.refusal});
                EXPECT_EQ(dialogs.Shown().size(), 1);
                EXPECT_TRUE(SameSetup(Sounding(), setup));
                EXPECT_TRUE(Snapshot() == charts);
                EXPECT_FALSE(Exists("Gama.TXT"));
                continue;
            }
            const QStringList shown = dialogs.Shown();
            if (command.action == window->InverseFreeSpace) {
                EXPECT_TRUE(shown.isEmpty()) << shown.join("|").toStdString();
                EXPECT_EQ(Sounding().NoiseLevel, 0.0);
                EXPECT_EQ(window->Series3->count(), Sounding().PulseCount);
            } else if (shown.isEmpty()) {
                EXPECT_EQ(Table("Gama.TXT", 2).size(), 50u);
            } else {
                // A trial the factor allows may still fail: the search names it.
                ASSERT_EQ(shown.size(), 1);
                EXPECT_TRUE(shown[0].startsWith("The search stopped at trial ")) << shown[0].toStdString();
                EXPECT_FALSE(Exists("Gama.TXT"));
            }
        }
    }
}

// The search measures each trial by the model it gives: the L-curve scans give
// none, so it refuses them before any trial, changing and writing nothing: the
// files of the calculation before, its E0 table "EoFromC.txt" among them, keep
// every byte, and no other file appears.
TEST_F(InverseCommandsTest, SearchRefusesTheScansBeforeAnyTrial) {
    UseSyntheticSounding(10);
    ASSERT_TRUE(Exists("EoFromC.txt"));
    for (int method : {4, 5}) {
        SCOPED_TRACE(method);
        const zelt::SoundingSetup setup = Sounding();
        const Charts charts = Snapshot();
        const std::map<std::string, std::string> files = Files();
        dialogs.records.clear();
        zelt_test::ScopedBindingTarget target;
        RunSearch(method);
        EXPECT_EQ(dialogs.Shown(),
                  QStringList{"The search compares the misfits of the models its trials give, but an L-curve scan "
                              "gives no model: choose one of the four solvers."});
        EXPECT_EQ(zelt_test::BindingCounts::Now(), zelt_test::BindingCounts{});
        EXPECT_TRUE(SameSetup(Sounding(), setup));
        EXPECT_TRUE(Snapshot() == charts);
        EXPECT_TRUE(Files() == files);
    }
}

// A result file of the free-space inversion that cannot be created is named
// with the reason; the fit is in place and drawn all the same, and the other
// file is written.
// The minimum-length solver (method 2) returns the factor it was given, so its
// file is "100000.txt" whatever the fit.
TEST_F(InverseCommandsTest, FreeSpaceResultFileThatCannotBeWrittenIsNamedAndTheFitDrawn) {
    UseSyntheticSounding(10);
    RunFreeSpace(2);
    ASSERT_TRUE(dialogs.Shown().isEmpty());
    const std::vector<double> fit = Ys(window->Series3);
    const zelt::SoundingSetup computed = Sounding();
    struct Case {
        const char* blocked;  // a folder of the file's name
        const char* written;
    };
    for (const Case& c : {Case{"100000.txt", "WC_Free.txt"}, Case{"WC_Free.txt", "100000.txt"}}) {
        SCOPED_TRACE(c.blocked);
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) std::filesystem::remove_all(entry.path());
        std::filesystem::create_directory(Path(c.blocked));
        window->Series3->clear();
        dialogs.records.clear();
        RunFreeSpace(2);
        EXPECT_EQ(dialogs.Shown(), QStringList{QString("\"%1\" cannot be written: Is a directory.").arg(c.blocked)});
        EXPECT_EQ(Ys(window->Series3), fit);
        EXPECT_TRUE(window->Series3->isVisible());
        EXPECT_TRUE(SameSetup(Sounding(), computed));
        EXPECT_FALSE(ReadFile(c.written).empty());
    }
}

// ---- Own Occam inversion ------------------------------------------------------

TEST_F(InverseCommandsTest, OwnOccamFitsNoiseFreeDataAndWritesItsFiles) {
    UseSyntheticSounding();
    const zelt::SoundingSetup setup = Sounding();
    const std::vector<double> observed = ObservedAmplitudes();
    const std::vector<double> q = Moments();
    const QList<QPointF> phase = window->Series2->points();
    RunOwnOccam();

    // The prompt.
    ASSERT_EQ(dialogs.records.size(), 1u);
    const auto& prompt = dialogs.records[0];
    EXPECT_EQ(prompt.kind, Kind::Input);
    EXPECT_EQ(prompt.caption, QStringLiteral("Occam反演参数..."));
    EXPECT_EQ(prompt.text, QStringLiteral("模型约束方法:"));
    EXPECT_EQ(prompt.value, "1");

    // The data inverted (no noise: the set-up's amplitudes) and the fit.
    EXPECT_EQ(Xs(window->Series1), q);
    EXPECT_EQ(Ys(window->Series1), observed);
    ASSERT_TRUE(window->Series3->isVisible());
    EXPECT_EQ(Xs(window->Series3), q);
    const std::vector<double> fit = Ys(window->Series3);
    // The start model, 0.1 in every layer, misses by about 0.45.
    const double misfit = Misfit(observed, fit);
    EXPECT_LT(misfit, 0.1);

    // "water.txt": one line per layer, 2 m each from the surface.
    const auto profile = Table("water.txt", 3);
    ASSERT_EQ(profile.size(), 50u);
    EXPECT_EQ(ReadLines("water.txt")[0], "dz        z        Wc");
    double shallow = 0.0, upper = 0.0;
    int peak = 0;
    for (int k = 0; k < 50; ++k) {
        EXPECT_EQ(profile[k][0], 2.0);
        EXPECT_EQ(profile[k][1], 2.0 * k);
        EXPECT_GE(profile[k][2], 0.0);
        EXPECT_LE(profile[k][2], 1.0);
        if (k < 8) shallow += profile[k][0] * profile[k][2];  // above 16 m
        if (k < 20) upper += profile[k][0] * profile[k][2];   // above 40 m
        if (profile[k][2] > profile[peak][2]) peak = k;
    }
    // The water is found in the layer (20 m to 30 m), smoothed over its
    // neighbours: the most water in a layer of it, its 3 m above 40 m, next to
    // none above 16 m. Pulses of at most 2400 A·ms barely see below 40 m, so
    // what the smooth model puts there is not judged.
    EXPECT_GE(profile[peak][1], 20.0);
    EXPECT_LT(profile[peak][1], 30.0);
    EXPECT_NEAR(upper, kTrueWater, 0.25 * kTrueWater);
    EXPECT_LT(shallow, 0.1 * kTrueWater);

    // "compEo.txt": each pulse's moment, observation and fit.
    const auto lines = ReadLines("compEo.txt");
    ASSERT_EQ(lines.size(), 1u + kSyntheticPulses);
    EXPECT_EQ(lines[0], "Q(A.ms)        Eo_OBS/nV        Eo_TH/nV");
    const auto rows = Table("compEo.txt", 3);
    ASSERT_EQ(rows.size(), std::size_t(kSyntheticPulses));
    for (int i = 0; i < kSyntheticPulses; ++i) {
        EXPECT_NEAR(rows[i][0], q[i], 0.05) << i;
        EXPECT_NEAR(rows[i][1], observed[i], 5e-4 * observed[i]) << i;
        EXPECT_NEAR(rows[i][2], fit[i], 5e-4 * fit[i]) << i;
    }

    // The set-up and the phase chart stay as they were.
    EXPECT_TRUE(SameSetup(Sounding(), setup));
    EXPECT_EQ(window->Series2->points(), phase);
}

// The prompt's answer is the constraint type: Cancel and an answer that is no
// integer run the second difference, like "1"; "2" runs the first difference.
TEST_F(InverseCommandsTest, OwnOccamConstraintFromThePrompt) {
    UseSyntheticSounding(10);
    RunOwnOccam(QString("1"));
    const std::vector<double> secondDifference = Ys(window->Series3);
    for (const std::optional<QString>& answer : {std::optional<QString>(), std::optional<QString>("abc")}) {
        RunOwnOccam(answer);
        EXPECT_EQ(Ys(window->Series3), secondDifference) << answer.value_or("Cancel").toStdString();
    }
    RunOwnOccam(QString("2"));
    EXPECT_NE(Ys(window->Series3), secondDifference);
}

// A run that fails shows the driver's text and goes on with the start model.
// In a field of 1e10 T the square of the sensitivities' scale overflows single
// precision, and the decomposition of the non-finite system fails.
TEST_F(InverseCommandsTest, OwnOccamFailureShowsTheDriverTextAndListsTheStartModel) {
    UseSyntheticSounding();
    Sounding().B0 = 1e10;
    RunOwnOccam();
    EXPECT_EQ(dialogs.Shown(), QStringList{QStringLiteral("奇异值分解错误.")});
    const auto profile = Table("water.txt", 3);
    ASSERT_EQ(profile.size(), 50u);
    for (int k = 0; k < 50; ++k) {
        EXPECT_EQ(profile[k], (std::vector<double>{2.0, 2.0 * k, 0.1})) << k;
    }
    EXPECT_EQ(window->Series3->count(), kSyntheticPulses);
    EXPECT_EQ(Table("compEo.txt", 3).size(), std::size_t(kSyntheticPulses));
}

// ---- Occam inversion through the library --------------------------------------

TEST_F(InverseCommandsTest, LibraryOccamFitsNoiseFreeDataInBothModes) {
    UseSyntheticSounding();
    const zelt::SoundingSetup setup = Sounding();
    const std::vector<double> observed = ObservedAmplitudes();
    const std::vector<double> q = Moments();
    for (int mode : {3, 2}) {
        SCOPED_TRACE(mode);
        Sounding().ConstrainMode = mode;
        window->TestOccam1->trigger();
        EXPECT_TRUE(dialogs.records.empty());
        EXPECT_EQ(Xs(window->Series1), q);
        EXPECT_EQ(Ys(window->Series1), observed);
        ASSERT_TRUE(window->Series3->isVisible());
        EXPECT_EQ(Xs(window->Series3), q);
        // The loop ends below a misfit of 0.005 (the start model, 0.05 in
        // every layer, misses by about 0.7).
        EXPECT_LT(Misfit(observed, Ys(window->Series3)), 0.005);

        // The engine's profile "WC.txt": a staircase, two rows per layer.
        const auto staircase = Table("WC.txt", 2);
        ASSERT_EQ(staircase.size(), 100u);
        double water = 0.0;
        for (std::size_t k = 0; k < staircase.size(); k += 2) {
            water += (staircase[k + 1][0] - staircase[k][0]) * staircase[k][1];
        }
        EXPECT_NEAR(water, kTrueWater, 0.1 * kTrueWater);
        Sounding().ConstrainMode = setup.ConstrainMode;
        EXPECT_TRUE(SameSetup(Sounding(), setup));

        if (mode == 3 && qEnvironmentVariableIsSet("ZELT_SHOTS_DIR")) {
            // A picture of the window for a look by eye: data and fit together.
            const QString dir = qEnvironmentVariable("ZELT_SHOTS_DIR");
            QDir().mkpath(dir);
            window->resize(900, 500);
            QCoreApplication::processEvents();
            EXPECT_TRUE(window->grab().save(dir + "/occam-inversion.png"));
        }
    }
}

// Noise at the set-up's level is added to the data before they are inverted.
TEST_F(InverseCommandsTest, LibraryOccamInvertsDataWithTheSetupsNoise) {
    UseSyntheticSounding();
    const std::vector<double> clean = ObservedAmplitudes();
    Sounding().NoiseLevel = 10.0;
    window->TestOccam1->trigger();
    const std::vector<double> noisy = Ys(window->Series1);
    ASSERT_EQ(noisy.size(), clean.size());
    double mean = 0.0;
    for (double v : clean) mean += v / double(clean.size());
    double signal = 0.0, noise = 0.0;
    for (std::size_t i = 0; i < clean.size(); ++i) {
        signal += (clean[i] - mean) * (clean[i] - mean);
        noise += (noisy[i] - clean[i]) * (noisy[i] - clean[i]);
    }
    EXPECT_NEAR(10 * std::log10(signal / noise), 10.0, 2.0);
}

// ---- Progress window ------------------------------------------------------------

// The free-space inversion and both Occam commands show the progress window
// with their task text while the engine works; the search shows none.
TEST_F(InverseCommandsTest, ProgressWindowWhileTheEngineWorks) {
    UseSyntheticSounding(10);
    struct Case {
        const char* name;
        std::function<void()> run;
        bool progress;
    };
    const Case cases[] = {
        {"free space", [&] { RunFreeSpace(0); }, true},
        {"search", [&] { RunSearch(0); }, false},
        {"own Occam", [&] { RunOwnOccam(); }, true},
        {"library Occam", [&] { window->TestOccam1->trigger(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList seen;  // the task texts shown while the engine processes messages
        int probes = 0;
        {
            zelt_test::ComputationProbe probe([&] {
                ++probes;
                for (const TInCal* p : window->findChildren<TInCal*>()) {
                    if (p->isVisible() && !seen.contains(p->Label1->text())) seen << p->Label1->text();
                }
            });
            c.run();
        }
        EXPECT_GT(probes, 0);
        EXPECT_EQ(seen, c.progress ? QStringList{"In inversing Surface NMR response."} : QStringList{});
        EXPECT_TRUE(window->findChildren<TInCal*>().isEmpty());
    }
}

// ---- Failures that change nothing ----------------------------------------------

// A missing library or routine: the binding's message, once, and the set-up
// and charts as they were. The files are not all as they were: the
// free-space inversion and the search write the matrix they hand to the
// library ("A.TXT", "AT.TXT") before they bind it, the forward model writes
// "Re[A].TXT" when it computes E0 (the free-space commands, which compute the
// model's E0 first; the library Occam, whose start model sets E0), and every
// forward model writes "EoFromC.txt" when it is deleted. No result is written.
TEST_F(InverseCommandsTest, MissingLibraryShowsTheMessageAndChangesNothing) {
    UseSyntheticSounding(10);
    RunFreeSpace(1);
    struct Command {
        const char* name;
        std::function<void()> run;
        std::set<std::string> files;  // what the failed run leaves
    };
    const Command commands[] = {
        {"free space", [&] { RunFreeSpace(1); }, {"A.TXT", "AT.TXT", "Re[A].TXT", "EoFromC.txt"}},
        {"search", [&] { RunSearch(1); }, {"A.TXT", "AT.TXT", "Re[A].TXT", "EoFromC.txt"}},
        {"library Occam", [&] { window->TestOccam1->trigger(); }, {"Re[A].TXT", "EoFromC.txt"}},
    };
    for (const zelt_test::BindingFailure& failure : zelt_test::kBindingFailures) {
        for (const Command& command : commands) {
            SCOPED_TRACE(std::string(command.name) + " " + failure.message);
            for (const auto& entry : std::filesystem::directory_iterator(dir_)) std::filesystem::remove(entry.path());
            const zelt_test::ScopedBindingTarget target(failure.library, failure.routine);
            const zelt::SoundingSetup setup = Sounding();
            const Charts charts = Snapshot();
            dialogs.records.clear();
            command.run();
            EXPECT_EQ(dialogs.Shown(), QStringList{QString::fromUtf8(failure.message)});
            EXPECT_TRUE(SameSetup(Sounding(), setup));
            EXPECT_TRUE(Snapshot() == charts);
            std::set<std::string> files;
            for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
                files.insert(entry.path().filename().string());
            }
            EXPECT_EQ(files, command.files);
        }
    }
}

// A sounding the engine's tables cannot hold, or one the engine refuses: the
// reason, and nothing changed.
TEST_F(InverseCommandsTest, RefusedSoundingsChangeNothing) {
    window->CalculateE0->trigger();
    const zelt::SoundingSetup computed = Sounding();
    struct Case {
        const char* what;
        int pulses;  // the pulse count set up
        QString message;
    };
    const Case cases[] = {
        {"no pulses", 0, "The inversion takes 1 to 100 pulses; the sounding has 0."},
        {"too many pulses", 101, "The inversion takes 1 to 100 pulses; the sounding has 101."},
    };
    struct Command {
        const char* name;
        std::function<void()> run;
    };
    // Nothing is asked: no dialog, no prompt.
    const platform::ModalDriver driver;
    const Command commands[] = {
        {"free space", [&] { window->InverseFreeSpace->trigger(); }},
        {"search", [&] { window->InverseOptimalAlfa->trigger(); }},
        {"own Occam", [&] { window->InverseConductivityOccam->trigger(); }},
        {"library Occam", [&] { window->TestOccam1->trigger(); }},
    };
    for (const Case& c : cases) {
        Sounding() = computed;
        Sounding().ReplacePulseArrays(c.pulses);
        for (int i = 0; i < c.pulses; ++i) {
            Sounding().Current[i] = 10.0 + i;
            Sounding().PulseLength[i] = 0.04;
        }
        for (const Command& command : commands) {
            SCOPED_TRACE(std::string(c.what) + ", " + command.name);
            const zelt::SoundingSetup setup = Sounding();
            const Charts charts = Snapshot();
            dialogs.records.clear();
            command.run();
            EXPECT_EQ(dialogs.Shown(), QStringList{c.message});
            EXPECT_TRUE(SameSetup(Sounding(), setup));
            EXPECT_TRUE(Snapshot() == charts);
        }
    }
    EXPECT_TRUE(driver.shown.isEmpty());
    EXPECT_FALSE(Exists("water.txt"));
    EXPECT_FALSE(Exists("compEo.txt"));
}

// A sounding the engine cannot compute: a resistivity whose conductivity is
// no finite number, or an infinite field, whose loop field is no number.
// Calculate E0(q) and every inversion command show the engine's reason and
// change nothing.
TEST_F(InverseCommandsTest, SoundingsTheEngineCannotComputeShowItsReason) {
    UseSyntheticSounding();
    Sounding().NoiseLevel = 0.0;
    const zelt::SoundingSetup computed = Sounding();
    struct Case {
        const char* what;
        std::function<void(zelt::SoundingSetup&)> spoil;
        QString reason;    // the start of the engine's text
        QString ownOccam;  // the start of the text the own Occam's survey or layers get
    };
    const Case cases[] = {
        {"resistivity of 1e-310 ohm·m", [](zelt::SoundingSetup& s) { s.Model.rho[0] = 1e-310; },
         "The resistivity of layer 1 is too small: its conductivity is not a finite number.",
         // single precision makes it 0
         "The resistivity of layer 1 must be a positive number."},
        {"infinite field", [](zelt::SoundingSetup& s) { s.B0 = INFINITY; },
         "The loop field is not a finite number at a radius of ",
         "The survey needs a positive pulse length and a finite field and inclination."},
    };
    struct Command {
        const char* name;
        std::function<void()> run;
        bool own;
    };
    const Command commands[] = {
        {"Calculate E0(q)", [&] { window->CalculateE0->trigger(); }, false},
        {"free space", [&] { RunFreeSpace(0); }, false},
        {"search", [&] { RunSearch(0); }, false},
        {"own Occam", [&] { RunOwnOccam(); }, true},
        {"library Occam", [&] { window->TestOccam1->trigger(); }, false},
    };
    for (const Case& c : cases) {
        for (const Command& command : commands) {
            SCOPED_TRACE(std::string(c.what) + ", " + command.name);
            Sounding() = computed;
            c.spoil(Sounding());
            const zelt::SoundingSetup setup = Sounding();
            const Charts charts = Snapshot();
            dialogs.records.clear();
            command.run();
            const QStringList shown = dialogs.Shown();
            ASSERT_EQ(shown.size(), 1) << shown.join("|").toStdString();
            EXPECT_TRUE(shown[0].startsWith(command.own ? c.ownOccam : c.reason)) << shown[0].toStdString();
            EXPECT_TRUE(SameSetup(Sounding(), setup));
            EXPECT_TRUE(Snapshot() == charts);
        }
    }
    for (const char* file : {"water.txt", "compEo.txt", "WC.txt", "WC_Free.txt", "Gama.TXT"}) {
        EXPECT_FALSE(Exists(file)) << file;
    }
}

// The own Occam's survey takes the first pulse length: one of zero is refused
// by the engine with its reason, before anything is drawn or written.
TEST_F(InverseCommandsTest, OwnOccamRefusedSurveyChangesNothing) {
    UseSyntheticSounding();
    Sounding().PulseLength[0] = 0.0;
    const zelt::SoundingSetup setup = Sounding();
    const Charts charts = Snapshot();
    RunOwnOccam();
    EXPECT_EQ(dialogs.Shown(),
              QStringList{"The survey needs a positive pulse length and a finite field and inclination."});
    EXPECT_TRUE(SameSetup(Sounding(), setup));
    EXPECT_TRUE(Snapshot() == charts);
    EXPECT_FALSE(Exists("water.txt"));
    EXPECT_FALSE(Exists("compEo.txt"));
}

}  // namespace
