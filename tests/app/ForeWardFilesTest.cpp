// The main window's open and save commands: the filter entry chosen decides
// which file is read or written, and only sounding data redraws the charts.
#include "MainWindowFixture.h"
#include "shell/FileFixtures.h"
#include "shell/SetupCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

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
