/*
 * Checks the option dialogs against their designed state. Each test builds a form with no parent
 * and compares its title, size, control texts and defaults. Where a form is run, a
 * platform::ModalDriver is set up before ShowModal; its ThenAs callback acts on the form once it
 * is modal and ends the loop by pressing a button, so ShowModal returns that button's modal
 * result. DialogRecorder instances capture the message boxes and address openings the forms raise.
 * The last test walks eleven dialogs and compares their window flags with the border icons of each
 * design.
 */
#include "app/AboutZELT.h"
#include "app/InProce.h"
#include "app/InvP.h"
#include "app/OccamModel.h"
#include "app/Parameter.h"
#include "app/SetPulse.h"
#include "app/ZSection.h"
#include "app/config.h"
#include "app/hrhz.h"
#include "app/inputrange.h"
#include "app/newmodel.h"

#include "platform/qt/TestDriver.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLayout>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Labels are found by their text among all QLabel children, so each expected caption only has to
// appear somewhere on the form; the text of any caption that is missing is printed with its
// failure.
TEST(ConfigFormTest, OpensWithTheDesignedTexts) {
    TConfigForm form(nullptr);
    EXPECT_EQ(form.windowTitle(), "Configuration");
    EXPECT_EQ(form.size(), QSize(310, 203));
    EXPECT_EQ(form.EditD->text(), "50");
    EXPECT_EQ(form.EditM->text(), "50000");
    EXPECT_EQ(form.EditA->text(), "0");
    EXPECT_EQ(form.EditTau->text(), "40");
    for (const char* label : {"Semi-diameter of Loop:", "Magnetic Field of Earth",
                              "Declaration Angle of Field:", "Current Duration", "m", "nT", "degree", "ms"}) {
        bool found = false;
        for (QLabel* l : form.findChildren<QLabel*>()) found = found || l->text() == label;
        EXPECT_TRUE(found) << label;
    }
    // The two buttons close the form by their ModalResult values, OK for BitBtn1 and Cancel for
    // BitBtn2.
    EXPECT_EQ(form.BitBtn1->ModalResult, platform::mrOk);
    EXPECT_EQ(form.BitBtn2->ModalResult, platform::mrCancel);
}

// Whatever the last run applied, a new range dialog proposes 350 and 0.
TEST(RangeDialogTest, AlwaysOpensWith350And0) {
    // Two runs, each with a fresh dialog: the first applies 200 and -20, and the second must still
    // see 350 and 0. The defaults therefore come from constructing the dialog and do not carry
    // over from the previous run's values.
    for (int run = 0; run < 2; ++run) {
        // The driver is set up before ShowModal; its callback checks the proposed values, types
        // new ones and ends the loop with OK.
        platform::ModalDriver driver;
        driver.ThenAs<TOKBottomDlg>([](TOKBottomDlg& f) {
            EXPECT_EQ(f.uEdit->text(), "350");
            EXPECT_EQ(f.dEdit->text(), "0");
            f.uEdit->setText("200");
            f.dEdit->setText("-20");
            platform::Press(f.OKBtn);
        });
        TOKBottomDlg dialog(nullptr);
        EXPECT_EQ(dialog.windowTitle(), "Ranges");
        EXPECT_EQ(dialog.size(), QSize(351, 258));
        EXPECT_EQ(dialog.Label1->text(), "Left Axis Range");
        EXPECT_EQ(dialog.Label1->font().pixelSize(), 20);
        // The expected captions keep the designed spellings, so they must match the form's texts
        // character for character.
        EXPECT_EQ(dialog.Label2->text(), "Maximun:");
        EXPECT_EQ(dialog.Label3->text(), "Minimun:");
        EXPECT_EQ(dialog.ShowModal(), platform::mrOk);
        // The edited text is still on the dialog after the modal loop ends, which is where a
        // caller reads the range back.
        EXPECT_EQ(dialog.uEdit->text(), "200");
    }
}

