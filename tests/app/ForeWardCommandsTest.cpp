// The main window's modelling commands: what each dialog shows, what OK
// writes into the set-up, and that a refused or cancelled input leaves the
// set-up as it was.
#include "GridTexts.h"
#include "MainWindowFixture.h"
#include "app/AboutZELT.h"
#include "app/OccamModel.h"
#include "app/Parameter.h"
#include "app/SetPulse.h"
#include "app/ZSection.h"
#include "app/config.h"
#include "app/hrhz.h"
#include "app/inputrange.h"
#include "app/newmodel.h"
#include "engine/Constants.h"
#include "platform/qt/Texts.h"
#include "shell/SetupCompare.h"
#include "shell/SoundingLimits.h"
#include "support/AxisLabels.h"
#include "support/TimeLimit.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QScrollBar>

#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <string>

namespace {

using Kind = platform::DialogRecorder::Kind;
using zelt_test::ColumnTexts;
using zelt_test::MainWindowTest;
using zelt_test::RowTexts;
using zelt_test::SameSetup;

TEST_F(MainWindowTest, ConfigurationShowsTheSetupAndKeepsPulseMoments) {
    zelt::SoundingSetup before = window->Setup;
    platform::ModalDriver driver;
    driver.ThenAs<TConfigForm>([](TConfigForm& f) {
        EXPECT_EQ(f.EditD->text(), "50");
        EXPECT_EQ(f.EditM->text(), "50000");
        EXPECT_EQ(f.EditA->text(), "0");
        EXPECT_EQ(f.EditTau->text(), "40.000");
        platform::Press(f.BitBtn1);
    });
    window->ChangeConfig->trigger();
    ASSERT_TRUE(driver.AllRun());
    const zelt::SoundingSetup& s = window->Setup;
    for (int i = 0; i < s.PulseCount; ++i) {
        EXPECT_EQ(s.PulseLength[i], double(0.04f));
        EXPECT_NEAR(s.PulseMoment(i), before.PulseMoment(i), 1e-15 * before.PulseMoment(i));
    }

    // New values: a 100 m loop, 48000 nT at 60 degrees, pulses of 20 ms with
    // their moments kept (so twice the current).
    driver.ThenAs<TConfigForm>([](TConfigForm& f) {
        platform::Fill(f.EditD, "100");
        platform::Fill(f.EditM, "48000");
        platform::Fill(f.EditA, "60");
        platform::Fill(f.EditTau, "20");
        platform::Press(f.BitBtn1);
    });
    before = window->Setup;
    window->ChangeConfig->trigger();
    EXPECT_EQ(s.LoopRadius, 100);
    EXPECT_DOUBLE_EQ(s.B0, 4.8e-5);
    EXPECT_DOUBLE_EQ(s.Inclination, zelt::kPi / 3);
    EXPECT_EQ(s.PulseLength[7], double(0.02f));
    EXPECT_NEAR(s.Current[7], 2 * before.Current[7], 1e-6 * before.Current[7]);
    EXPECT_TRUE(dialogs.records.empty());
}

// A pulse length of zero or below (also one that single precision makes 0),
// a box without a number, or Cancel: nothing changes.
TEST_F(MainWindowTest, ConfigurationRefusesAPulseLengthOfZeroOrBelow) {
    struct Case {
        const char* tau;
        const char* radius;
        bool ok;
        Kind shown;
    };
    const Case cases[] = {
        {"0", "70", true, Kind::Message},     {"-5", "70", true, Kind::Message},
        {"1e-50", "70", true, Kind::Message}, {"40", "seventy", true, Kind::Exception},
        {"20", "70", false, Kind::Message},
    };
    const zelt::SoundingSetup before = window->Setup;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tau);
        dialogs.records.clear();
        platform::ModalDriver driver;
        driver.ThenAs<TConfigForm>([&](TConfigForm& f) {
            f.EditD->setText(c.radius);
            f.EditTau->setText(c.tau);
            platform::Press(c.ok ? f.BitBtn1 : f.BitBtn2);
        });
        window->ChangeConfig->trigger();
        EXPECT_TRUE(SameSetup(window->Setup, before));
        if (c.ok) {
            ASSERT_EQ(dialogs.records.size(), 1u);
            EXPECT_EQ(dialogs.records[0].kind, c.shown);
        } else {
            EXPECT_TRUE(dialogs.records.empty());
        }
    }
}

