/*
 * Checks the dialog that tabulates a loop source's Hr or Hz over 100 points along a line, or over
 * frequency in its two test buttons, and saves the table. Most tests install a FieldProbe through
 * SetLoopFieldFactory, whose field encodes the point it was asked at, so every grid cell can be
 * predicted exactly. The fixture also routes the shell's messages to the platform's boxes and
 * removes both hooks in TearDown in the reverse order of SetUp. The two HrHzEngineTest cases
 * install no factory and check the engine's own field for plausibility.
 */
#include "app/hrhz.h"

#include "GridTexts.h"
#include "app/QtShellHost.h"
#include "engine/TEMLoop.h"
#include "platform/core/Conversions.h"
#include "platform/qt/TestDriver.h"
#include "shell/FileFixtures.h"
#include "shell/LoopField.h"
#include "shell/SoundingSetup.h"
#include "support/TempDirTest.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cmath>
#include <sstream>

namespace {

using Kind = platform::DialogRecorder::Kind;
using zelt_test::ColumnTexts;
using zelt_test::RowTexts;
using zelt_test::TwoLayers;

// A field whose value tells where it was asked: Hr = r + i·z, Hz = 2r − i·z,
// the half-space Hz = f + i·r·z, the centre field = f − i·f. It counts the
// loops made and remembers how they were made.
struct FieldProbe {
    // Counts factory calls; tests zero it before a press to tell whether the dialog built a loop
    // at all.
    int made = 0;
    // These keep the arguments of the latest factory call only, which the tests compare with what
    // the form was constructed with.
    double radius = 0, current = 0;
    int nRes = 0;
    // One entry per CalcHr or CalcHz call; the half-space and centre routines add nothing, so 100
    // entries mean one call per table point.
    std::vector<double> frequencies;
    // The radius at which the field's integral does not converge.
    double unconvergedRadius = -1;

    // The lambda captures this, so the probe must outlive the installed factory; the fixture
    // clears it in TearDown. Reassigning the probe member keeps its address, so the lambda still
    // sees the fresh counters.
    LoopFieldFactory Factory() {
        return [this](double r, const zelt::KorBase& model, double current_) -> std::unique_ptr<LoopFieldSource> {
            ++made;
            radius = r;
            current = current_;
            nRes = model.nRes;
            // Each loop gets a Source pointing back at the probe, so all loops made share one
            // record.
            return std::make_unique<Source>(this);
        };
    }

    struct Source : LoopFieldSource {
        explicit Source(FieldProbe* p) : probe(p) {}
        std::complex<double> CalcHr(double f, double r, double z, bool& converged) override {
            probe->frequencies.push_back(f);
            // Convergence fails only at the exact radius set, letting a test pick one point of the
            // line to fail.
            converged = r != probe->unconvergedRadius;
            return {r, z};
        }
        std::complex<double> CalcHz(double f, double r, double z, bool& converged) override {
            probe->frequencies.push_back(f);
            converged = r != probe->unconvergedRadius;
            return {2 * r, -z};
        }
        // The imaginary part r·z shows both coordinates in one cell; e.g. r = 2 at z = 5 gives 10.
        std::complex<double> CalcHzHalfSpace(double f, double r, double z, bool& converged) override {
            converged = r != probe->unconvergedRadius;
            return {f, r * z};
        }
        std::complex<double> CalcHzCentreHalfSpace(double f) override { return {f, -f}; }
        FieldProbe* probe;
    };
};

// The dialog as the main window opens it: the shell's messages shown in the
// platform's message boxes.
class HrHzTest : public zelt_test::TempDirTest {
protected:
    // The factory is installed before any form is built, so every form made in a test uses the
    // probe.
    void SetUp() override {
        TempDirTest::SetUp();
        SetLoopFieldFactory(probe.Factory());
        zelt::SetShellHost(&shellHost);
    }
    void TearDown() override {
        zelt::SetShellHost(nullptr);
        SetLoopFieldFactory(nullptr);
        TempDirTest::TearDown();
    }
    // Shows the shell's messages through the platform's message boxes, which the DialogRecorder
    // member records.
    QtShellHost shellHost;
    // The expected texts of a column: start + i·step, in the general format.
    static QStringList Series(double start, double step) {
        QStringList texts;
        for (int i = 0; i < 100; ++i) texts << QString::fromStdString(platform::FloatToStr(i * step + start));
        return texts;
    }

