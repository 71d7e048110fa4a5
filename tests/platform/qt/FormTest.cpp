#include "platform/qt/Form.h"

#include "platform/core/Conversions.h"
#include "platform/qt/StringGrid.h"
#include "platform/qt/TestDriver.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using platform::TButton;

// A small dialog: OK and Cancel with modal results, a button whose handler
// decides, a hidden button and an editable grid; it logs its events in order.
class SampleForm : public platform::TForm {
public:
    explicit SampleForm(QWidget* owner = nullptr) : TForm(owner) {
        setWindowTitle("Sample");
        SetClientSize(300, 200);
        OkButton = new TButton("OK", this, platform::mrOk);
        OkButton->setGeometry(10, 160, 80, 25);
        CancelButton = new TButton("Cancel", this, platform::mrCancel);
        CancelButton->setGeometry(100, 160, 80, 25);
        Check = new TButton("Check", this);
        Check->setGeometry(190, 160, 80, 25);
        Check->OnClick = [this] {
            log << "check";
            if (accept) SetModalResult(platform::mrOk);
        };
        Hidden = new TButton("Hidden", this, platform::mrAbort);
        Hidden->hide();
        Grid = new platform::TStringGrid(this, 2, 3);
        Grid->setGeometry(10, 10, 200, 100);
        Grid->SetOptions({true, true, false, false, false});
        OnCreate = [this] { log << "create"; };
        OnShow = [this] { log << "show"; };
        OnClose = [this] { log << "close"; };
        Created();
    }
    TButton* OkButton;
    TButton* CancelButton;
    TButton* Check;
    TButton* Hidden;
    platform::TStringGrid* Grid;
    bool accept = false;
    QStringList log;
};

TEST(FormTest, DriverPressesButtonsInsteadOfAModalLoop) {
    struct Case {
        const char* name;
        std::function<void(SampleForm&)> act;
        int result;
        QStringList log;
    };
    const Case cases[] = {
        {"ok", [](SampleForm& f) { EXPECT_TRUE(platform::Press(f.OkButton)); }, platform::mrOk,
         {"create", "show", "close"}},
        {"cancel", [](SampleForm& f) { platform::Press(f.CancelButton); }, platform::mrCancel,
         {"create", "show", "close"}},
        // A handler that finds the input wrong leaves the form open; closing it
        // with the close box then gives Cancel.
        {"handler refuses", [](SampleForm& f) { platform::Press(f.Check); }, platform::mrCancel,
         {"create", "show", "check", "close"}},
        {"handler accepts",
         [](SampleForm& f) {
             f.accept = true;
             platform::Press(f.Check);
         },
         platform::mrOk, {"create", "show", "check", "close"}},
        // A hidden button cannot be pressed.
        {"hidden", [](SampleForm& f) { EXPECT_FALSE(platform::Press(f.Hidden)); }, platform::mrCancel,
         {"create", "show", "close"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ModalDriver driver;
        driver.ThenAs<SampleForm>(c.act);
        SampleForm form;
        EXPECT_EQ(form.ShowModal(), c.result);
        EXPECT_EQ(form.log, c.log);
        EXPECT_TRUE(driver.AllRun());
        EXPECT_EQ(driver.shown, QStringList{"Sample"});
        EXPECT_FALSE(form.isVisible());
    }
}

TEST(FormTest, ShownAgainStartsWithoutAResultAndRunsOnShowAgain) {
    platform::ModalDriver driver;
    driver.ThenAs<SampleForm>([](SampleForm& f) { platform::Press(f.OkButton); });
    driver.Then([](platform::TForm& f) { EXPECT_EQ(f.ModalResult(), platform::mrNone); });
    SampleForm form;
    EXPECT_EQ(form.ShowModal(), platform::mrOk);
    EXPECT_EQ(form.ShowModal(), platform::mrCancel);
    EXPECT_EQ(form.log, (QStringList{"create", "show", "close", "show", "close"}));
    EXPECT_EQ(driver.unscripted, 0);
}

TEST(FormTest, UnscriptedFormIsClosedWithCancel) {
    platform::ModalDriver driver;
    SampleForm form;
    EXPECT_EQ(form.ShowModal(), platform::mrCancel);
    EXPECT_EQ(driver.unscripted, 1);
}

// The real path: exec() runs a modal loop, a timer presses the button.
TEST(FormTest, RealModalLoopClosedFromATimer) {
    SampleForm form;
    QTimer::singleShot(0, &form, [&form] {
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), &form);
        form.OkButton->click();
    });
    EXPECT_EQ(form.ShowModal(), platform::mrOk);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.log, (QStringList{"create", "show", "close"}));

    // Escape (reject) and the close box give Cancel.
    form.log.clear();
    QTimer::singleShot(0, &form, [&form] { form.reject(); });
    EXPECT_EQ(form.ShowModal(), platform::mrCancel);
    QTimer::singleShot(0, &form, [&form] { form.close(); });
    EXPECT_EQ(form.ShowModal(), platform::mrCancel);
    EXPECT_EQ(form.log, (QStringList{"show", "close", "show", "close"}));
}

// A cell still being edited when the form closes keeps what was typed.
TEST(FormTest, PendingCellEditIsCommittedOnClose) {
    SampleForm form;
    QTimer::singleShot(0, &form, [&form] {
        form.Grid->SetCell(1, 1, "old");
        form.Grid->setFocus();
        form.Grid->SetCurrent(1, 1);
        form.Grid->editItem(form.Grid->item(0, 1));
        auto* editor = form.Grid->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText("typed");
        form.OkButton->click();
    });
    EXPECT_EQ(form.ShowModal(), platform::mrOk);
    EXPECT_EQ(form.Grid->Cell(1, 1), "typed");
}

TEST(FormTest, GuardShowsExceptionsAndGoesOn) {
    platform::DialogRecorder dialogs;
    platform::ModalDriver driver;
    driver.ThenAs<SampleForm>([](SampleForm& f) {
        f.Check->OnClick = [] { platform::StrToFloat("abc"); };
        platform::Press(f.Check);
        f.Check->OnClick = [] { throw 3; };
        platform::Press(f.Check);
        platform::Press(f.OkButton);
    });
    SampleForm form;
    EXPECT_EQ(form.ShowModal(), platform::mrOk);
    ASSERT_EQ(dialogs.Texts(platform::DialogRecorder::Kind::Exception).size(), 2);
    EXPECT_EQ(dialogs.records[0].text, "'abc' is not a valid floating point value.");
    EXPECT_EQ(dialogs.records[1].text, "");
}

TEST(FormTest, ButtonKindsCarryTheirResults) {
    struct Case {
        platform::ButtonKind kind;
        QString caption;
        int result;
    };
    const Case cases[] = {
        {platform::ButtonKind::OK, "Accept", platform::mrOk},
        {platform::ButtonKind::Cancel, "", platform::mrCancel},
        {platform::ButtonKind::Abort, "", platform::mrAbort},
        {platform::ButtonKind::Close, "&Exit", platform::mrCancel},
    };
    for (const Case& c : cases) {
        platform::ModalDriver driver;
        SampleForm form;
        auto* button = new TButton("", &form);
        button->SetKind(c.kind, c.caption);
        if (!c.caption.isEmpty()) {
            EXPECT_EQ(button->text(), c.caption);
        }
        driver.Then([button](platform::TForm&) { platform::Press(button); });
        EXPECT_EQ(form.ShowModal(), c.result) << button->text().toStdString();
    }
}

}  // namespace
