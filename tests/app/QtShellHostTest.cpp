#include "app/QtShellHost.h"

#include "platform/qt/TestDriver.h"
#include "shell/FileFixtures.h"

#include <gtest/gtest.h>

namespace {

// The readers' GBK messages reach the platform's message boxes as text.
TEST(QtShellHostTest, GbkMessagesAreShownAsText) {
    platform::DialogRecorder dialogs;
    QtShellHost host;
    host.MessageBox(zelt_test::kOpenFailedText, "Tessaro\xcc\xe1\xca\xbe...", zelt::MessageIcon::Error);
    host.MessageBox(zelt_test::kFormatErrorText, "Tessaro \xcc\xe1\xca\xbe...", zelt::MessageIcon::Warning);
    host.ShowMessage("Can not save data!");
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

}  // namespace