TEST_F(MainWindowTest, NoisePromptProposesTheLevelTruncated) {
    struct Case {
        double level;
        const char* proposed;
        std::optional<QString> answer;
        double after;
    };
    const Case cases[] = {
        {0, "0", "7.5", 7.5},
        {12.7, "12", "12.7", 12.7},
        {-3.7, "-3", std::nullopt, -3.7},
        {-0.5, "0", "0", 0},
    };
    for (const Case& c : cases) {
        dialogs.records.clear();
        window->Setup.NoiseLevel = c.level;
        dialogs.inputAnswers = {c.answer};
        window->AddGaussianNoise1->trigger();
        ASSERT_EQ(dialogs.records.size(), 1u);
        EXPECT_EQ(dialogs.records[0].caption, "Surface NMR...");
        EXPECT_EQ(dialogs.records[0].text, "Noise Level:");
        EXPECT_EQ(dialogs.records[0].value, c.proposed);
        EXPECT_EQ(window->Setup.NoiseLevel, c.after);
    }
    // An answer that is no number: the exception box, the level stays.
    dialogs.inputAnswers = {QString("loud")};
    window->AddGaussianNoise1->trigger();
    EXPECT_EQ(dialogs.Texts(Kind::Exception).size(), 1);
    EXPECT_EQ(window->Setup.NoiseLevel, 0);
}

