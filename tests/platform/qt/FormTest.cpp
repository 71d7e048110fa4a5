/*
 * Runs TForm's modal behaviour through two sample forms. ModalDriver stands in for the modal loop:
 * each ShowModal runs the driver's next step with the shown form, records its title in shown, and,
 * if no step is left or the step sets no result, closes the form with Cancel. DialogRecorder
 * catches the messages and exception boxes raised on the way. The forms log create once, from
 * Created(), then show and close on each showing. A few cases leave the driver out and run the
 * real exec() loop, ended from a zero-delay timer that has the form as its context.
 */
#include "platform/qt/Form.h"

#include "platform/core/Conversions.h"
#include "platform/qt/Controls.h"
#include "platform/qt/StringGrid.h"
#include "platform/qt/TestDriver.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>

namespace {

using platform::TButton;

// A small dialog: OK and Cancel with modal results, a button whose handler
// decides, a hidden button and an editable grid; it logs its events in order.
class SampleForm : public platform::TForm {
public:
    // Created() comes after every handler is set, so OnCreate is already in place and "create"
    // starts the log. Buttons given a modal result close the form when pressed. Check sets one
    // only from its handler, and only when accept is true.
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

// A dialog with a box whose exit check refuses what is no number (a message,
// the box back at "3") and a second box whose check raises the conversion
// error; OK is the default button.
class CheckedForm : public platform::TForm {
public:
    // Box's exit check catches the conversion error, shows "Invalid!" and puts "3" back. Other's
    // check lets TextToInt's error escape, and the form shows it as an exception. Ok's OK kind
    // makes it the default button with mrOk.
    CheckedForm() : TForm(nullptr) {
        setWindowTitle("Checked");
        SetClientSize(300, 120);
        Box = platform::NewEdit(this, "Box", "3", {10, 10, 100, 22});
        Other = platform::NewEdit(this, "Other", "1", {10, 40, 100, 22});
        Ok = platform::NewButton(this, "Ok", "", {10, 80, 80, 25});
        Ok->SetKind(platform::ButtonKind::OK);
        Ok->OnClick = [this] { log << "ok"; };
        Cancel = platform::NewButton(this, "Cancel", "", {100, 80, 80, 25});
        Cancel->SetKind(platform::ButtonKind::Cancel);
        platform::OnExit(Box, [this] {
            log << "exit " + Box->text();
            try {
                platform::TextToFloat(Box->text());
            } catch (const platform::EConvertError&) {
                platform::ShowMessage("Invalid!");
                Box->setText("3");
            }
        });
        platform::OnExit(Other, [this] { platform::TextToInt(Other->text()); });
        Created();
    }
    QLineEdit* Box;
    QLineEdit* Other;
    platform::TButton* Ok;
    platform::TButton* Cancel;
    QStringList log;
};

// Enter presses the default button; the box the user is in runs its exit check
// first. A check that refuses (a message or an error) keeps the dialog open
// with the box as the check left it; a check that passes lets the press go on.
TEST(FormTest, BoxIsCheckedBeforeTheDefaultButtonClosesTheDialog) {
    struct Case {
        const char* name;
        std::function<void(CheckedForm&)> act;
        int result;
        QStringList log;
        QStringList shown;
    };
    // On a failed exit check the default button is not clicked. The second Enter runs the check
    // again, now on "3", and only then does "ok" follow. This shows the check runs on each Enter
    // even though the focus never leaves the box.
    const Case cases[] = {
        {"number, Enter",
         [](CheckedForm& f) {
             platform::Type(f.Box, "5");
             platform::PressKey(f.Box, Qt::Key_Return);
             EXPECT_EQ(f.ModalResult(), platform::mrOk);
         },
         platform::mrOk,
         {"exit 5", "ok"},
         {}},
        {"no number, Enter: refused; Enter again closes",
         [](CheckedForm& f) {
             platform::Type(f.Box, "abc");
             platform::PressKey(f.Box, Qt::Key_Return);
             EXPECT_EQ(f.ModalResult(), platform::mrNone);
             EXPECT_EQ(f.Box->text(), "3");
             platform::PressKey(f.Box, Qt::Key_Return);
         },
         platform::mrOk,
         {"exit abc", "exit 3", "ok"},
         {"Invalid!"}},
        {"no number, OK pressed",
         [](CheckedForm& f) {
             // Pressing OK moves the focus and runs Box's check. The check refuses, so Ok's
             // handler never runs, and the driver then closes the form with Cancel.
             platform::Type(f.Box, "x");
             platform::Press(f.Ok);
             EXPECT_EQ(f.ModalResult(), platform::mrNone);
         },
         platform::mrCancel,
         {"exit x"},
         {"Invalid!"}},
        {"box left before the press: checked once",
         [](CheckedForm& f) {
             // Moving the focus to Ok first runs the check, so the press itself finds no box to
             // leave and does not check again.
             platform::Type(f.Box, "7");
             platform::Enter(f.Ok);
             platform::Press(f.Ok);
         },
         platform::mrOk,
         {"exit 7", "ok"},
         {}},
        {"a check that raises refuses too",
         [](CheckedForm& f) {
             // Key_Enter acts as Return does. Other logs nothing, so the log stays empty, and the
             // escaped conversion error is what Shown() lists.
             platform::Type(f.Other, "many");
             platform::PressKey(f.Other, Qt::Key_Enter);
         },
         platform::mrCancel,
         {},
         {"'many' is not a valid integer value."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder and driver are made before the form, so the form's ShowModal uses both.
        platform::DialogRecorder dialogs;
        platform::ModalDriver driver;
        driver.ThenAs<CheckedForm>(c.act);
        CheckedForm form;
        EXPECT_EQ(form.ShowModal(), c.result);
        EXPECT_EQ(form.log, c.log);
        EXPECT_EQ(dialogs.Shown(), c.shown);
    }
}

// While a form is shown modally it is the one the program is in; a form shown
// from its script is the innermost.
TEST(FormTest, ModalFormIsTheInnermostShown) {
    // ModalForm() is null outside any ShowModal. It follows a stack: back to outer once inner has
    // returned, and null again after outer.
    EXPECT_EQ(platform::ModalForm(), nullptr);
    platform::ModalDriver driver;
    SampleForm outer;
    SampleForm inner;
    driver.Then([&](platform::TForm& f) {
        EXPECT_EQ(&f, &outer);
        EXPECT_EQ(platform::ModalForm(), &outer);
        EXPECT_TRUE(outer.isVisible());
        inner.ShowModal();
        EXPECT_EQ(platform::ModalForm(), &outer);
    });
    driver.Then([&](platform::TForm& f) {
        EXPECT_EQ(&f, &inner);
        EXPECT_EQ(platform::ModalForm(), &inner);
    });
    outer.ShowModal();
    EXPECT_TRUE(driver.AllRun());
    EXPECT_EQ(platform::ModalForm(), nullptr);
    EXPECT_FALSE(outer.isVisible());
}

// Press returns whether the button could be pressed. The hidden one gives false, and the form is
// then closed with Cancel. Each case shows the form once, so shown holds a single title.
TEST(FormTest, DriverPressesButtonsInsteadOfAModalLoop) {
    struct Case {
        const char* name;
        std::function<void(SampleForm&)> act;
        int result;
        QStringList log;
    };
    const Case cases[] = {
        {"ok",
         [](SampleForm& f) { EXPECT_TRUE(platform::Press(f.OkButton)); },
         platform::mrOk,
         {"create", "show", "close"}},
        {"cancel",
         [](SampleForm& f) { platform::Press(f.CancelButton); },
         platform::mrCancel,
         {"create", "show", "close"}},
        // A handler that finds the input wrong leaves the form open; closing it
        // with the close box then gives Cancel.
        {"handler refuses",
         [](SampleForm& f) { platform::Press(f.Check); },
         platform::mrCancel,
         {"create", "show", "check", "close"}},
        {"handler accepts",
         [](SampleForm& f) {
             f.accept = true;
             platform::Press(f.Check);
         },
         platform::mrOk,
         {"create", "show", "check", "close"}},
        // A hidden button cannot be pressed.
        {"hidden",
         [](SampleForm& f) { EXPECT_FALSE(platform::Press(f.Hidden)); },
         platform::mrCancel,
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

// The second ShowModal starts from mrNone, before its step runs. That step sets nothing, so the
// form closes with Cancel. OnCreate runs once, and OnShow and OnClose run on each showing. Both
// showings had a step, so unscripted stays 0.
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

// With no step queued, the form closes with Cancel and counts as unscripted.
TEST(FormTest, UnscriptedFormIsClosedWithCancel) {
    platform::ModalDriver driver;
    SampleForm form;
    EXPECT_EQ(form.ShowModal(), platform::mrCancel);
    EXPECT_EQ(driver.unscripted, 1);
}

// The real path: exec() runs a modal loop, a timer presses the button.
TEST(FormTest, RealModalLoopClosedFromATimer) {
    // No ModalDriver lives here, so ShowModal runs the real exec() loop, and the timer fires
    // inside it.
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
    // Neither reject() nor the close box sets a result, and both give Cancel. The log has no
    // "create" because the form was created only once.
    QTimer::singleShot(0, &form, [&form] { form.reject(); });
    EXPECT_EQ(form.ShowModal(), platform::mrCancel);
    QTimer::singleShot(0, &form, [&form] { form.close(); });
    EXPECT_EQ(form.ShowModal(), platform::mrCancel);
    EXPECT_EQ(form.log, (QStringList{"show", "close", "show", "close"}));
}

// A cell still being edited when the form closes keeps what was typed.
TEST(FormTest, PendingCellEditIsCommittedOnClose) {
    // The grid's Cell(1, 1) is the table item at row 0, column 1 opened for editing below. The
    // editor's text is still pending when OK closes the form.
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

// An exception thrown from a handler is caught and shown as an exception box, and the form keeps
// running. A conversion error shows its message. A thrown int carries no message, so its box text
// is empty. These are the only dialogs, so they are records 0 and 1.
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

// Each kind sets the button's modal result. Close gives mrCancel. A caption given with the kind
// replaces the text; with an empty caption only the result is checked. The button is added after
// Created(), and pressing it ends ShowModal with its result.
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
