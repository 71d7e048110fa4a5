/*
 * Runs the platform dialog layer against a DialogRecorder, which, while it lives, turns every
 * message box, input box, exception box, file dialog and opened address into a record. Each record
 * holds its kind, caption, text, buttons, value, filter index and owner. Answers come from the
 * recorder's queues in order, and a call finding its queue empty gets a default. Forms shown
 * modally are scripted through ModalDriver. Two cases run a real modal box instead and end it from
 * a zero-delay timer, which fires only once that box's loop is running.
 */
#include "platform/qt/Dialogs.h"

#include "platform/qt/Form.h"
#include "platform/qt/TestDriver.h"
#include "support/TempDirTest.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <filesystem>

namespace {

using Kind = platform::DialogRecorder::Kind;

// One Cancel is queued, so the second box finds the queue empty and gets mrOk. ShowMessage takes
// no caption or buttons and is recorded with the application title and OK alone. Shown() gives the
// texts of all three in call order.
TEST(DialogsTest, MessageBoxIsRecordedAndAnswered) {
    platform::DialogRecorder dialogs;
    dialogs.messageAnswers.push_back(platform::mrCancel);
    EXPECT_EQ(platform::MessageBox(nullptr, "磁场值错误.", "Tessaro提示...", platform::MsgButtons::OKCancel),
              platform::mrCancel);
    EXPECT_EQ(platform::MessageBox(nullptr, "again", "c", platform::MsgButtons::OKCancel), platform::mrOk);
    platform::ShowMessage("Invalid current Value!");
    ASSERT_EQ(dialogs.records.size(), 3u);
    EXPECT_EQ(dialogs.records[0].caption, "Tessaro提示...");
    EXPECT_EQ(dialogs.records[0].buttons, platform::MsgButtons::OKCancel);
    EXPECT_EQ(dialogs.records[2].caption, "Surface NMR System");
    EXPECT_EQ(dialogs.records[2].buttons, platform::MsgButtons::OK);
    EXPECT_EQ(dialogs.Shown(), (QStringList{"磁场值错误.", "again", "Invalid current Value!"}));
}

// A nullopt answer stands for Cancel. InputQuery then returns false and leaves value at "10".
// InputBox instead returns its default "0". Record 0 keeps the value passed in, and record 2 is
// the first InputBox call.
TEST(DialogsTest, TheTwoInputBoxesTellCancelApart) {
    platform::DialogRecorder dialogs;
    dialogs.inputAnswers = {std::nullopt, QString("7"), std::nullopt, QString("12")};
    QString value = "10";
    EXPECT_FALSE(platform::InputQuery("Tessaro Hint...", "检查脉冲强度脚标", value));
    EXPECT_EQ(value, "10");
    EXPECT_TRUE(platform::InputQuery("Tessaro Hint...", "检查脉冲强度脚标", value));
    EXPECT_EQ(value, "7");
    EXPECT_EQ(platform::InputBox("Surface NMR...", "Noise Level:", "0"), "0");
    EXPECT_EQ(platform::InputBox("Surface NMR...", "Noise Level:", "0"), "12");
    ASSERT_EQ(dialogs.records.size(), 4u);
    EXPECT_EQ(dialogs.records[0].value, "10");
    EXPECT_EQ(dialogs.records[2].text, "Noise Level:");
}

// A full stop is added only to the first case, which has no closing mark. "Done." and "Failed!"
// stay as they are, and an empty message stays empty rather than becoming ".".
TEST(DialogsTest, ExceptionBoxEndsTheMessageWithAFullStop) {
    struct Case {
        QString message, shown;
    };
    const Case cases[] = {
        {"'abc' is not a valid floating point value", "'abc' is not a valid floating point value."},
        {"Done.", "Done."},
        {"Failed!", "Failed!"},
        {"", ""},
    };
    platform::DialogRecorder dialogs;
    for (const Case& c : cases) platform::ShowException(c.message);
    QStringList expected;
    for (const Case& c : cases) expected << c.shown;
    EXPECT_EQ(dialogs.Texts(Kind::Exception), expected);
}

// Each "name|patterns" pair becomes one filter. A name that already carries its patterns in
// brackets stays as it is. Otherwise the patterns, split at ";", are joined with spaces in
// brackets after the name. For example, "Models|*.mod;*.MOD" gives "Models (*.mod *.MOD)".
TEST(DialogsTest, OldFiltersBecomeQtNameFilters) {
    EXPECT_EQ(platform::NameFilters("VES Files(*.ves)|*.ves"), QStringList{"VES Files(*.ves)"});
    EXPECT_EQ(platform::NameFilters("text file format(*.txt)|*.txt"), QStringList{"text file format(*.txt)"});
    EXPECT_EQ(platform::NameFilters("Models|*.mod;*.MOD|All|*.*"), (QStringList{"Models (*.mod *.MOD)", "All (*.*)"}));
    EXPECT_TRUE(platform::NameFilters("").isEmpty());
}

// The fixture supplies dir_, and the checks below take the working directory to be dir_ when each
// case starts.
class FileDialogTest : public zelt_test::TempDirTest {};

TEST_F(FileDialogTest, ChosenFileFolderBecomesTheWorkingDirectory) {
    std::filesystem::create_directory(dir_ / "data");
    const QString chosen = QString::fromStdString((dir_ / "data" / "model.ves").string());
    platform::DialogRecorder dialogs;
    // An empty answer is Cancel. It returns false and must leave the working directory where it
    // was.
    dialogs.fileAnswers = {QString(), chosen};

    platform::TOpenDialog open;
    open.Filter = "VES Files(*.ves)|*.ves";
    EXPECT_FALSE(open.Execute());
    EXPECT_EQ(std::filesystem::current_path(), dir_);
    EXPECT_TRUE(open.Execute());
    EXPECT_EQ(open.FileName, chosen);
    EXPECT_EQ(std::filesystem::current_path(), dir_ / "data");

    // A save dialog moves the working directory too.
    dialogs.fileAnswers = {QString::fromStdString((dir_ / "out.txt").string())};
    // The saved file lies in dir_, so the working directory moves back from data to dir_. Record 0
    // keeps the filter text exactly as set, in its old form.
    platform::TSaveDialog save;
    EXPECT_TRUE(save.Execute());
    EXPECT_EQ(std::filesystem::current_path(), dir_);
    ASSERT_EQ(dialogs.records.size(), 3u);
    EXPECT_EQ(dialogs.records[0].kind, Kind::OpenFile);
    EXPECT_EQ(dialogs.records[0].text, "VES Files(*.ves)|*.ves");
    EXPECT_EQ(dialogs.records[2].kind, Kind::SaveFile);
}

// The filter entry a file is chosen under: shown first as set, then the one
// the user took (here: the one matching the name, or the recorder's answer);
// Cancel leaves it alone.
TEST_F(FileDialogTest, FilterEntryFollowsTheChoice) {
    // FilterIndexOf gives the 1-based entry whose pattern matches the name's extension regardless
    // of case. The dot in the folder "/a.b" plays no part. A name no entry matches gives 0.
    const QString filter = "model data(*.mod)|*.mod|Surface NMR data(*.MRS)|*.mrs|Text File(*.txt)|*.txt";
    EXPECT_EQ(platform::FilterIndexOf(filter, "/a.b/run.MOD"), 1);
    EXPECT_EQ(platform::FilterIndexOf(filter, "run.mrs"), 2);
    EXPECT_EQ(platform::FilterIndexOf(filter, "run.ves"), 0);

    platform::DialogRecorder dialogs;
    const auto in = [this](const char* name) { return QString::fromStdString((dir_ / name).string()); };
    // run.txt picks entry 3, and the Cancel ("") keeps 3. run.ves matches no entry, so the queued
    // filter answer 2 is used. run.mod, with that queue empty, gets its matching entry 1. The
    // Cancel is recorded too, which makes four records. Each record holds the index the dialog
    // opened with: 2 as set, then 3.
    dialogs.fileAnswers = {in("run.txt"), "", in("run.ves"), in("run.mod")};
    platform::TOpenDialog open;
    open.Filter = filter;
    open.FilterIndex = 2;
    ASSERT_TRUE(open.Execute());
    EXPECT_EQ(open.FilterIndex, 3);
    EXPECT_FALSE(open.Execute());
    EXPECT_EQ(open.FilterIndex, 3);
    dialogs.filterAnswers = {2};
    ASSERT_TRUE(open.Execute());
    EXPECT_EQ(open.FilterIndex, 2);  // the queued answer
    ASSERT_TRUE(open.Execute());
    EXPECT_EQ(open.FilterIndex, 1);
    ASSERT_EQ(dialogs.records.size(), 4u);
    EXPECT_EQ(dialogs.records[0].filterIndex, 2);
    EXPECT_EQ(dialogs.records[1].filterIndex, 3);
}

// Only the URL's text is recorded, under Kind::Address.
TEST(DialogsTest, AddressesAreRecordedNotOpened) {
    platform::DialogRecorder dialogs;
    platform::OpenAddress(QUrl("https://zelt.example.org/"));
    EXPECT_EQ(dialogs.Texts(Kind::Address), QStringList{"https://zelt.example.org/"});
}

// The real message box: a modal loop that a timer ends by pressing Cancel.
TEST(DialogsTest, RealMessageBoxReturnsThePressedButton) {
    // MessageBox blocks in its modal loop, so this zero-delay timer runs inside it, where the
    // active modal widget is the box. The ASSERT only leaves the lambda.
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "Tessaro提示...");
        EXPECT_EQ(box->text(), "内存分配错误!");
        box->button(QMessageBox::Cancel)->click();
    });
    EXPECT_EQ(platform::MessageBox(nullptr, "内存分配错误!", "Tessaro提示...", platform::MsgButtons::OKCancel),
              platform::mrCancel);
}