// The pulse command's currents: linear and logarithmic series, one pulse
// (the minimum current), and the refusals.
TEST_F(MainWindowTest, PulseCommandSetsTheCurrentSeries) {
    const auto linear = [](int n, double lo, double hi) {
        std::vector<double> v;
        for (int i = 0; i < n; ++i) v.push_back(i * (hi - lo) / (n - 1) + lo);
        return v;
    };
    const auto logarithmic = [](int n, double lo, double hi) {
        std::vector<double> v;
        for (int i = 0; i < n; ++i) v.push_back(lo * std::pow(hi / lo, double(i) / (n - 1)));
        return v;
    };
    struct Case {
        const char* name;
        int count;
        int mode;  // 0 linear, 1 logarithmic
        const char* min;
        const char* max;
        std::vector<double> currents;  // empty: refused with a message
    };
    const Case cases[] = {
        {"linear", 20, 0, "3", "200", linear(20, 3, 200)},
        {"logarithmic", 20, 1, "3", "200", logarithmic(20, 3, 200)},
        {"linear from zero", 5, 0, "0", "8", {0, 2, 4, 6, 8}},
        {"one linear pulse", 1, 0, "3", "200", {3}},
        {"one logarithmic pulse", 1, 1, "7", "200", {7}},
        {"logarithmic from zero", 20, 1, "0", "200", {}},
        {"logarithmic below zero", 20, 1, "3", "-200", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.records.clear();
        const zelt::SoundingSetup before = window->Setup;
        platform::ModalDriver driver;
        driver.ThenAs<TPulseSetForm>([&](TPulseSetForm& f) {
            platform::Type(f.iQ, QString::number(c.count));
            f.IMode->Button(c.mode)->click();
            platform::Fill(f.MinI, c.min);
            platform::Fill(f.MaxI, c.max);
            platform::Press(f.Button1);
        });
        window->ResetPulseParameter1->trigger();
        EXPECT_NE(PulseSetForm, nullptr);
        const zelt::SoundingSetup& s = window->Setup;
        if (c.currents.empty()) {
            EXPECT_EQ(dialogs.Texts(Kind::Message).size(), 1);
            EXPECT_TRUE(SameSetup(s, before));
            continue;
        }
        EXPECT_TRUE(dialogs.records.empty());
        ASSERT_EQ(s.PulseCount, c.count);
        for (int i = 0; i < c.count; ++i) {
            EXPECT_NEAR(s.Current[i], c.currents[i], 1e-13 * c.currents.back()) << i;
            EXPECT_EQ(s.PulseLength[i], 0.04);
        }
        EXPECT_EQ(s.Current[0], c.currents[0]);
    }
    // Cancel changes nothing.
    const zelt::SoundingSetup before = window->Setup;
    platform::ModalDriver driver;
    driver.ThenAs<TPulseSetForm>([](TPulseSetForm& f) { platform::Press(f.Button2); });
    window->ResetPulseParameter1->trigger();
    EXPECT_TRUE(SameSetup(window->Setup, before));
}

// The pulse count the command uses is what the count box shows, however the
// dialog was closed: Enter in the box, OK, or OK after the box was left. A
// count the set-up cannot take is refused with its message, a text that is
// no count with the conversion error; the set-up then stays as it was. A
// current box whose check refuses its text on Enter keeps the dialog open.
TEST_F(MainWindowTest, PulseCountIsWhatTheBoxShows) {
    struct Case {
        const char* name;
        std::function<void(TPulseSetForm&)> act;
        int pulses;  // 0: refused, the set-up unchanged
        QStringList shown;
    };
    const Case cases[] = {
        {"10 and Enter",
         [](TPulseSetForm& f) {
             platform::Type(f.iQ, "10");
             platform::PressKey(f.iQ, Qt::Key_Return);
         },
         10,
         {}},
        {"7, box left, OK",
         [](TPulseSetForm& f) {
             platform::Type(f.iQ, "7");
             platform::Enter(f.MaxI);
             platform::Press(f.Button1);
         },
         7,
         {}},
        {"150 and OK",
         [](TPulseSetForm& f) {
             platform::Type(f.iQ, "150");
             platform::Press(f.Button1);
         },
         0,
         {"The number of pulses must be from 1 to 100!"}},
        {"0 and Enter",
         [](TPulseSetForm& f) {
             platform::Type(f.iQ, "0");
             platform::PressKey(f.iQ, Qt::Key_Enter);
         },
         0,
         {"The number of pulses must be from 1 to 100!"}},
        {"no count",
         [](TPulseSetForm& f) {
             platform::Type(f.iQ, "ten");
             platform::Press(f.Button1);
         },
         0,
         {"'ten' is not a valid integer value."}},
        {"abc in MinI and Enter: checked, the dialog stays; Enter again closes",
         [](TPulseSetForm& f) {
             platform::Type(f.iQ, "5");
             platform::Type(f.MinI, "abc");
             platform::PressKey(f.MinI, Qt::Key_Return);
             EXPECT_EQ(f.ModalResult(), platform::mrNone);
             EXPECT_TRUE(f.isVisible());
             EXPECT_EQ(f.MinI->text(), "3");
             platform::PressKey(f.MinI, Qt::Key_Return);
             EXPECT_EQ(f.ModalResult(), platform::mrOk);
         },
         5,
         {"Invalid current Value!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.records.clear();
        const zelt::SoundingSetup before = window->Setup;
        platform::ModalDriver driver;
        driver.ThenAs<TPulseSetForm>(c.act);
        window->ResetPulseParameter1->trigger();
        ASSERT_TRUE(driver.AllRun());
        EXPECT_EQ(dialogs.Shown(), c.shown);
        const zelt::SoundingSetup& s = window->Setup;
        if (c.pulses == 0) {
            EXPECT_TRUE(SameSetup(s, before));
            continue;
        }
        ASSERT_EQ(s.PulseCount, c.pulses);
        EXPECT_EQ(s.Current.front(), 3);
        EXPECT_NEAR(s.Current.back(), 200, 1e-12 * 200);
    }
}

// The new-model dialog's count boxes take effect on Enter and on leaving the
// box: the grid gets the rows of the typed count before the dialog checks
// them, and the model gets that many layers.
TEST_F(MainWindowTest, NewModelCountTakesEffectOnEnter) {
    struct Case {
        const char* name;
        std::function<void(TNewForm&)> act;
        int nRes, nWater;  // 0: cancelled, the set-up unchanged
        QStringList shown;
    };
    const Case cases[] = {
        {"1 typed into a count of 3, Enter",
         [](TNewForm& f) {
             f.RN->ClickUp();
             f.RN->ClickUp();
             EXPECT_EQ(f.RH->RowCount(), 4);
             platform::Type(f.Edit1, "1");
             platform::PressKey(f.Edit1, Qt::Key_Return);
             EXPECT_EQ(f.RH->RowCount(), 2);
         },
         1,
         1,
         {}},
        {"4 water layers, Enter",
         [](TNewForm& f) {
             platform::Type(f.Edit2, "4");
             platform::PressKey(f.Edit2, Qt::Key_Return);
             EXPECT_EQ(f.WH->RowCount(), 5);
         },
         1,
         4,
         {}},
        {"2 typed, box left, a value typed in the new row, OK",
         [](TNewForm& f) {
             platform::Type(f.Edit1, "2");
             platform::Enter(f.LOOPR);
             EXPECT_EQ(f.RH->RowCount(), 3);
             f.RH->SetCell(1, 2, "30");
             platform::Press(f.Button1);
         },
         2,
         1,
         {}},
        {"200 typed, Enter: refused, the dialog stays",
         [](TNewForm& f) {
             platform::Type(f.Edit1, "200");
             platform::PressKey(f.Edit1, Qt::Key_Return);
             EXPECT_EQ(f.ModalResult(), platform::mrNone);
             EXPECT_TRUE(f.isVisible());
         },
         0,
         0,
         {"电阻率模型层数应为 1 到 100 之间的整数."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.records.clear();
        const zelt::SoundingSetup before = window->Setup;
        platform::ModalDriver driver;
        driver.ThenAs<TNewForm>(c.act);
        window->ToolButton3->defaultAction()->trigger();
        ASSERT_TRUE(driver.AllRun());
        EXPECT_EQ(dialogs.Shown(), c.shown);
        const zelt::KorBase& m = window->Setup.Model;
        if (c.nRes == 0) {
            EXPECT_TRUE(SameSetup(window->Setup, before));
            continue;
        }
        EXPECT_EQ(m.nRes, c.nRes);
        EXPECT_EQ(m.nWater, c.nWater);
        EXPECT_EQ(m.rho[c.nRes - 1], c.nRes == 2 ? 30 : 100);
        EXPECT_EQ(m.water[c.nWater - 1], 0.2);
    }
}

// A model of 20 resistivity layers, made as the user makes it, then computed:
// the phase chart's description keeps its heading and counts the layer lines
// it has no room for, and the plot keeps two thirds of the chart.
TEST_F(MainWindowTest, TwentyLayerModelLeavesThePhasePlotItsRoom) {
    platform::ModalDriver driver;
    driver.ThenAs<TNewForm>([](TNewForm& f) {
        platform::Type(f.Edit1, "20");
        platform::PressKey(f.Edit1, Qt::Key_Return);
    });
    window->ToolButton3->defaultAction()->trigger();
    ASSERT_EQ(window->Setup.Model.nRes, 20);
    window->CalculateE0->trigger();
    QCoreApplication::processEvents();
    platform::TChart* chart = window->FIChart;
    const QStringList foot = chart->Foot();
    ASSERT_EQ(foot.size(), 23);
    EXPECT_EQ(foot[2], "Resist Layer has20 layers");
    EXPECT_EQ(foot[22], "20 100 100");
    const platform::FootLayout layout = chart->FootArrangement();
    const double height = chart->chart()->size().height();
    EXPECT_LE(layout.area.height(), height / 3);
    EXPECT_LE(layout.contentWidth, layout.area.width());
    EXPECT_GT(layout.shown, 0);
    EXPECT_GE(chart->chart()->plotArea().height(), height / 3);
    // The amplitude chart, which has no description, is as tall as before.
    EXPECT_TRUE(window->E0Chart->Foot().isEmpty());
}

// New model takes the dialog's model and loop, and makes 20 pulses from 3 A
// to 200 A; the charts keep the old curve.
TEST_F(MainWindowTest, NewModelTakesTheDialogAndTwentyPulses) {
    window->CalculateE0->trigger();
    platform::ModalDriver driver;
    driver.ThenAs<TNewForm>([](TNewForm& f) {
        f.RN->ClickUp();
        f.RH->SetRowTexts(2, {"2", "1e5", "0"});
        f.WH->SetRowTexts(1, {"1", "0.25", "5", "12"});
        platform::Fill(f.MAG, "48000");
        platform::Fill(f.DEC, "30");
        platform::Fill(f.LOOPR, "40");
        platform::Press(f.Button1);
    });
    window->ToolButton3->defaultAction()->trigger();
    ASSERT_TRUE(driver.AllRun());
    EXPECT_EQ(NewForm->parent(), window.get());
    const zelt::SoundingSetup& s = window->Setup;
    EXPECT_EQ(s.LoopRadius, 40);
    EXPECT_DOUBLE_EQ(s.B0, 4.8e-5);
    EXPECT_DOUBLE_EQ(s.Inclination, zelt::kPi / 6);
    EXPECT_EQ(s.Model.nRes, 2);
    EXPECT_EQ(s.Model.rho[0], 100);
    EXPECT_EQ(s.Model.h[0], 100);
    EXPECT_EQ(s.Model.rho[1], 1e5);
    EXPECT_EQ(s.Model.nWater, 1);
    EXPECT_EQ(s.Model.water[0], 0.25);
    EXPECT_EQ(s.Model.thick[0], 5);  // column "H"
    EXPECT_EQ(s.Model.ztop[0], 12);  // column "D"
    ASSERT_EQ(s.PulseCount, 20);
    for (int i = 0; i < 20; ++i) {
        EXPECT_NEAR(s.Current[i], 3 * std::pow(200.0 / 3, i / 19.0), 1e-12 * 200);
        EXPECT_EQ(s.PulseLength[i], 0.04);
    }
    EXPECT_EQ(window->Series1->count(), 60);

    // Cancel: nothing changes.
    const zelt::SoundingSetup before = window->Setup;
    driver.ThenAs<TNewForm>([](TNewForm& f) { platform::Press(f.Button2); });
    window->ToolButton3->defaultAction()->trigger();
    EXPECT_TRUE(SameSetup(window->Setup, before));
}

TEST_F(MainWindowTest, LayerTablesShowAndTakeTheLayers) {
    platform::ModalDriver driver;
    driver.ThenAs<TParameterForm>([](TParameterForm& f) {
        EXPECT_TRUE(f.Load->isVisibleTo(&f));
        EXPECT_EQ(f.ResOrWater->text(), "ResisLayerNumber:");
        EXPECT_EQ(f.Edit1->text(), "1");
        EXPECT_EQ(f.LayerLimit(), MaxResistivityLayers);
        EXPECT_EQ(RowTexts(f.StringGrid1, 0), (QStringList{"", "Res", "Thick"}));
        EXPECT_EQ(RowTexts(f.StringGrid1, 1), (QStringList{"1", "100000", "100"}));
        platform::Fill(f.Edit1, "2");
        f.StringGrid1->SetRowTexts(2, {"2", "30", "0"});
        platform::Press(f.BitBtn1);
    });
    window->ChangeRES->trigger();
    const zelt::KorBase& m = window->Setup.Model;
    EXPECT_EQ(m.nRes, 2);
    EXPECT_EQ(m.rho[0], 1e5);
    EXPECT_EQ(m.rho[1], 30);
    EXPECT_EQ(m.h[1], 0);

    driver.ThenAs<TParameterForm>([](TParameterForm& f) {
        EXPECT_FALSE(f.Load->isVisibleTo(&f));
        EXPECT_EQ(f.ResOrWater->text(), "WaterLayerNumber:");
        EXPECT_EQ(f.LayerLimit(), MaxWaterLayers);
        platform::TStringGrid* grid = f.StringGrid1;
        EXPECT_EQ(grid->ColCount(), 4);
        EXPECT_EQ(RowTexts(grid, 0), (QStringList{"", "Water", "Depth", "Thick"}));
        EXPECT_EQ(RowTexts(grid, 1), (QStringList{"1", "0.3", "20", "10"}));
        // The four columns fit beside the scroll bar: editing "Thick" scrolls
        // nothing, the layer numbers stay in view.
        QCoreApplication::processEvents();
        EXPECT_LE(4 * grid->DefaultColWidth(), grid->viewport()->width());
        EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0);
        grid->setFocus();
        grid->SetCurrent(3, 1);
        grid->editItem(grid->item(0, 3));
        EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);
        EXPECT_TRUE(grid->viewport()->rect().contains(grid->visualItemRect(grid->item(0, 0))));
        EXPECT_TRUE(grid->viewport()->rect().contains(grid->visualItemRect(grid->item(0, 3))));
        grid->SetRowTexts(1, {"1", "0.15", "25", "5"});
        platform::Press(f.BitBtn1);
    });
    window->ChageWater->trigger();
    EXPECT_EQ(m.nWater, 1);
    EXPECT_EQ(m.water[0], 0.15);
    EXPECT_EQ(m.ztop[0], 25);
    EXPECT_EQ(m.thick[0], 5);
    EXPECT_TRUE(dialogs.records.empty());
}

// Abort, a count beyond the table's limit typed without leaving the box, and
// a cell without a number: the model stays.
TEST_F(MainWindowTest, LayerTablesRefuseBadInput) {
    struct Case {
        const char* name;
        QAction* command;
        QString count;
        QString cell;
        bool accept;
        int messages;
        int exceptions;
    };
    const Case cases[] = {
        {"abort", window->ChangeRES, "1", "5", false, 0, 0},
        {"ten water layers", window->ChageWater, "10", "5", true, 1, 0},
        {"no number", window->ChageWater, "1", "deep", true, 0, 1},
        {"missing row", window->ChangeRES, "2", "5", true, 0, 1},
    };
    const zelt::SoundingSetup before = window->Setup;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.records.clear();
        platform::ModalDriver driver;
        driver.ThenAs<TParameterForm>([&](TParameterForm& f) {
            f.Edit1->setText(c.count);
            f.StringGrid1->SetCell(2, 1, c.cell);
            platform::Press(c.accept ? f.BitBtn1 : f.BitBtn2);
        });
        c.command->trigger();
        EXPECT_TRUE(SameSetup(window->Setup, before));
        EXPECT_EQ(dialogs.Texts(Kind::Message).size(), c.messages);
        EXPECT_EQ(dialogs.Texts(Kind::Exception).size(), c.exceptions);
    }
}

// Gives the window a phase curve: 60 pulses whose E0 turns through 300
// degrees, drawn.
void DrawATurningPhase(TMainForm& window) {
    zelt::SoundingSetup& s = window.Setup;
    for (int i = 0; i < s.PulseCount; ++i) {
        const double phase = zelt::FromDegrees(i * 300.0 / s.PulseCount);
        s.ReE0[i] = 1e-7 * std::cos(phase);
        s.ImE0[i] = 1e-7 * std::sin(phase);
    }
    window.RefreshCharts();
}

// Change Range returns at once whatever the user types. A range the phase
// axis can draw becomes its range with a few distinct tick labels; one it
// cannot is refused with a message and the axis stays as it was (-50 to
// 400). A step of about 50 laid out over a span of 1e8 or 1e308 once never
// returned.
TEST_F(MainWindowTest, ChangeRangeDrawsWithFewTicksOrRefusesWithAMessage) {
    const QString wrongOrder = "The maximum must be larger than the minimum!";
    const QString tooWide = "The maximum minus the minimum is too large a number: the range cannot be drawn!";
    const QString tooClose = "The maximum and the minimum are too close: the axis cannot tell its numbers apart!";
    struct Case {
        QString maximum, minimum;
        QString message;  // empty: drawn
    };
    const QString nextAfter1e300 = QString::number(std::nextafter(1e300, 2e300), 'g', 17);
    const Case cases[] = {
        {"1e8", "0", ""},
        {"1.7e308", "0", ""},
        {"300", "-10", ""},
        {"1.7e308", "-1.7e308", tooWide},
        {"-30", "0", wrongOrder},
        {"5", "5", wrongOrder},
        {"4.9e-324", "0", tooClose},
        {"1e-12", "0", tooClose},
        {nextAfter1e300, "1e300", tooClose},
    };
    DrawATurningPhase(*window);
    platform::TChart& chart = *window->FIChart;
    QValueAxis* axis = chart.LeftAxis();
    for (const Case& c : cases) {
        const std::string name = (c.minimum + " to " + c.maximum).toStdString();
        SCOPED_TRACE(name);
        const zelt_test::HangGuard guard("Change Range, " + name, zelt_test::kHangLimit);
        ASSERT_EQ(chart.SetRange(axis, -50, 400), platform::RangeFault::None);
        const QStringList before = zelt_test::AxisLabels(chart, axis);
        dialogs.records.clear();
        platform::ModalDriver driver;
        driver.ThenAs<TOKBottomDlg>([&c](TOKBottomDlg& f) {
            // The window does not fill the boxes from the axis.
            EXPECT_EQ(QStringList({f.dEdit->text(), f.uEdit->text()}), QStringList({"0", "350"}));
            platform::Fill(f.uEdit, c.maximum);
            platform::Fill(f.dEdit, c.minimum);
            platform::Press(f.OKBtn);
        });
        window->ChangRange->trigger();
        ASSERT_TRUE(driver.AllRun());
        const bool drawn = c.message.isEmpty();
        EXPECT_EQ(dialogs.Texts(Kind::Message), drawn ? QStringList() : QStringList{c.message});
        EXPECT_EQ(axis->min(), drawn ? platform::TextToFloat(c.minimum) : -50);
        EXPECT_EQ(axis->max(), drawn ? platform::TextToFloat(c.maximum) : 400);
        EXPECT_FALSE(chart.Automatic(axis));
        if (!drawn) {
            EXPECT_EQ(zelt_test::AxisLabels(chart, axis), before);
        }
        EXPECT_EQ(zelt_test::LabelFault(chart, axis), "");
    }
}

// The automatic axes of both charts (the pulse moments, the amplitude) span
// whatever a sounding holds with a few distinct tick labels, and return at
// once: moments of currents of 1e39 A, amplitudes of 1e149 nV, one moment
// for every pulse, no signal at all.
TEST_F(MainWindowTest, ChartsOfExtremeSoundingsKeepAFewTicks) {
    struct Case {
        const char* name;
        double current;  // A, times the pulse's number (or the same for every pulse)
        bool same;
        double amplitude;  // V, times the pulse's number
    };
    const Case cases[] = {
        {"currents of 1e39 A", 1e39, false, 1e-8},
        {"amplitudes of 1e149 nV", 3, false, 1e140},
        {"one moment for every pulse", 100, true, 1e-8},
        {"no signal", 3, false, 0},
    };
    // Wide enough that labels of exponents do not crowd the bottom axes.
    window->resize(1400, 600);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const zelt_test::HangGuard guard(c.name, zelt_test::kHangLimit);
        zelt::SoundingSetup& s = window->Setup;
        for (int i = 0; i < s.PulseCount; ++i) {
            s.Current[i] = c.current * (c.same ? 1 : i + 1);
            s.ReE0[i] = c.amplitude * (i + 1);
            s.ImE0[i] = 0;
        }
        window->RefreshCharts();
        struct Axis {
            platform::TChart* chart;
            QValueAxis* axis;
            std::vector<double> values;  // of the points drawn along it
        };
        const Axis axes[] = {
            {window->E0Chart, window->E0Chart->BottomAxis(), Xs(window->Series1)},
            {window->E0Chart, window->E0Chart->LeftAxis(), Ys(window->Series1)},
            {window->FIChart, window->FIChart->BottomAxis(), Xs(window->Series2)},
        };
        for (const Axis& a : axes) {
            SCOPED_TRACE(a.chart->objectName().toStdString() + ", " + a.axis->titleText().toStdString());
            for (double v : a.values) {
                EXPECT_LE(a.axis->min(), v);
                EXPECT_GE(a.axis->max(), v);
            }
            EXPECT_EQ(zelt_test::LabelFault(*a.chart, a.axis), "");
        }
    }
}

// The depth cells as shown, rounded to 0.1 m, go back to a forward model
// whose E0 is drawn.
TEST_F(MainWindowTest, DepthCellsAreShownRoundedAndComputed) {
    platform::ModalDriver driver;
    driver.ThenAs<TSetZForm>([](TSetZForm& f) {
        ASSERT_EQ(f.SG->RowCount(), 77);
        EXPECT_EQ(RowTexts(f.SG, 0), (QStringList{"#", "delZ"}));
        EXPECT_EQ(RowTexts(f.SG, 1), (QStringList{"1", "4.0"}));
        EXPECT_EQ(RowTexts(f.SG, 3), (QStringList{"3", "0.5"}));
        EXPECT_EQ(RowTexts(f.SG, 76), (QStringList{"76", "1.9"}));
        platform::Press(f.BitBtn1);
    });
    window->ResetZsection1->trigger();
    ASSERT_TRUE(driver.AllRun());
    EXPECT_TRUE(dialogs.records.empty());
    const zelt::SoundingSetup& s = window->Setup;
    EXPECT_EQ(s.ZCount, 76);
    EXPECT_EQ(s.DZ[0], 4.0);
    EXPECT_EQ(s.DZ[2], 0.5);
    EXPECT_EQ(s.DZ[75], 1.9);  // 104/54 m shown as 1.9
    EXPECT_EQ(SetZForm->parent(), window.get());
    EXPECT_EQ(window->Series1->count(), 60);

    // Edited thicknesses do not reach E0: the forward model rebuilds its cells
    // from the water layers, so E0 and its table are those of Calculate.
    window->CalculateE0->trigger();
    const std::vector<double> calculatedRe = s.ReE0, calculatedIm = s.ImE0;
    const std::string table = ReadFile("EoFromC.txt");
    driver.ThenAs<TSetZForm>([](TSetZForm& f) {
        for (int row : {1, 3, 12, 40}) f.SG->SetCell(1, row, "7");
        platform::Press(f.BitBtn1);
    });
    window->ResetZsection1->trigger();
    EXPECT_EQ(s.ReE0, calculatedRe);
    EXPECT_EQ(s.ImE0, calculatedIm);
    EXPECT_EQ(ReadFile("EoFromC.txt"), table);

    // A negative thickness is refused; E0 and the charts stay.
    const std::vector<double> re = s.ReE0;
    driver.ThenAs<TSetZForm>([](TSetZForm& f) {
        f.SG->SetCell(1, 3, "-1");
        platform::Press(f.BitBtn1);
    });
    window->ResetZsection1->trigger();
    EXPECT_EQ(dialogs.Texts(Kind::Message).size(), 1);
    EXPECT_EQ(s.ReE0, re);
}

// A depth cell is taken while the depths of the cells, summed from the
// surface in single precision as the depth files sum them, stay finite. One
// that makes them overflow is refused with that reason, a negative one as
// negative, a text that is no number with the conversion error; a refusal
// takes none of the cells and keeps E0.
TEST_F(MainWindowTest, DepthCellsAreRefusedWithTheirReason) {
    window->CalculateE0->trigger();
    const QString tooDeep = "The depth cells reach deeper than single precision can hold.";
    struct Case {
        std::vector<std::pair<int, QString>> cells;  // row, text
        QString refusal;                             // "" when taken
        Kind kind;
    };
    const Case cases[] = {
        {{{3, "3.4e38"}}, "", Kind::Message},
        {{{3, "1e39"}}, tooDeep, Kind::Message},
        {{{3, "3e38"}, {40, "3e38"}}, tooDeep, Kind::Message},
        {{{3, "1.7e308"}}, tooDeep, Kind::Message},
        {{{3, "-1"}}, "The depth cells must be 0 m thick or more!", Kind::Message},
        {{{3, "1e400"}}, "'1e400' is not a valid floating point value.", Kind::Exception},
        {{{3, "nan"}}, "'nan' is not a valid floating point value.", Kind::Exception},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cells.front().second.toStdString() + " in " + std::to_string(c.cells.size()));
        const zelt::SoundingSetup before = window->Setup;
        dialogs.records.clear();
        platform::ModalDriver driver;
        driver.ThenAs<TSetZForm>([&](TSetZForm& f) {
            for (const auto& [row, text] : c.cells) f.SG->SetCell(1, row, text);
            platform::Press(f.BitBtn1);
        });
        window->ResetZsection1->trigger();
        ASSERT_TRUE(driver.AllRun());
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(dialogs.Shown().isEmpty()) << dialogs.Shown().join("|").toStdString();
            EXPECT_EQ(window->Setup.DZ[c.cells.front().first - 1], c.cells.front().second.toDouble());
            continue;
        }
        EXPECT_EQ(dialogs.Texts(c.kind), QStringList{c.refusal});
        EXPECT_EQ(dialogs.Shown().size(), 1);
        EXPECT_NE(window->Setup.DZ[2], c.cells.front().second.toDouble());
        EXPECT_EQ(window->Setup.ReE0, before.ReE0);
        EXPECT_EQ(window->Setup.ImE0, before.ImE0);
    }
}