TEST(InverseParamTest, OpensWithMethodOneAndNoNoise) {
    TInverseParam form(nullptr);
    EXPECT_EQ(form.windowTitle(), "反演控制参数");
    EXPECT_EQ(form.size(), QSize(355, 218));
    EXPECT_EQ(form.INVMethod->title(), "反演方法");
    EXPECT_EQ(form.INVMethod->Items(), (QStringList{"非负最小二乘法(NNLS)", "模型最简单解", "模型最小长度解",
                                                    "模型最光滑解", "L－曲线计算-光滑＋长度", "L－曲线:最平度"}));
    // Index 1 is the second of the six methods listed above, the designed default.
    EXPECT_EQ(form.INVMethod->ItemIndex(), 1);
    EXPECT_EQ(form.GAMAST->text(), "正则化因子");
    EXPECT_EQ(form.Gama->text(), "1.E-05");
    EXPECT_EQ(form.AddNoise->text(), "叠加噪音");
    EXPECT_FALSE(form.AddNoise->isChecked());
    EXPECT_EQ(form.StaticText1->text(), "信噪比为");
    EXPECT_EQ(form.SNR->text(), "10");
    EXPECT_EQ(form.BitBtn1->text(), "确定");
    EXPECT_EQ(form.BitBtn2->text(), "取消");
    // Qt::Tool marks the form as a tool window.
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::Tool));

    platform::ModalDriver driver;
    driver.ThenAs<TInverseParam>([](TInverseParam& f) {
        // Button(4) is the fifth radio button, so clicking it moves ItemIndex to 4; the checked
        // noise box and the method both outlast the OK press.
        f.INVMethod->Button(4)->click();
        f.AddNoise->setChecked(true);
        platform::Press(f.BitBtn1);
    });
    EXPECT_EQ(form.ShowModal(), platform::mrOk);
    EXPECT_EQ(form.INVMethod->ItemIndex(), 4);
    EXPECT_TRUE(form.AddNoise->isChecked());
}

