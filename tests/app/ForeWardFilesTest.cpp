// The main window's open and save commands: the filter entry chosen decides
// which file is read or written, and only sounding data redraws the charts.
#include "MainWindowFixture.h"
#include "app/Parameter.h"
#include "app/config.h"
#include "shell/FileFixtures.h"
#include "shell/SetupCompare.h"
#include "shell/SoundingLimits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using Kind = platform::DialogRecorder::Kind;
using zelt_test::MainWindowTest;

int LineCount(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }

QString In(const std::filesystem::path& dir, const char* name) { return QString::fromStdString((dir / name).string()); }

TEST_F(MainWindowTest, SaveDataWritesTheFormOfTheChosenEntry) {
    window->CalculateE0->trigger();
    dialogs.fileAnswers = {In(dir_, "run"), In(dir_, "model.mod"), In(dir_, "test.mrs"), ""};
    for (int run = 0; run < 4; ++run) window->SaveData->trigger();
    const QStringList filters = dialogs.Texts(Kind::SaveFile);
    ASSERT_EQ(filters.size(), 4);
    EXPECT_EQ(filters[0], "Surface NMR result(*.nmr)|*.nmr|model files(*.mod)|*.mod|Inversion test Files(*.mrs)|*.mrs");

    const std::string table = ReadFile("run.NMR");
    EXPECT_EQ(table.rfind("   Q       Re[Eo]     Im[Eo]     ||Eo||     Phase[Eo]\n120 ", 0), 0u);
    EXPECT_EQ(LineCount(table), 61);
    EXPECT_NE(table.find("\n7920 "), std::string::npos);
    EXPECT_EQ(ReadFile("model.mod").rfind("50\n50000\n0\n60\n", 0), 0u);
    for (const char* name : {"testRES.ves", "test.mrs", "testMRS.VES"}) EXPECT_TRUE(Exists(name)) << name;
    EXPECT_TRUE(dialogs.Shown().isEmpty());
}

// A model file (entry 1) replaces the set-up and leaves the charts; sounding
// data (any other entry) reads the control and station files of the name and
// redraws them.
TEST_F(MainWindowTest, OpenReadsTheChosenKindOfFile) {
    std::ofstream(Path("two.mod")) << "40\n48000\n0\n2\n5 0.04\n10 0.04\n1\n100 50\n1\n0.2 5 10\n";
    std::ofstream(Path("site.ves"), std::ios::binary)
        << zelt_test::kTitle << "\n"
        << zelt_test::kNmrPurpose << "\n1\nSN001\n   0     0    0\n   WK=KPT\n   LN=RMV\n   OP=TSR\n   Ins=NUMIS\n"
        << "2\n120  250\n240  400\n0\n1\n10  0.3\nEND OF VES FILE\n";

    window->CalculateE0->trigger();
    dialogs.fileAnswers = {In(dir_, "two.mod")};
    window->Open->trigger();
    EXPECT_EQ(window->Setup.PulseCount, 2);
    EXPECT_EQ(window->Setup.LoopRadius, 40);
    EXPECT_EQ(window->Series1->count(), 60);  // the old curve stays

    dialogs.fileAnswers = {In(dir_, "site.txt")};
    window->Open->trigger();
    EXPECT_EQ(window->OpenDialog1.FilterIndex, 3);
    EXPECT_EQ(window->Setup.PulseCount, 2);
    EXPECT_EQ(window->Setup.Model.nRes, 1);
    EXPECT_EQ(window->Setup.Model.rho[0], 1e6);
    EXPECT_EQ(MainWindowTest::Xs(window->Series1), (std::vector<double>{120, 240}));
    EXPECT_NEAR(MainWindowTest::Ys(window->Series1)[1], 400, 1e-9);
    EXPECT_EQ(window->Setup.LoopRadius, 40);  // no control file: field and loop stay
    const QStringList filters = dialogs.Texts(Kind::OpenFile);
    ASSERT_EQ(filters.size(), 2);
    EXPECT_EQ(filters[0], "model data(*.mod)|*.mod|Surface NMR data(*.MRS)|*.mrs|Text File(*.txt)|*.txt");
    EXPECT_TRUE(dialogs.Shown().isEmpty());
}

