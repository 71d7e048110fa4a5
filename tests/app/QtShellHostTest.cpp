#include "app/QtShellHost.h"

#include "platform/qt/TestDriver.h"
#include "shell/FileFixtures.h"
#include "shell/ModelFiles.h"
#include "support/TempDirTest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <type_traits>

namespace {

using platform::GbkText;
using platform::Utf8Text;

// The shell's messages take GBK alone: a UTF-8 text or bare bytes do not compile.
static_assert(std::is_invocable_v<decltype(&zelt::ShellHost::ShowMessage), zelt::ShellHost&, GbkText>);
static_assert(!std::is_invocable_v<decltype(&zelt::ShellHost::ShowMessage), zelt::ShellHost&, Utf8Text>);
static_assert(!std::is_invocable_v<decltype(&zelt::ShellHost::ShowMessage), zelt::ShellHost&, std::string>);
static_assert(!std::is_invocable_v<decltype(&zelt::ShellHost::MessageBox), zelt::ShellHost&, Utf8Text, GbkText,
                                   zelt::MessageIcon>);

// The readers' GBK messages reach the platform's message boxes as text.
TEST(QtShellHostTest, GbkMessagesAreShownAsText) {
    platform::DialogRecorder dialogs;
    QtShellHost host;
    host.MessageBox(GbkText(zelt_test::kOpenFailedText), GbkText("Tessaro\xcc\xe1\xca\xbe..."),
                    zelt::MessageIcon::Error);
    host.MessageBox(GbkText(zelt_test::kFormatErrorText), GbkText("Tessaro \xcc\xe1\xca\xbe..."),
                    zelt::MessageIcon::Warning);
    host.ShowMessage(GbkText("Can not save data!"));
    ASSERT_EQ(dialogs.records.size(), 3u);
    EXPECT_EQ(dialogs.records[0].text, "打开数据文件失败!\n文件数据格式不一致.");
    EXPECT_EQ(dialogs.records[0].caption, "Tessaro提示...");
    EXPECT_EQ(dialogs.records[0].icon, platform::MsgIcon::Error);
    EXPECT_EQ(dialogs.records[1].text, "数据格式错误.");
    EXPECT_EQ(dialogs.records[1].caption, "Tessaro 提示...");
    EXPECT_EQ(dialogs.records[1].icon, platform::MsgIcon::Warning);
    EXPECT_EQ(dialogs.records[2].text, "Can not save data!");
    EXPECT_EQ(dialogs.records[2].caption, "Surface NMR System");
}

class QtShellHostFileTest : public zelt_test::TempDirTest {};

// A file system name (UTF-8) in a reader's message (GBK), on screen: the
// Chinese name of a model file that cannot be opened, and the reason beside it
// (the set-up's English sentence, made GBK).
TEST_F(QtShellHostFileTest, ChineseFileNameAndEnglishReasonArriveOnScreen) {
    platform::DialogRecorder dialogs;
    QtShellHost host;
    zelt::SetShellHost(&host);
    zelt::SoundingSetup setup;
    const std::string name = (dir_ / "模型 1.mod").string();
    EXPECT_FALSE(zelt::ReadModelFile(name, setup));
    std::ofstream(dir_ / "层数.mod") << "50 50000 0 1 3 0.04 0 0\n";
    EXPECT_FALSE(zelt::ReadModelFile((dir_ / "层数.mod").string(), setup));
    zelt::SetShellHost(nullptr);
    EXPECT_EQ(dialogs.Shown(),
              (QStringList{
                  "Can not read model data from \"" + QString::fromStdString(name) + "\"!\nThe file cannot be opened.",
                  "Can not read model data from \"" + QString::fromStdString((dir_ / "层数.mod").string()) +
                      "\"!\nThe number of resistivity layers must be from 1 to 127 (it is 0)."}));
}

}  // namespace