TEST(PulseSetFormTest, OpensWithTwentyLogarithmicPulses) {
    TPulseSetForm form(nullptr);
    EXPECT_EQ(form.windowTitle(), "Pulse Setting...");
    EXPECT_EQ(form.size(), QSize(244, 313));
    EXPECT_EQ(form.Label1->text(), "Number of Pusles");
    EXPECT_EQ(form.iQ->text(), "20");
    // The up-down control IQUD starts at the same 20 as the iQ box and ranges from 1 to
    // kMaxPulses.
    EXPECT_EQ(form.IQUD->Position(), 20);
    EXPECT_EQ(form.IQUD->Min(), 1);
    EXPECT_EQ(form.IQUD->Max(), zelt::kMaxPulses);  // the most pulses the forward model holds
    EXPECT_EQ(form.IMode->title(), "Mode of Current Increasing");
    EXPECT_EQ(form.IMode->Items(), (QStringList{"Linearity", "Logarithmic mode"}));
    EXPECT_EQ(form.IMode->ItemIndex(), 1);
    EXPECT_EQ(form.GroupBox1->title(), "Current Range");
    EXPECT_EQ(form.Label2->text(), "Minimum (A)");
    EXPECT_EQ(form.Label3->text(), "Maximum (A)");
    EXPECT_EQ(form.MinI->text(), "3");
    EXPECT_EQ(form.MaxI->text(), "200");
    // Input methods are turned off on the minimum current box.
    EXPECT_FALSE(form.MinI->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_EQ(form.Button1->ModalResult, platform::mrOk);
    EXPECT_EQ(form.Button2->ModalResult, platform::mrCancel);
}

// Each case types into one current box through Fill. A text that is no number, including an empty
// one, is replaced by that box's design default (3 for MinI, 200 for MaxI) and one message is
// shown. Anything that parses is kept without any range check: -5, 1e3 and 0 all stay as typed.
// Example: "abc" in MinI leaves "3" and records "Invalid current Value!".
TEST(PulseSetFormTest, CurrentBoxesOnlyCheckThatTheyHoldNumbers) {
    struct Case {
        bool minimum;  // which box is left
        QString typed;
        QString after;
        bool message;
    };
    const Case cases[] = {
        {true, "abc", "3", true},   {true, "-5", "-5", false},    {true, "", "3", true},
        {false, "2x", "200", true}, {false, "1e3", "1e3", false}, {false, "0", "0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // A new recorder and a new form for each case, so the messages and text of one case cannot
        // count in the next.
        platform::DialogRecorder dialogs;
        TPulseSetForm form(nullptr);
        QLineEdit* box = c.minimum ? form.MinI : form.MaxI;
        platform::Fill(box, c.typed);
        EXPECT_EQ(box->text(), c.after);
        EXPECT_EQ(dialogs.Shown(), c.message ? QStringList{"Invalid current Value!"} : QStringList{});
        if (c.message) {
            // Read only for cases that expect a message, where the recorder holds that single
            // record.
            EXPECT_EQ(dialogs.records[0].caption, "Surface NMR System");
        }
    }
}

// The real modal loop with real focus changes: moving from MinI to MaxI runs MinIExit.
TEST(PulseSetFormTest, RealFocusChangeChecksTheCurrent) {
    // Here the real modal loop runs. The zero-delay timer fires once ShowModal's event loop is
    // running. It moves focus by tab from MinI, now holding "abc", to MaxI, which runs the current
    // check. Button1 then ends the loop with mrOk.
    platform::DialogRecorder dialogs;
    TPulseSetForm form(nullptr);
    QTimer::singleShot(0, &form, [&form] {
        // Focus events only reach widgets of the active window, so the form is made active before
        // focus is moved.
        QApplication::setActiveWindow(&form);
        form.MinI->setFocus(Qt::TabFocusReason);
        form.MinI->setText("abc");
        form.MaxI->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(form.MaxI->hasFocus());
        form.Button1->click();
    });
    EXPECT_EQ(form.ShowModal(), platform::mrOk);
    EXPECT_EQ(dialogs.Shown(), QStringList{"Invalid current Value!"});
    // The check has put the design default back in place of the rejected text.
    EXPECT_EQ(form.MinI->text(), "3");
}

TEST(OccamModelFormTest, OpensWithSmoothInTwoColumns) {
    TOccamModelForm form(nullptr);
    EXPECT_EQ(form.windowTitle(), "Occam's Model");
    EXPECT_EQ(form.size(), QSize(304, 139));
    EXPECT_EQ(form.Mode->title(), "Constrain Modes");
    EXPECT_EQ(form.Mode->Items(), (QStringList{"Flat", "Smooth"}));
    EXPECT_EQ(form.Mode->Columns(), 2);
    EXPECT_EQ(form.Mode->ItemIndex(), 1);
    // The two items stand side by side.
    form.Mode->layout()->activate();
    // The layout was activated just above, so these geometries are computed without showing the
    // form. Equal tops, and a first button ending left of where the second begins, mean the two
    // columns share one row.
    EXPECT_EQ(form.Mode->Button(0)->geometry().top(), form.Mode->Button(1)->geometry().top());
    EXPECT_LT(form.Mode->Button(0)->geometry().right(), form.Mode->Button(1)->geometry().left());
    EXPECT_EQ(form.Button1->text(), "OK");
    EXPECT_EQ(form.Button2->text(), "Cancel");
}

TEST(SetZFormTest, OpensWithAnEditableTwoColumnGrid) {
    TSetZForm form(nullptr);
    EXPECT_EQ(form.windowTitle(), "设置层厚度");
    EXPECT_EQ(form.size(), QSize(177, 430));
    EXPECT_EQ(form.SG->ColCount(), 2);
    // Editing is on, so the grid's cells can be typed into.
    EXPECT_TRUE(form.SG->Options().editing);
    // As on the other dialogs, the two buttons close the form with OK and Cancel.
    EXPECT_EQ(form.BitBtn1->ModalResult, platform::mrOk);
    EXPECT_EQ(form.BitBtn2->ModalResult, platform::mrCancel);
    // Sizeable: the window may grow beyond its designed size.
    EXPECT_GT(form.maximumWidth(), 177);
}

TEST(AboutZELTTest, FourTabsAndALinkToTheProjectOnly) {
    TAboutZELT about(nullptr);
    EXPECT_EQ(about.windowTitle(), "About ZELT");
    EXPECT_EQ(about.size(), QSize(486, 272));
    ASSERT_EQ(about.PageControl1->count(), 4);
    QStringList tabs;
    for (int i = 0; i < 4; ++i) tabs << about.PageControl1->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"Application", "Author", "Model", "Usage"}));
    // The page labels are looked up by object name inside their own tab sheet, so they must keep
    // those names.
    EXPECT_EQ(about.TabSheet1->findChild<QLabel*>("Label1")->text(), "Surface NMR modeling and inversion");
    EXPECT_EQ(about.TabSheet3->findChild<QLabel*>("Label4")->text(), "Model description:");
    EXPECT_EQ(about.TabSheet4->findChild<QLabel*>("Label5")->text(), "How To...");
    // The label shows ProjectAddress and carries a pointing-hand cursor as a clickable link.
    EXPECT_EQ(about.Label3->text(), ProjectAddress);
    EXPECT_EQ(about.Label3->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(about.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));

    platform::DialogRecorder dialogs;
    // The displayed text is changed before the click to show that Label3Click opens ProjectAddress
    // itself; the recorder logs the opening as a record of kind Address.
    about.Label3->setText("https://elsewhere.example.com/");  // what the label shows is not what opens
    about.Label3Click();
    EXPECT_EQ(dialogs.Texts(platform::DialogRecorder::Kind::Address), QStringList{ProjectAddress});
}

