#include "platform/qt/Controls.h"

#include "platform/core/Conversions.h"
#include "platform/qt/TestDriver.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QMouseEvent>

namespace {

TEST(ControlsTest, RadioGroupItemIndexFollowsTheChosenButton) {
    platform::TRadioGroup group("Mode", nullptr);
    int clicks = 0;
    group.OnClick = [&] { ++clicks; };
    group.SetItems({"Flat", "Smooth"});
    group.SetColumns(2);
    EXPECT_EQ(group.ItemIndex(), -1);
    group.SetItemIndex(1);
    EXPECT_EQ(group.ItemIndex(), 1);
    EXPECT_EQ(clicks, 0);
    group.Button(0)->click();
    EXPECT_EQ(group.ItemIndex(), 0);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(group.Button(2), nullptr);
    group.SetItemIndex(-1);
    EXPECT_EQ(group.ItemIndex(), -1);
}

TEST(ControlsTest, UpDownStepsFromTheEditTextWithinItsRange) {
    QWidget parent;
    auto* edit = new QLineEdit(&parent);
    edit->setGeometry(10, 10, 40, 21);
    platform::TUpDown updown(&parent, edit, 1, 100, 20);
    int clicks = 0, typed = 0;
    updown.OnClick = [&] { ++clicks; };
    updown.OnTyped = [&] { ++typed; };
    EXPECT_EQ(edit->text(), "20");

    struct Case {
        const char* text;  // typed before the arrow is pressed
        int delta;
        int position;
    };
    const Case cases[] = {
        {"20", +1, 21}, {"5", +1, 6}, {"abc", -1, 5}, {"100", +1, 100}, {"1", -1, 1}, {"500", +1, 2},
    };
    for (const Case& c : cases) {
        edit->setText(c.text);
        c.delta > 0 ? updown.ClickUp() : updown.ClickDown();
        EXPECT_EQ(updown.Position(), c.position) << c.text;
        EXPECT_EQ(edit->text(), QString::number(c.position));
    }
    EXPECT_EQ(clicks, 6);

    // Leaving the box with a count in range applies it (OnTyped runs).
    platform::Fill(edit, "7");
    EXPECT_EQ(updown.Position(), 7);
    EXPECT_EQ(typed, 1);
}

// The position is what the box shows, asked for at any time: typed and not
// yet applied, or out of range (the caller refuses what it cannot take). An
// arrow steps from the last position applied when the box holds no count in
// range; a text that is no integer is the platform's conversion error.
TEST(ControlsTest, UpDownPositionIsWhatTheBoxShows) {
    QWidget parent;
    auto* edit = new QLineEdit(&parent);
    platform::TUpDown updown(&parent, edit, 1, 100, 20);
    int typed = 0;
    updown.OnTyped = [&] { ++typed; };
    struct Case {
        const char* text;
        int position;
    };
    const Case cases[] = {{"10", 10}, {" 7 ", 7}, {"150", 150}, {"0", 0}, {"-3", -3}};
    for (const Case& c : cases) {
        platform::Type(edit, c.text);
        EXPECT_EQ(edit->text(), c.text);
        EXPECT_EQ(updown.Position(), c.position) << c.text;
    }
    EXPECT_EQ(typed, 0);  // the box was never left
    for (const char* text : {"abc", "", "2.5"}) {
        edit->setText(text);
        EXPECT_THROW(updown.Position(), platform::EConvertError) << text;
    }
    edit->setText("150");
    updown.ClickUp();
    EXPECT_EQ(updown.Position(), 21);
    platform::Leave(edit);
    EXPECT_EQ(typed, 0);  // 21 was applied by the arrow already
}

TEST(ControlsTest, ExitRunsOnlyWhenFocusMovesWithinTheWindow) {
    QLineEdit edit;
    int entered = 0, left = 0;
    platform::OnEnter(&edit, [&] { ++entered; });
    platform::OnExit(&edit, [&] { ++left; });
    platform::Enter(&edit);
    platform::Leave(&edit);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(left, 1);
    // A message box or another window taking the focus is no exit.
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(&edit, &away);
    QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(&edit, &back);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(left, 1);
}

TEST(ControlsTest, LinkLabelRunsItsHandlerWhenClicked) {
    platform::TLinkLabel label("https://zelt.example.org", nullptr);
    label.resize(200, 20);
    int clicks = 0;
    label.OnClick = [&] { ++clicks; };
    QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, label.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, label.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&label, &press);
    QCoreApplication::sendEvent(&label, &release);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(label.font().underline());
    EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
}

}  // namespace