    FieldProbe probe;
    platform::DialogRecorder dialogs;
};

// 101 rows are the header plus PointCount rows; the cells start empty until a button fills them.
TEST_F(HrHzTest, OpensWithTheLoopAndAnEmptyTableOfAHundredPoints) {
    TCalculateHrHzForm form(nullptr, 50, TwoLayers(), 3, 2128.9);
    EXPECT_EQ(form.windowTitle(), "Calculate Hr or Hz");
    EXPECT_EQ(form.size(), QSize(479, 437));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(form.Label1->text(), "Calculate  Hr or Hz component");
    EXPECT_EQ(form.Label2->text(), "for large loop source at arbitrary point in the earth");
    EXPECT_EQ(form.LSize->text(), "50m");
    EXPECT_EQ(form.LCurrent->text(), "3A");
    EXPECT_EQ(form.Direction->Items(), (QStringList{"Along R", "Alone Z"}));
    EXPECT_EQ(form.Direction->ItemIndex(), 0);
    EXPECT_EQ(form.Type->Items(), (QStringList{"Hr", "Hz"}));
    EXPECT_EQ(form.Type->ItemIndex(), 0);
    EXPECT_EQ(form.EditR->text(), "0");
    EXPECT_EQ(form.EditZ->text(), "0.1");
    EXPECT_EQ(form.PointCount, 100);
    EXPECT_EQ(form.Grid->RowCount(), 101);
    EXPECT_EQ(form.Grid->FixedCols(), 0);
    EXPECT_EQ(RowTexts(form.Grid, 0), (QStringList{"R(m)", "Re", "Im"}));
    EXPECT_EQ(form.Grid->columnWidth(0), 61);
    EXPECT_EQ(form.Grid->columnWidth(1), 125);
    EXPECT_EQ(form.Grid->columnWidth(2), 128);
    EXPECT_EQ(form.SaveDialog1.Filter, "text file format(*.txt)|*.txt");
    const QStringList captions = {form.BitBtn1->text(), form.BitBtn3->text(), form.BitBtn4->text(),
                                  form.BitBtn2->text(), form.Exit->text()};
    EXPECT_EQ(captions, (QStringList{"Caculate", "Analytical", "测试函数", "Save Result", "&Exit"}));
    EXPECT_EQ(form.Model.nRes, 2);
    EXPECT_EQ(form.Frequency, 2128.9);
}

// Switching Type leaves the header alone; only Direction picks R(m) or Z(m).
TEST_F(HrHzTest, HeaderFollowsTheDirectionOnly) {
    TCalculateHrHzForm form(nullptr, 50, TwoLayers(), 3, 2000);
    form.Direction->Button(1)->click();
    EXPECT_EQ(RowTexts(form.Grid, 0), (QStringList{"Z(m)", "Re", "Im"}));
    form.Type->Button(1)->click();
    EXPECT_EQ(RowTexts(form.Grid, 0), (QStringList{"Z(m)", "Re", "Im"}));
    form.Direction->Button(0)->click();
    EXPECT_EQ(RowTexts(form.Grid, 0), (QStringList{"R(m)", "Re", "Im"}));
}

TEST_F(HrHzTest, CalculationRunsAlongTheChosenLine) {
    struct Case {
        const char* name;
        int direction, type;
        QString r0, z0;
        QStringList position, re, im;
    };
    // Each line steps 1.5 m over 100 points, so a start of 10 ends at 158.5.
    const QStringList zeros(100, "0");
    auto repeat = [](const QString& t) { return QStringList(100, t); };
    const QStringList alongR = Series(0, 1.5);
    const QStringList alongZ = Series(0.1, 1.5);
    // "0" stays unprefixed because the grid shows no "-0".
    auto negated = [](QStringList texts) {
        for (QString& t : texts) t = t == "0" ? t : "-" + t;
        return texts;
    };
    // E.g. "Hz along R from r0": r = 10 + 1.5·i gives Re = 2r = Series(20, 3) and Im = −z = −5 at
    // every point.
    const Case cases[] = {
        // Hr at z0 = 0.1 m from r0 = 0: Hr = r + i·z.
        {"Hr along R", 0, 0, "0", "0.1", alongR, alongR, repeat("0.1")},
        // On the axis (r0 = 0): Hz = 2r − i·z.
        {"Hz along Z", 1, 1, "0", "0.1", alongZ, zeros, negated(alongZ)},
        {"Hr along Z off the axis", 1, 0, "25", "2", Series(2, 1.5), repeat("25"), Series(2, 1.5)},
        {"Hz along R from r0", 0, 1, "10", "5", Series(10, 1.5), Series(20, 3), repeat("-5")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCalculateHrHzForm form(nullptr, 50, TwoLayers(), 3, 2000);
        form.Direction->SetItemIndex(c.direction);
        form.Type->SetItemIndex(c.type);
        form.EditR->setText(c.r0);
        form.EditZ->setText(c.z0);
        // Fresh counters for this case; the factory still reaches this same member.
        probe = FieldProbe();
        EXPECT_TRUE(platform::Press(form.BitBtn1));
        EXPECT_EQ(probe.made, 1);
        EXPECT_EQ(probe.radius, 50);
        EXPECT_EQ(probe.current, 3);
        EXPECT_EQ(probe.nRes, 2);
        // Every point is computed at the form's frequency, never the half-space test's.
        EXPECT_EQ(probe.frequencies, std::vector<double>(100, 2000));
        EXPECT_EQ(ColumnTexts(form.Grid, 0), c.position);
        EXPECT_EQ(ColumnTexts(form.Grid, 1), c.re);
        EXPECT_EQ(ColumnTexts(form.Grid, 2), c.im);
    }
}

// A position that does not convert stops the press before any loop is made, and the grid's first
// column stays as constructed, all empty.
TEST_F(HrHzTest, PositionThatIsNoNumberComputesNothing) {
    for (const char* box : {"EditR", "EditZ"}) {
        dialogs.records.clear();
        TCalculateHrHzForm form(nullptr, 50, TwoLayers(), 3, 2000);
        form.findChild<QLineEdit*>(box)->setText("1..5");
        probe.made = 0;
        platform::Press(form.BitBtn1);
        EXPECT_EQ(probe.made, 0);
        EXPECT_EQ(dialogs.Texts(Kind::Exception), QStringList{"'1..5' is not a valid floating point value."});
        EXPECT_EQ(ColumnTexts(form.Grid, 0), QStringList(100, ""));
    }
}

// Along R from 0 in steps of 1.5 m, 4.5 m is the fourth point; the half-space test has a row at r
// = 2 m, so each radius makes just one point fail.
TEST_F(HrHzTest, FieldThatDidNotConvergeIsNamedAndTheTableStays) {
    // A value whose integral did not converge is no field: the point is
    // named and the table keeps the values of the calculation before.
    TCalculateHrHzForm form(nullptr, 50, TwoLayers(), 3, 2000);
    form.Type->SetItemIndex(1);
    EXPECT_TRUE(platform::Press(form.BitBtn1));
    const QStringList before = ColumnTexts(form.Grid, 1), beforeIm = ColumnTexts(form.Grid, 2);
    // Hz = 2r along R from 0 gives Re = 0, 3, 6, …, the table the failed presses must leave.
    ASSERT_EQ(before, Series(0, 3));
    for (platform::TButton* button : {form.BitBtn1, form.BitBtn4}) {
        dialogs.records.clear();
        probe.unconvergedRadius = button == form.BitBtn1 ? 4.5 : 2.0;
        form.EditZ->setText("0.7");
        EXPECT_TRUE(platform::Press(button));
        const QString where =
            button == form.BitBtn1 ? "at r = 4.5 m, z = 0.7 m" : "at r = 2 m, z = 5 m over the half-space";
        EXPECT_EQ(dialogs.Texts(Kind::Message),
                  QStringList{"The field could not be computed to its accuracy " + where +
                              " (its integral did not converge): the table stays as it was."});
        EXPECT_EQ(ColumnTexts(form.Grid, 1), before);
        EXPECT_EQ(ColumnTexts(form.Grid, 2), beforeIm);
    }
}

// The probe's half-space field f + i·r·z shows these rows are computed at z = 5 m and f = 2110 Hz,
// not at the form's 2000 Hz or the line's z0.
TEST_F(HrHzTest, HalfSpaceTestFillsThreeRowsAndKeepsTheRest) {
    TCalculateHrHzForm form(nullptr, 50, TwoLayers(), 3, 2000);
    // Before any calculation the other rows show zeros.
    platform::Press(form.BitBtn4);
    EXPECT_EQ(RowTexts(form.Grid, 1), (QStringList{"0.05", "2110", "0.25"}));
    EXPECT_EQ(RowTexts(form.Grid, 2), (QStringList{"2", "2110", "10"}));
    EXPECT_EQ(RowTexts(form.Grid, 3), (QStringList{"100", "2110", "500"}));
    EXPECT_EQ(RowTexts(form.Grid, 4), (QStringList{"0", "0", "0"}));
    EXPECT_EQ(RowTexts(form.Grid, 100), (QStringList{"0", "0", "0"}));
    // After a calculation they keep its values.
    platform::Press(form.BitBtn1);
    platform::Press(form.BitBtn4);
    EXPECT_EQ(RowTexts(form.Grid, 3), (QStringList{"100", "2110", "500"}));
    // Row 4 keeps the line calculation: Hr = r + i·z at r = 4.5, z0 = 0.1.
    EXPECT_EQ(RowTexts(form.Grid, 4), (QStringList{"4.5", "4.5", "0.1"}));
}

// Frequencies run 10 + 100·i, so row 100 is at 9910 Hz and the centre field f − i·f puts −9910 in
// its Im cell; the header row stays as it was.
TEST_F(HrHzTest, AnalyticalFillsTheCentreFieldOverFrequency) {
    TCalculateHrHzForm form(nullptr, 50, TwoLayers(), 3, 2000);
    platform::Press(form.BitBtn3);
    const QStringList f = Series(10, 100);
    EXPECT_EQ(ColumnTexts(form.Grid, 0), f);
    EXPECT_EQ(ColumnTexts(form.Grid, 1), f);
    EXPECT_EQ(form.Grid->Cell(2, 100), "-9910");
    EXPECT_EQ(form.Grid->Cell(0, 0), "R(m)");
}

// A file is six heading lines and one line per point; ".txt" is added only when the chosen path
// holds no dot anywhere, even in a folder name.
TEST_F(HrHzTest, SavedTableHasTheSettingsAndTheRows) {
    std::filesystem::create_directory(dir_ / "out.d");
    struct Case {
        const char* name;
        std::string chosen;  // relative to the temporary directory
        std::string written;
        int direction, type;
        bool calculate;
    };
    const Case cases[] = {
        {"no dot gets .txt", "table", "table.txt", 0, 0, true},
        {"a dot in a folder name is enough", "out.d/table", "out.d/table", 1, 1, true},
        {"a name with its own extension", "hz.dat", "hz.dat", 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::current_path(dir_);
        TCalculateHrHzForm form(nullptr, 50, TwoLayers(), 3, 2128.5);
        form.Direction->SetItemIndex(c.direction);
        form.Type->SetItemIndex(c.type);
        form.EditR->setText("0");
        form.EditZ->setText(" 0.1");
        if (c.calculate) platform::Press(form.BitBtn1);
        dialogs.fileAnswers = {QString::fromStdString((dir_ / c.chosen).string())};
        platform::Press(form.BitBtn2);
        ASSERT_TRUE(Exists(c.written));
        std::istringstream in(ReadFile(c.written));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        // Six heading lines plus one per point.
        ASSERT_EQ(lines.size(), 6u + 100u);
        EXPECT_EQ(lines[0], c.type == 0 ? "  Radial component (Hr) of magnetic field of loop source"
                                        : "  vertical component (Hz) of magnetic field of loop source");
        EXPECT_EQ(lines[1], "LoopSize=50m   Current=3A    Frequency=2128.5Hz");
        EXPECT_EQ(lines[2], "r0=0m  z0= 0.1m");
        EXPECT_EQ(lines[3], "Res[0]=100Ohm.m   H[0]=20m");
        EXPECT_EQ(lines[4], "Res[1]=100000Ohm.m   H[1]=0m");
        EXPECT_EQ(lines[5], c.direction == 0 ? "  R          Re           Im" : "  Z          Re           Im");
        if (!c.calculate) {
            // Saved before any calculation: zeros, never undefined values.
            EXPECT_EQ(lines[6], "0 0 0");
            EXPECT_EQ(lines[105], "0 0 0");
        } else if (c.direction == 0) {
            EXPECT_EQ(lines[6], "0 0 0.1");
            EXPECT_EQ(lines[105], "148.5 148.5 0.1");
        } else {
            // Along Z from 0.1 the last z is 148.6; on the axis r = 0, so Hz = 2r − i·z gives 0
            // and −148.6.
            EXPECT_EQ(lines[6], "0.1 0 -0.1");
            EXPECT_EQ(lines[105], "148.6 0 -148.6");
        }
    }
    EXPECT_TRUE(dialogs.Shown().isEmpty());
}

// The file dialog and the message belong to the dialog (which stays on top).
TEST_F(HrHzTest, SaveThatCannotWriteSaysSoAndCancelWritesNothing) {
    platform::ModalDriver driver;
    driver.ThenAs<TCalculateHrHzForm>([&](TCalculateHrHzForm& f) {
        // The first, empty answer cancels and writes nothing; the second names a folder that does
        // not exist, so writing fails.
        dialogs.fileAnswers = {QString(), QString::fromStdString((dir_ / "missing" / "t.txt").string())};
        platform::Press(f.BitBtn2);
        EXPECT_TRUE(dialogs.Shown().isEmpty());
        EXPECT_TRUE(std::filesystem::is_empty(dir_));
        platform::Press(f.BitBtn2);
        EXPECT_EQ(dialogs.Shown(), QStringList{"Can not save data!"});
        EXPECT_TRUE(platform::Press(f.Exit));
    });
    TCalculateHrHzForm form(nullptr, 50, TwoLayers(), 3, 2000);
    form.ShowModal();
    // Two file dialogs and one message, each owned by the form rather than the main window.
    ASSERT_EQ(dialogs.records.size(), 3u);
    for (const auto& r : dialogs.records) EXPECT_EQ(r.owner, &form);
}

// The real message box of a failed save: on top of the stay-on-top dialog
// (its child, staying on top itself); once answered, Exit closes the dialog.
TEST_F(HrHzTest, MessageOfAFailedSaveShowsOnTopOfTheDialog) {
    dialogs.showBoxes = true;
    dialogs.fileAnswers = {QString::fromStdString((dir_ / "missing" / "t.txt").string())};
    TCalculateHrHzForm form(nullptr, 50, TwoLayers(), 3, 2000);
    bool answered = false;
    // The outer timer runs once the modal loop has started; the inner one is queued behind the
    // save's click and runs inside the message box's own loop, where it answers the box so that
    // Exit can then run.
    QTimer::singleShot(0, &form, [&] {
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), "Can not save data!");
            EXPECT_EQ(box->parentWidget(), &form);
            EXPECT_TRUE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            EXPECT_TRUE(box->isVisible());
            box->button(QMessageBox::Ok)->click();
            answered = true;
        });
        form.BitBtn2->click();
        form.Exit->click();
    });
    EXPECT_EQ(form.ShowModal(), platform::mrCancel);
    EXPECT_TRUE(answered);
}

