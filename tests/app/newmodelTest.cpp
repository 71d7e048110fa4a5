/*
 * Tests the new-model dialog through a driver that clicks, types and presses its controls. The
 * tests cover its opening captions and grids, how the two layer-count spinners rebuild the
 * resistivity and water grids, the order in which OK checks the values, and that Cancel skips the
 * checks. Modal runs use a ModalDriver callback that acts on the shown form, while a
 * DialogRecorder captures every message box that the checks raise.
 */
#include "app/newmodel.h"

#include "GridTexts.h"
#include "platform/qt/TestDriver.h"
#include "shell/SoundingLimits.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using zelt_test::RowTexts;

// Each grid opens with a header in row 0 and one default layer in row 1, matching the spinner
// positions of 1.
TEST(NewFormTest, OpensWithOneLayerOfEachKindAndTheDefaultLoop) {
    TNewForm form(nullptr);
    EXPECT_EQ(form.windowTitle(), "新建模型");
    EXPECT_EQ(form.size(), QSize(582, 259));
    EXPECT_EQ(form.StaticText1->text(), "电阻率模型");
    EXPECT_EQ(form.StaticText2->text(), "含水层模型");
    EXPECT_EQ(form.StaticText3->text(), "装置参数");
    EXPECT_EQ(form.Label1->text(), "磁场强度(nT)");
    EXPECT_EQ(form.Label2->text(), "磁倾角(度)");
    EXPECT_EQ(form.Label3->text(), "线圈大小(米)");
    EXPECT_EQ(form.MAG->text(), "50000");
    EXPECT_EQ(form.DEC->text(), "0");
    EXPECT_EQ(form.LOOPR->text(), "50");
    EXPECT_EQ(form.Edit1->text(), "1");
    EXPECT_EQ(form.Edit2->text(), "1");
    EXPECT_EQ(form.RN->Position(), 1);
    EXPECT_EQ(form.RN->Max(), 100);
    EXPECT_EQ(form.WN->Position(), 1);
    EXPECT_EQ(form.RH->RowCount(), 2);
    EXPECT_EQ(RowTexts(form.RH, 0), (QStringList{"LN", "R", "H"}));
    EXPECT_EQ(RowTexts(form.RH, 1), (QStringList{"1", "100", "100"}));
    EXPECT_EQ(form.WH->RowCount(), 2);
    EXPECT_EQ(RowTexts(form.WH, 0), (QStringList{"LN", "N", "H", "D"}));
    EXPECT_EQ(RowTexts(form.WH, 1), (QStringList{"1", "0.2", "10", "10"}));
    EXPECT_EQ(form.RH->DefaultColWidth(), 44);
    EXPECT_EQ(form.WH->DefaultColWidth(), 40);
    EXPECT_TRUE(form.RH->Options().editing);
    EXPECT_EQ(form.Button1->text(), "确定");
    EXPECT_EQ(form.Button2->text(), "取消");
}

// Moving a spinner rebuilds its grid from defaults. The "7" typed into row 1 is lost, and RN going
// from 1 to 3 gives 4 rows (a header plus 3 layers).
TEST(NewFormTest, SpinnerResetsEveryRowAndDropsTypedValues) {
    TNewForm form(nullptr);
    form.RH->SetCell(1, 1, "7");
    form.RN->ClickUp();
    form.RN->ClickUp();
    EXPECT_EQ(form.RN->Position(), 3);
    EXPECT_EQ(form.Edit1->text(), "3");
    ASSERT_EQ(form.RH->RowCount(), 4);
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(RowTexts(form.RH, r), (QStringList{QString::number(r), "100", "100"}));
    form.WN->ClickUp();
    form.WN->ClickDown();
    EXPECT_EQ(form.WH->RowCount(), 2);
    EXPECT_EQ(RowTexts(form.WH, 1), (QStringList{"1", "0.2", "10", "10"}));
    // A count typed and left does the same.
    platform::Fill(form.Edit2, "2");
    // Filling Edit2 with "2" and leaving the box moves WN to 2, which gives the water grid 3 rows.
    EXPECT_EQ(form.WN->Position(), 2);
    EXPECT_EQ(form.WH->RowCount(), 3);
}