// The border icons of every dialog as designed: the progress window, the
// range dialog and the layer tables have none; the about box may be minimised;
// the others have their close button only, the sizeable depth-cell dialog a
// maximise button as well.
TEST(BorderIconsTest, EveryDialogHasTheIconsOfItsDesign) {
    struct Case {
        // make returns a new form that the loop's unique_ptr owns; the three flags are the
        // expected close, minimise and maximise buttons.
        std::function<platform::TForm*()> make;
        bool close, minimise, maximise;
    };
    const Case cases[] = {
        {[] { return new TInCal(nullptr); }, false, false, false},
        {[] { return new TOKBottomDlg(nullptr); }, false, false, false},
        {[] { return new TParameterForm(nullptr); }, false, false, false},
        {[] { return new TConfigForm(nullptr); }, true, false, false},
        {[] { return new TInverseParam(nullptr); }, true, false, false},
        {[] { return new TPulseSetForm(nullptr); }, true, false, false},
        {[] { return new TOccamModelForm(nullptr); }, true, false, false},
        {[] { return new TNewForm(nullptr); }, true, false, false},
        {[] { return new TAboutZELT(nullptr); }, true, true, false},
        {[] { return new TSetZForm(nullptr); }, true, false, true},
        {[] { return new TCalculateHrHzForm(nullptr, 50, zelt::KorBase(), 3, 2000); }, true, false, false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<platform::TForm> form(c.make());
        // The window title names the failing dialog in the trace output.
        SCOPED_TRACE(form->windowTitle().toStdString());
        const Qt::WindowFlags flags = form->windowFlags();
        // Every dialog customises its hints, so only the buttons set in the flags appear on its
        // frame.
        EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
        EXPECT_EQ(flags.testFlag(Qt::WindowCloseButtonHint), c.close);
        // The system menu goes with the close button: a dialog has both or neither.
        EXPECT_EQ(flags.testFlag(Qt::WindowSystemMenuHint), c.close);
        EXPECT_EQ(flags.testFlag(Qt::WindowMinimizeButtonHint), c.minimise);
        EXPECT_EQ(flags.testFlag(Qt::WindowMaximizeButtonHint), c.maximise);
    }
}

}  // namespace