// Field values of a few nanoamperes per metre: every cell shows its exponent
// and as many digits as its column takes (the cell keeps the whole number).
TEST(HrHzEngineTest, GridShowsEveryValueWithItsExponent) {
    // The default sounding's loop, current, earth and Larmor frequency.
    zelt::KorBase model;
    model.nRes = 1;
    model.rho[0] = 1e5;
    model.h[0] = 100;
    // 267522000 rad/(s·T) times 5e-5 T over 2π is about 2128.9 Hz, the default sounding's
    // frequency.
    TCalculateHrHzForm form(nullptr, 50, model, 3, 267522000.0 * 5e-5 / (2 * zelt::kPi));
    form.show();
    platform::Press(form.BitBtn1);
    int exponents = 0;
    for (int r = 1; r <= form.PointCount; ++r) {
        for (int c = 0; c < 3; ++c) {
            const QString whole = form.Grid->Cell(c, r);
            const QString shown = form.Grid->ShownText(c, r);
            // Four pixels are left for the cell's margins; shortening must keep the value within
            // 1e-4 relative and keep its exponent.
            EXPECT_LE(form.Grid->fontMetrics().horizontalAdvance(shown), form.Grid->columnWidth(c) - 4)
                << shown.toStdString();
            const double value = platform::StrToFloat(whole.toStdString());
            EXPECT_NEAR(platform::StrToFloat(shown.toStdString()), value, 1e-4 * std::abs(value));
            if (whole.contains('E')) {
                ++exponents;
                EXPECT_TRUE(shown.contains('E')) << whole.toStdString() << " shown as " << shown.toStdString();
            }
        }
    }
    // Field values this small are written with an exponent in at least 100 of the 300 cells.
    EXPECT_GE(exponents, 100);
}