// The application's title captions the plain message; it is no display name,
// which Qt would add to every window's title.
TEST(DialogsTest, ApplicationTitleCaptionsMessagesOnly) {
    // The old title is kept so that the end of this case can restore it for the cases after it.
    const QString before = platform::ApplicationTitle();
    platform::SetApplicationTitle("Survey Tool");
    platform::DialogRecorder dialogs;
    platform::ShowMessage("done");
    EXPECT_EQ(dialogs.records.at(0).caption, "Survey Tool");
    // The display name is left unset, which is why it still equals the application name.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    platform::SetApplicationTitle(before);
}

// A message, an input box or a file dialog belongs to the window given, else
// to the dialog the program is in: the innermost form shown modally.
TEST(DialogsTest, MessagesBelongToTheDialogTheProgramIsIn) {
    // The single empty file answer cancels the save dialog below.
    platform::DialogRecorder dialogs;
    dialogs.fileAnswers = {QString()};
    platform::ModalDriver driver;
    platform::TForm outer(nullptr), inner(nullptr);
    QWidget other;
    auto* box = new QLineEdit(&other);
    // Steps run one per ShowModal call, in order: this one inside outer, the next inside inner.
    // Record 1's owner is the window holding the given box, not the box itself.
    driver.Then([&](platform::TForm&) {
        platform::ShowMessage("outer");
        platform::MessageBox(box, "given", "c");
        inner.ShowModal();
    });
    driver.Then([&](platform::TForm&) {
        platform::MessageBox(nullptr, "inner", "c");
        platform::TSaveDialog save;
        save.Execute();
    });
    outer.ShowModal();
    ASSERT_EQ(dialogs.records.size(), 4u);
    EXPECT_EQ(dialogs.records[0].owner, &outer);
    EXPECT_EQ(dialogs.records[1].owner, &other);
    EXPECT_EQ(dialogs.records[2].owner, &inner);
    EXPECT_EQ(dialogs.records[3].kind, Kind::SaveFile);
    EXPECT_EQ(dialogs.records[3].owner, &inner);
}