TEST_F(MainWindowTest, ConstraintModeFollowsTheDialog) {
    platform::ModalDriver driver;
    driver.ThenAs<TOccamModelForm>([](TOccamModelForm& f) {
        EXPECT_EQ(f.Mode->ItemIndex(), 1);
        f.Mode->SetItemIndex(0);
        platform::Press(f.Button1);
    });
    window->ModelConstrains1->trigger();
    EXPECT_EQ(window->Setup.ConstrainMode, 2);
    EXPECT_EQ(OccamModelForm->parent(), window.get());
    driver.ThenAs<TOccamModelForm>([](TOccamModelForm& f) {
        EXPECT_EQ(f.Mode->ItemIndex(), 0);
        f.Mode->SetItemIndex(1);
        platform::Press(f.Button2);
    });
    window->ModelConstrains1->trigger();
    EXPECT_EQ(window->Setup.ConstrainMode, 2);
}

// Cancel does nothing; a pulse index outside the pulses is refused, however
// many digits it has (a long one quoted short); an answer that is no integer
// means pulse 10.
TEST_F(MainWindowTest, AccuracyCheckRefusesAPulseIndexOutsideThePulses) {
    const auto noPulse = [](const QString& index) {
        return QStringList{"There is no pulse with index " + index + ": the pulses are numbered 0 to 59."};
    };
    struct Case {
        std::optional<QString> answer;
        QStringList messages;
        bool checked;  // the check ran (its files are written)
    };
    const Case cases[] = {
        {std::nullopt, {}, false},
        {QString("59"), {}, true},
        {QString("0"), {}, true},
        {QString("60"), noPulse("60"), false},
        {QString("-1"), noPulse("-1"), false},
        {QString("2147483647"), noPulse("2147483647"), false},
        {QString("2147483648"), noPulse("2147483648"), false},
        {QString("-2147483649"), noPulse("-2147483649"), false},
        {QString("$100000000"), noPulse("$100000000"), false},
        {QString(10000, '9'), noPulse(QString(40, '9') + "..."), false},
        {QString("abc"), {}, true},
        {QString("nan"), {}, true},
        {QString("inf"), {}, true},
        {QString(""), {}, true},
        {QString("1e1"), {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.value_or("Cancel").left(20).toStdString());
        std::filesystem::remove(Path("KernelA.txt"));
        dialogs.records.clear();
        dialogs.inputAnswers = {c.answer};
        window->CheckAitkenAccuracy1->trigger();
        ASSERT_FALSE(dialogs.records.empty());
        EXPECT_EQ(dialogs.records[0].caption, "Tessaro Hint...");
        EXPECT_EQ(dialogs.records[0].text, QStringLiteral("检查脉冲强度脚标"));
        EXPECT_EQ(dialogs.records[0].value, "10");
        EXPECT_EQ(dialogs.Shown(), c.messages);
        EXPECT_EQ(Exists("KernelA.txt"), c.checked);
    }
}

// The check runs on a new forward model: its files are written and the E0 of
// its test model replaces the set-up's, drawn as 60 finite amplitudes.
TEST_F(MainWindowTest, AccuracyCheckWritesItsFilesAndDrawsTheTestModel) {
    const std::vector<double> before = window->Setup.ReE0;
    dialogs.inputAnswers = {QString("10")};
    window->CheckAitkenAccuracy1->trigger();
    EXPECT_TRUE(dialogs.Texts(Kind::Message).empty());
    for (const char* name : {"KernelA.txt", "Interp_K.txt", "integ_K.txt"}) EXPECT_TRUE(Exists(name)) << name;
    EXPECT_NE(window->Setup.ReE0, before);
    const std::vector<double> amplitudes = Ys(window->Series1);
    ASSERT_EQ(amplitudes.size(), 60u);
    for (double a : amplitudes) EXPECT_TRUE(std::isfinite(a));
}

// The loop-field dialog gets the loop, the first pulse's current and the
// Larmor frequency with the single-precision gyromagnetic ratio.
TEST_F(MainWindowTest, LoopFieldCheckGetsTheLoopAndTheLarmorFrequency) {
    platform::ModalDriver driver;
    driver.ThenAs<TCalculateHrHzForm>([this](TCalculateHrHzForm& f) {
        EXPECT_EQ(f.LoopRadius, 50);
        EXPECT_DOUBLE_EQ(f.LoopCurrent, 3);
        EXPECT_EQ(f.Frequency, 267522000.0 * 5e-5 * (1 / (2 * zelt::kPi)));
        EXPECT_EQ(f.Model.rho[0], 1e5);
        EXPECT_EQ(f.parent(), window.get());
    });
    window->CheckHzandHr1->trigger();
    driver.ThenAs<TAboutZELT>([](TAboutZELT& f) { EXPECT_EQ(f.parent(), nullptr); });
    window->ToolButton15->defaultAction()->trigger();
    EXPECT_TRUE(driver.AllRun());
    EXPECT_EQ(driver.mismatched, 0);
}

}  // namespace