// A model the engine cannot compute is named; the table stays as it was.
TEST_F(HrHzTest, ModelThatCannotBeComputedIsNamed) {
    zelt::KorBase model = TwoLayers();
    // A zero resistivity in the second layer, with no probe installed, sends all three buttons
    // through the engine's TEMLoop, whose own error text is expected for the first.
    model.rho[1] = 0;
    SetLoopFieldFactory(nullptr);
    TCalculateHrHzForm form(nullptr, 50, model, 3, 2000);
    for (platform::TButton* button : {form.BitBtn1, form.BitBtn3, form.BitBtn4}) platform::Press(button);
    ASSERT_EQ(dialogs.Shown().size(), 3);
    EXPECT_EQ(dialogs.Shown()[0].toStdString(), zelt::TEMLoop(50, model, 3).FieldModelError().Bytes());
    EXPECT_FALSE(dialogs.Shown()[0].isEmpty());
    // The table's first column stays empty, as a freshly built form shows it.
    EXPECT_EQ(ColumnTexts(form.Grid, 0), QStringList(100, ""));
}

// Closing releases the arrays; the dialog's buttons then do nothing.
TEST_F(HrHzTest, ExitClosesAndReleasesTheArrays) {
    platform::ModalDriver driver;
    driver.ThenAs<TCalculateHrHzForm>([](TCalculateHrHzForm& f) { EXPECT_TRUE(platform::Press(f.Exit)); });
    TCalculateHrHzForm form(nullptr, 50, TwoLayers(), 3, 2000);
    EXPECT_EQ(form.ShowModal(), platform::mrCancel);
    // Exit empties the arrays, so the buttons afterwards find no points and build no loop.
    EXPECT_TRUE(form.PointPosition.empty());
    probe.made = 0;
    platform::Press(form.BitBtn1);
    platform::Press(form.BitBtn3);
    platform::Press(form.BitBtn4);
    EXPECT_EQ(probe.made, 0);
}