// The box of the window that raised it, above it even when that window stays
// on top, and also right after a file dialog of that window closed; once the
// box is answered, the window responds again.
TEST_F(FileDialogTest, BoxShowsOnTopOfTheStayOnTopDialogThatRaisedIt) {
    // With showBoxes set, the message boxes here are real modal boxes, while the file dialog is
    // still answered from the queue.
    platform::DialogRecorder dialogs;
    dialogs.showBoxes = true;
    dialogs.fileAnswers = {QString::fromStdString((dir_ / "table.txt").string())};
    platform::TForm dialog(nullptr);
    dialog.SetStayOnTop(true);
    QStringList seen;
    const auto answerBox = [&] {
        // Each answerBox call is made just before the box it answers, so its timer fires inside
        // that box's modal loop.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->isVisible());
            EXPECT_EQ(box->parentWidget(), &dialog);
            EXPECT_TRUE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            // Wide enough for its caption.
            EXPECT_GT(box->width(), box->fontMetrics().horizontalAdvance(box->windowTitle()));
            seen << box->text();
            box->button(QMessageBox::Ok)->click();
        });
    };
    // The timer has the dialog as its context and fires inside dialog.ShowModal. Close then ends
    // that loop with mrCancel. The exception text shows up in seen with its added full stop.
    QTimer::singleShot(0, &dialog, [&] {
        platform::TSaveDialog save;
        EXPECT_TRUE(save.Execute(&dialog));
        answerBox();
        platform::ShowMessage("Can not save data!");
        answerBox();
        platform::ShowException("Failed");
        dialog.Close();
    });
    EXPECT_EQ(dialog.ShowModal(), platform::mrCancel);
    EXPECT_EQ(seen, (QStringList{"Can not save data!", "Failed."}));
}

}  // namespace