// Sounding data holding values that single precision cannot hold are refused,
// each file with its own message, and nothing changes; values at its edge are
// taken, and the model file saved from them opens again without a word.
TEST_F(MainWindowTest, WhatOpensCanBeSavedAndOpenedAgain) {
    const auto write = [this](const char* base, const char* pulseLength, const char* layer) {
        std::ofstream(Path(std::string(base) + ".mrs"), std::ios::binary)
            << zelt_test::kTitle << "\n"
            << zelt_test::kControlPurpose << "\n1\nW1 50000 60 " << pulseLength << " 1 100 0 0 0\n";
        std::ofstream(Path(std::string(base) + ".ves"), std::ios::binary)
            << zelt_test::kTitle << "\n"
            << zelt_test::kNmrPurpose << "\n1\nSN001\n   0     0    0\n   WK=KPT\n   LN=RMV\n   OP=TSR\n   Ins=NUMIS\n"
            << "2\n120  250\n240  400\n0\n1\n"
            << layer << "  0.3\nEND OF VES FILE\n";
    };
    write("beyond", "1e39", "1e39");
    write("edge", "3.4e38", "3.4e38");

    const zelt::SoundingSetup before = window->Setup;
    dialogs.fileAnswers = {In(dir_, "beyond.mrs")};
    window->Open->trigger();
    EXPECT_EQ(dialogs.Shown(), (QStringList{"打开数据文件失败!\n文件数据格式不一致.", "数据格式错误."}));
    EXPECT_TRUE(zelt_test::SameSetup(window->Setup, before));

    dialogs.records.clear();
    dialogs.fileAnswers = {In(dir_, "edge.mrs"), In(dir_, "edge.mod"), In(dir_, "edge.mod")};
    window->Open->trigger();
    const zelt::SoundingSetup opened = window->Setup;
    ASSERT_EQ(opened.PulseCount, 2);
    EXPECT_EQ(opened.Model.thick[0], double(3.4e38f));
    window->SaveData->trigger();
    window->Open->trigger();
    EXPECT_TRUE(dialogs.Shown().isEmpty());
    const zelt::SoundingSetup& again = window->Setup;
    ASSERT_EQ(again.PulseCount, 2);
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(again.PulseMoment(i), opened.PulseMoment(i), 1e-5 * opened.PulseMoment(i));
    EXPECT_NEAR(again.Model.thick[0], 3.4e38, 1e-5 * 3.4e38);
}

// A model file that cannot be read (cut short, holding "nan", garbage, more
// resistivity layers than the program computes, or a value of a million
// digits) is named in a message with the reason; the program stays open with
// the set-up and curves it had, and goes on working.
TEST_F(MainWindowTest, ModelFileThatCannotBeReadLeavesTheProgramAndTheSetup) {
    struct Case {
        const char* name;
        std::string text;
        const char* reason;
    };
    std::string manyLayers = "50\n50000\n0\n1\n3 0.04\n128\n";
    for (int i = 0; i < 128; ++i) manyLayers += "100 10\n";
    manyLayers += "1\n0.3 20 10\n";
    const Case cases[] = {
        {"cut.mod", "50\n50000\n0\n2\n3  0.04\n", "The file ends before its last value."},
        {"nan.mod", "50\nnan\n0\n0\n1\n100 100\n0\n", "'nan' is not a valid floating point value."},
        {"garbage.mod", "\x89PNG\r\n\x1a\n", "'\x89PNG' is not a valid floating point value."},
        {"layers.mod", manyLayers, "The number of resistivity layers must be from 1 to 127 (it is 128)."},
        // A value of a million digits is quoted by its first forty.
        {"huge.mod", std::string(1000000, '1') + "\n50000\n0\n0\n1\n100 100\n0\n",
         "'1111111111111111111111111111111111111111...' is not a valid floating point value."},
    };
    window->CalculateE0->trigger();
    const zelt::SoundingSetup before = window->Setup;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(Path(c.name), std::ios::binary) << c.text;
        dialogs.records.clear();
        dialogs.fileAnswers = {In(dir_, c.name)};
        window->Open->trigger();
        QCoreApplication::processEvents();
        const QString reason = platform::ToQString(platform::GbkText(c.reason));
        EXPECT_EQ(dialogs.Shown(),
                  QStringList{"Can not read model data from \"" + In(dir_, c.name) + "\"!\n" + reason});
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(zelt_test::SameSetup(window->Setup, before));
        EXPECT_EQ(window->Series1->count(), 60);
    }
    // The program goes on: a good model file opens.
    std::ofstream(Path("good.mod")) << "40\n48000\n0\n2\n5 0.04\n10 0.04\n1\n100 50\n1\n0.2 5 10\n";
    dialogs.records.clear();
    dialogs.fileAnswers = {In(dir_, "good.mod")};
    window->Open->trigger();
    EXPECT_TRUE(dialogs.Shown().isEmpty());
    EXPECT_EQ(window->Setup.PulseCount, 2);
}