// With the engine's loop field: over a very resistive earth the field on the
// loop's axis is the free-space field I·R²/(2·(R² + z²)^(3/2)), to 1e-4 of the
// field at the loop's centre I/(2R) (the Hankel transform settles to an
// absolute tolerance, so deep points are held to the loop's own field scale).
TEST(HrHzEngineTest, AxisFieldOfAResistiveEarthIsTheFreeSpaceField) {
    zelt::KorBase model;
    model.nRes = 1;
    model.rho[0] = 1e8;
    model.h[0] = 100;
    TCalculateHrHzForm form(nullptr, 50, model, 1, 2000);
    form.Direction->SetItemIndex(1);
    form.Type->SetItemIndex(1);
    platform::Press(form.BitBtn1);
    const double R = 50;
    const double tolerance = 1e-4 * (1 / (2 * R));
    for (int i = 0; i < form.PointCount; ++i) {
        const double z = form.PointPosition[i];
        const double exact = R * R / (2 * std::pow(R * R + z * z, 1.5));
        EXPECT_NEAR(form.ReValue[i], exact, tolerance) << "z = " << z;
        EXPECT_NEAR(form.ImValue[i], 0.0, tolerance) << "z = " << z;
    }
    // Near the loop the agreement is relative as well.
    EXPECT_NEAR(form.ReValue[0], R * R / (2 * std::pow(R * R + 0.01, 1.5)), 1e-5 * form.ReValue[0]);
}

}  // namespace
