#include "platform/qt/QtHost.h"

#include "platform/core/Gbk.h"
#include "platform/qt/TestDriver.h"
#include "platform/qt/Texts.h"

#include <gtest/gtest.h>

namespace {

// The engine's texts are UTF-8 and reach the message box as they are, Chinese
// and other characters beyond ASCII included. A GBK text reaches it through
// its conversion; a text of the window made GBK (as a file holds it) keeps
// every character GBK has and shows '?' for one it lacks.
TEST(QtHostTest, Utf8AndGbkTextsArriveOnScreenAsWritten) {
    platform::DialogRecorder dialogs;
    platform::QtHostHook hook;
    hook.ShowMessage(platform::Utf8Text("Can not find process:\n\tFilter_and_Compress\n in DLL"));
    hook.ShowMessage(platform::Utf8Text("磁倾角 60°: 100 ohm·m"));
    // 奇异值分解错误.
    platform::ShowMessage(
        platform::ToQString(platform::GbkText("\xc6\xe6\xd2\xec\xd6\xb5\xb7\xd6\xbd\xe2\xb4\xed\xce\xf3.")));
    platform::ShowMessage(platform::ToQString(platform::ToGbk(platform::ToUtf8Text(QStringLiteral("磁倾角 60° 😀")))));
    EXPECT_EQ(dialogs.Shown(), (QStringList{"Can not find process:\n\tFilter_and_Compress\n in DLL",
                                            QStringLiteral("磁倾角 60°: 100 ohm·m"), QStringLiteral("奇异值分解错误."),
                                            QStringLiteral("磁倾角 60° ?")}));
    for (const auto& record : dialogs.records) EXPECT_EQ(record.caption, platform::ApplicationTitle());
}

}  // namespace