// Whatever the set-up takes, also at its limits, is calculated (or refused by
// the forward model with its reason, the set-up kept), and saved as a result
// table, a model file and the exchange files, none of which holds a value
// that is not a number; the model file, the control file and the resistivity
// station file read back to the same values.
TEST_F(MainWindowTest, WhatIsTakenIsCalculatedSavedExportedAndReadBackEqual) {
    struct Case {
        const char* name;
        const char* model;    // the model file opened
        const char* refusal;  // the forward model's reason, or empty when E0 is computed
        bool signal;          // E0 of the first pulse is not 0
    };
    const Case cases[] = {
        {"limits",
         "3.4e38\n4.57e15\n-5.72e307\n3\n8.5e36  0.04\n1e-3  3.4e35\n1e40  1e-42\n"
         "2\n3.4e38  3.4e38\n3.4e38  100\n1\n-3.4e38  1.7e38  1.7e38\n",
         "", false},
        {"sounding",
         "50\n50000\n5.72e307\n3\n3  0.04\n-8.5e36  0.04\n1e-3  3.4e35\n"
         "2\n3.4e38  3.4e38\n100  100\n2\n0.3  20  10\n1  30  3.4e38\n",
         "", true},
        {"water", "50\n50000\n0\n2\n3  0.04\n200  0.04\n1\n100  100\n1\n3.4e38  20  10\n",
         "E0 of pulse 1 is beyond single precision: check the field and the water contents.", false},
    };
    using zelt_test::CloseWithinSixDigits;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::current_path(dir_);
        const std::filesystem::path folder = dir_ / c.name;
        std::filesystem::create_directory(folder);
        std::ofstream(folder / "in.mod", std::ios::binary) << c.model;
        dialogs.records.clear();
        dialogs.fileAnswers = {In(folder, "in.mod")};
        window->Open->trigger();
        ASSERT_TRUE(dialogs.Shown().isEmpty()) << dialogs.Shown().join(" | ").toStdString();
        const zelt::SoundingSetup opened = window->Setup;

        window->CalculateE0->trigger();
        if (*c.refusal) {
            EXPECT_EQ(dialogs.Shown(), QStringList{c.refusal});
            EXPECT_TRUE(zelt_test::SameSetup(window->Setup, opened));
        } else {
            EXPECT_TRUE(dialogs.Shown().isEmpty()) << dialogs.Shown().join(" | ").toStdString();
            for (int i = 0; i < opened.PulseCount; ++i)
                EXPECT_TRUE(std::isfinite(window->Setup.AmplitudeNanoVolt(i))) << i;
            EXPECT_EQ(window->Setup.AmplitudeNanoVolt(0) > 0, c.signal);
        }
        const zelt::SoundingSetup computed = window->Setup;
        EXPECT_TRUE(zelt::SetupLimitError(computed).empty());

        dialogs.records.clear();
        dialogs.fileAnswers = {In(folder, "run"), In(folder, "out.mod"), In(folder, "test.mrs")};
        dialogs.filterAnswers = {1, 2, 3};
        for (int run = 0; run < 3; ++run) window->SaveData->trigger();
        EXPECT_TRUE(dialogs.Shown().isEmpty());
        for (const char* name : {"run.NMR", "out.mod", "testRES.ves", "test.mrs", "testMRS.VES"})
            EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
        // The E0 table of a refused run would not be finite: it is not written.
        EXPECT_EQ(std::filesystem::exists(folder / "EoFromC.txt"), !*c.refusal);
        EXPECT_TRUE(zelt_test::HoldsNumbersOnly(folder));
        // The result table's pulse moments.
        std::ifstream table(folder / "run.NMR");
        std::string line;
        std::getline(table, line);
        for (int i = 0; i < computed.PulseCount; ++i) {
            double q = 0;
            ASSERT_TRUE(std::getline(table, line) && std::istringstream(line) >> q) << i;
            EXPECT_TRUE(zelt_test::CloseWithinSixDigits(q, computed.PulseMoment(i))) << i;
        }

        // The model file, opened again.
        dialogs.fileAnswers = {In(folder, "out.mod")};
        window->Open->trigger();
        EXPECT_TRUE(zelt_test::SameWithinSixDigits(window->Setup, computed));
        // The values the configuration and the layer tables show are taken back.
        platform::ModalDriver shown;
        shown.ThenAs<TConfigForm>([](TConfigForm& f) { platform::Press(f.BitBtn1); });
        shown.ThenAs<TParameterForm>([](TParameterForm& f) { platform::Press(f.BitBtn1); });
        shown.ThenAs<TParameterForm>([](TParameterForm& f) { platform::Press(f.BitBtn1); });
        window->ChangeConfig->trigger();
        window->ChangeRES->trigger();
        window->ChageWater->trigger();
        EXPECT_TRUE(shown.AllRun());
        EXPECT_TRUE(dialogs.Shown().isEmpty()) << dialogs.Shown().join(" | ").toStdString();
        EXPECT_TRUE(CloseWithinSixDigits(window->Setup.LoopRadius, computed.LoopRadius));
        EXPECT_TRUE(CloseWithinSixDigits(window->Setup.Model.rho[0], computed.Model.rho[0]));
        EXPECT_TRUE(CloseWithinSixDigits(window->Setup.Model.thick[0], computed.Model.thick[0]));
        // The control file: the field, its angle, the loop and the first pulse
        // length, every pulse keeping its moment.
        dialogs.fileAnswers = {In(folder, "test.mrs")};
        window->Open->trigger();
        const zelt::SoundingSetup& controlled = window->Setup;
        EXPECT_TRUE(CloseWithinSixDigits(controlled.B0, computed.B0));
        EXPECT_TRUE(CloseWithinSixDigits(controlled.Inclination, computed.Inclination));
        EXPECT_TRUE(CloseWithinSixDigits(controlled.LoopRadius, computed.LoopRadius));
        for (int i = 0; i < computed.PulseCount; ++i) {
            EXPECT_TRUE(CloseWithinSixDigits(controlled.PulseLength[i], computed.PulseLength[0])) << i;
            EXPECT_TRUE(CloseWithinSixDigits(controlled.PulseMoment(i), computed.PulseMoment(i))) << i;
        }
        // The resistivity station file, through the layer table's Load.
        dialogs.fileAnswers = {In(folder, "testRES.ves")};
        platform::ModalDriver driver;
        driver.ThenAs<TParameterForm>([](TParameterForm& f) {
            platform::Press(f.Load);
            platform::Press(f.BitBtn1);
        });
        window->ChangeRES->trigger();
        EXPECT_TRUE(dialogs.Shown().isEmpty());
        const zelt::KorBase& m = window->Setup.Model;
        ASSERT_EQ(m.nRes, computed.Model.nRes);
        for (int i = 0; i < m.nRes; ++i) {
            EXPECT_TRUE(CloseWithinSixDigits(m.rho[i], computed.Model.rho[i])) << i;
            EXPECT_TRUE(CloseWithinSixDigits(m.h[i], computed.Model.h[i])) << i;
        }
    }
}

// The grid converter opens text files (entry 3), and the entry stays for the next Open.
TEST_F(MainWindowTest, KernelToGridConvertsTheChosenMatrix) {
    std::ofstream(Path("A.txt")) << "c0 c1\n1 2\n3 4\n";
    dialogs.fileAnswers = {In(dir_, "A.txt"), ""};
    window->KernelAtoXYZGrid1->trigger();
    window->Open->trigger();
    ASSERT_EQ(dialogs.records.size(), 2u);
    EXPECT_EQ(dialogs.records[0].filterIndex, 3);
    EXPECT_EQ(dialogs.records[1].filterIndex, 3);
    EXPECT_EQ(LineCount(ReadFile("A.xyz")), 4);
}

}  // namespace