// Each case spoils the defaults in some way and names the one message that
// "确定" must show; an empty message means the dialog closes with OK.
TEST(NewFormTest, OkChecksEveryValueInOrderAndStaysOpenOnTheFirstFault) {
    // Each case holds a label for the trace, an edit made to the shown form, and the expected
    // message text.
    struct Case {
        const char* name;
        std::function<void(TNewForm&)> spoil;
        QString message;
    };
    // Only clicks up, so asking for fewer rows than WN already shows leaves the grid unchanged.
    auto waterRows = [](TNewForm& f, int n) {
        while (f.WN->Position() < n) f.WN->ClickUp();
    };
    const Case cases[] = {
        {"defaults", [](TNewForm&) {}, ""},
        {"1e5 is a number", [](TNewForm& f) { f.RH->SetCell(1, 1, "1e5"); }, ""},
        {"field", [](TNewForm& f) { f.MAG->setText("5o000"); }, "磁场值错误."},
        {"field before angle",
         [](TNewForm& f) {
             // With both the angle and the field spoiled, the field message is expected, so the
             // field is checked before the angle.
             f.DEC->setText("x");
             f.MAG->setText("");
         },
         "磁场值错误."},
        {"angle", [](TNewForm& f) { f.DEC->setText("x"); }, "磁倾角错误."},
        {"loop", [](TNewForm& f) { f.LOOPR->setText("fifty"); }, "线圈大小错误."},
        {"loop before the grids",
         [](TNewForm& f) {
             f.LOOPR->setText("");
             f.RH->SetCell(1, 1, "");
         },
         "线圈大小错误."},
        {"resistivity", [](TNewForm& f) { f.RH->SetCell(1, 1, "a"); }, "第 -1- 行电阻率错误"},
        {"resistivity column before thickness column",
         [](TNewForm& f) {
             // SetCell takes the column first. Row 2's resistivity and row 1's thickness are both
             // blanked, and row 2's message is expected, so the whole resistivity column is
             // checked before any thickness.
             f.RN->ClickUp();
             f.RH->SetCell(2, 1, "");
             f.RH->SetCell(1, 2, "");
         },
         "第 -2- 行电阻率错误"},
        {"resistivity thickness", [](TNewForm& f) { f.RH->SetCell(2, 1, "-"); }, "第 -1- 行电阻率模型厚度错误"},
        {"water thickness row 2",
         [&](TNewForm& f) {
             // The water columns after LN are content (1), thickness (2) and depth (3), so this
             // blanks row 2's thickness.
             waterRows(f, 2);
             f.WH->SetCell(2, 2, "");
         },
         "第 -2- 行含水层模型厚度错误"},
        {"water thickness before content",
         [](TNewForm& f) {
             // Both the content and the thickness of row 1 are blank, and the thickness message is
             // expected, so thickness is checked before content.
             f.WH->SetCell(1, 1, "");
             f.WH->SetCell(2, 1, "");
         },
         "第 -1- 行含水层模型厚度错误"},
        {"water content", [](TNewForm& f) { f.WH->SetCell(1, 1, "0,2"); }, "第 -1- 行含水量错误"},
        {"water depth", [](TNewForm& f) { f.WH->SetCell(3, 1, "ten"); }, "第 -1- 行含水层埋深错误"},
        // Counts the set-up cannot take are refused.
        {"water layers beyond the forward model", [&](TNewForm& f) { waterRows(f, MaxWaterLayers + 1); },
         QString("含水层模型层数应为 1 到 %1 之间的整数.").arg(MaxWaterLayers)},
        {"as many water layers as the forward model takes", [&](TNewForm& f) { waterRows(f, MaxWaterLayers); }, ""},
        {"count that is no number", [](TNewForm& f) { platform::Fill(f.Edit1, "abc"); },
         "电阻率模型层数应为 1 到 100 之间的整数."},
        {"count beyond the spinner", [](TNewForm& f) { platform::Fill(f.Edit1, "200"); },
         "电阻率模型层数应为 1 到 100 之间的整数."},
        {"count not matching the grid", [](TNewForm& f) { f.Edit2->setText("3"); }, "含水层模型层数与表中行数不一致."},
    };
    // Each case gets a fresh form and recorder, so messages from one case cannot leak into the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::DialogRecorder dialogs;
        platform::ModalDriver driver;
        driver.ThenAs<TNewForm>([&](TNewForm& f) {
            c.spoil(f);
            EXPECT_TRUE(platform::Press(f.Button1));
            // On a fault, ModalResult stays mrNone after the press, so the form stays open. Only a
            // clean check sets mrOk.
            EXPECT_EQ(f.ModalResult(), c.message.isEmpty() ? platform::mrOk : platform::mrNone);
        });
        TNewForm form(nullptr);
        const int result = form.ShowModal();
        if (c.message.isEmpty()) {
            EXPECT_EQ(result, platform::mrOk);
            EXPECT_TRUE(dialogs.records.empty());
        } else {
            // A case with a fault ends with mrCancel and exactly one recorded message.
            EXPECT_EQ(result, platform::mrCancel);
            ASSERT_EQ(dialogs.records.size(), 1u);
            EXPECT_EQ(dialogs.records[0].text, c.message);
            // The message box must carry this caption and both OK and Cancel buttons.
            EXPECT_EQ(dialogs.records[0].caption, "Tessaro提示...");
            EXPECT_EQ(dialogs.records[0].buttons, platform::MsgButtons::OKCancel);
        }
    }
}

// The final positions are 2 and 2. RN got its count from one click up, and WN got its count
// because leaving Edit2 took in the typed "2" before OK was pressed.
TEST(NewFormTest, AcceptedCountsAreTheSpinnerPositions) {
    platform::ModalDriver driver;
    driver.ThenAs<TNewForm>([](TNewForm& f) {
        f.RN->ClickUp();
        f.Edit2->setText("2");  // typed but the box not left yet
        platform::Leave(f.Edit2);
        platform::Press(f.Button1);
    });
    TNewForm form(nullptr);
    EXPECT_EQ(form.ShowModal(), platform::mrOk);
    EXPECT_EQ(form.RN->Position(), 2);
    EXPECT_EQ(form.WN->Position(), 2);
}

// A bad field value shows no message when Cancel is pressed.
TEST(NewFormTest, CancelClosesWithoutChecking) {
    platform::DialogRecorder dialogs;
    platform::ModalDriver driver;
    driver.ThenAs<TNewForm>([](TNewForm& f) {
        f.MAG->setText("bad");
        platform::Press(f.Button2);
    });
    TNewForm form(nullptr);
    EXPECT_EQ(form.ShowModal(), platform::mrCancel);
    EXPECT_TRUE(dialogs.records.empty());
}

}  // namespace
