// The main window: its tool bar, menus and charts, Calculate E0(q) and the
// chart redraw, the refusal of a command during another, printing, copying
// and closing.
#include "app/ForeWard.h"

#include "MainWindowFixture.h"
#include "app/InProce.h"
#include "app/StartUp.h"
#include "app/config.h"

#include <gtest/gtest.h>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLineSeries>
#include <QPrinter>
#include <QScatterSeries>
#include <QTest>
#include <QWindow>

#include <cmath>

namespace {

using Kind = platform::DialogRecorder::Kind;
using zelt_test::MainWindowTest;

// Builds a menu's layout as one string list: each action's text in order, with "-" standing for
// each separator, so a whole menu compares against an expected list in one check.
QStringList MenuTexts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* a : menu->actions()) texts << (a->isSeparator() ? QString("-") : a->text());
    return texts;
}

// Walks the tool bar against a table kept in tool-bar order. An empty entry must be a separator.
// Every other entry must be a QToolButton with the listed object name and tooltip, a non-null
// icon, icon-only style and the listed drop-down menu, opening at once when it has one.
TEST_F(MainWindowTest, ToolBarButtonsHintsAndDropDowns) {
    EXPECT_EQ(window->windowTitle(), "Surface NMR Modeling...");
    EXPECT_EQ(window->size(), QSize(657, 357));
    struct Case {
        const char* button;  // "" for a separator
        const char* hint;
        QMenu* menu;
    };
    TMainForm& w = *window;
    const Case cases[] = {
        {"ToolButton3", "New model", nullptr},
        {"ToolButton1", "Open model", nullptr},
        {"", "", nullptr},
        {"ToolButton13", "Save results", nullptr},
        {"", "", nullptr},
        {"ToolButton17", "Exit Surface NMR", nullptr},
        {"", "", nullptr},
        {"ToolButton4", "Change Parameters", w.ParamPopmn},
        {"", "", nullptr},
        {"ToolButton5", "Print results", w.PrintPopmn},
        {"ToolButton8", "Copy results", w.CopyPopmn},
        {"", "", nullptr},
        {"ToolButton16", "Aux Tools", w.AuxToolsPopmn},
        {"", "", nullptr},
        {"ToolButton14", "Forward Modelling", nullptr},
        {"ToolButton6", "Inverse", w.InvPopmn},
        {"", "", nullptr},
        {"ToolButton15", "About...", nullptr},
    };
    const QList<QAction*> actions = w.ToolBar1->actions();
    // Asserted rather than expected, so a tool bar with a button too many or too few stops here
    // before the indexed loop reads past either list.
    ASSERT_EQ(actions.size(), int(std::size(cases)));
    for (int i = 0; i < actions.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.button);
        if (*c.button == '\0') {
            EXPECT_TRUE(actions[i]->isSeparator());
            continue;
        }
        // widgetForAction returns the widget the tool bar made for the action. The cast yields
        // null if that widget is not a QToolButton, and the ASSERT reports it instead of
        // dereferencing it.
        auto* button = qobject_cast<QToolButton*>(w.ToolBar1->widgetForAction(actions[i]));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->objectName(), c.button);
        EXPECT_EQ(button->toolTip(), c.hint);
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        EXPECT_EQ(button->menu(), c.menu);
        if (c.menu) {
            EXPECT_EQ(button->popupMode(), QToolButton::InstantPopup);
        }
    }
    // These buttons carry no menu but share a window action, so pressing the button runs the same
    // handler as the matching menu item.
    EXPECT_EQ(w.ToolButton1->defaultAction(), w.Open);
    EXPECT_EQ(w.ToolButton13->defaultAction(), w.SaveData);
    EXPECT_EQ(w.ToolButton14->defaultAction(), w.CalculateE0);
}

// Each menu's item texts must match exactly and in order, separators as "-". Captions such as
// "Chage Water" and "Model Constrains" are checked exactly as written.
TEST_F(MainWindowTest, MenusHoldTheirItemsInOrder) {
    TMainForm& w = *window;
    struct Case {
        QMenu* menu;
        QStringList items;
    };
    const Case cases[] = {
        {w.ParamPopmn, {"Change Water", "Change RES", "Change Configure", "Reset Z section", "Reset Pulse Parameter"}},
        {w.PrintPopmn, {"Print Eo", "PrintFI"}},
        {w.CopyPopmn, {"Copy Eo", "Copy FI"}},
        {w.AuxToolsPopmn,
         {"Check Hz and Hr", "Save Kernel for Analysis", "Check Aitken Accuracy", "-", "Kernel[A] to XYZ Grid"}},
        {w.InvPopmn,
         {"Model Constrains", "Add Gaussian Noise", "-", "Occam's Inversion", "-", "Inverse with Free space model",
          "Inverse with conductive model", "Find optimal regularization parameter"}},
        {w.PopupMenu1,
         {"Open Model", "Save Data", "-", "Calculate E0(q)", "-", "Change RES", "Chage Water", "-", "Change Background",
          "Change Range", "-", "Print", "-", "Exit"}},
        {w.Print1, {"Print E0(Q)", "Print Phase", "-", "Copy E0(Q)", "Copy Phase"}},
    };
    // The menu's object name goes into the failure message, so a mismatch names the menu it came
    // from.
    for (const Case& c : cases) EXPECT_EQ(MenuTexts(c.menu), c.items) << c.menu->objectName().toStdString();
    EXPECT_EQ(w.Exit1->shortcut(), QKeySequence(Qt::ALT | Qt::Key_X));
    // With a custom policy the charts emit customContextMenuRequested rather than showing a
    // default menu, leaving the window to choose the menu.
    EXPECT_EQ(w.E0Chart->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_EQ(w.FIChart->contextMenuPolicy(), Qt::CustomContextMenu);
    // The action list, declared entries included.
    const std::pair<QAction*, const char*> actions[] = {
        {w.Open, "Open Model"},
        {w.SaveData, "Save Data"},
        {w.CalculateE0, "Calculate E0(q)"},
        {w.ChangeRES, "Change RES"},
        {w.ChageWater, "Chage Water"},
        {w.ChangRange, "Change Range"},
        {w.ChangeConfig, "Change Configure"},
        {w.InverseE, "InverseE"},
        {w.PrintE0, "Print E0(Q)"},
        {w.PrintPhase, "Print Phase"},
        {w.CopyE0, "Copy E0(Q)"},
        {w.CopyPhase, "Copy Phase"},
        {w.About, "About"},
        {w.CheckHrz, "Check Hr&&Hz"},
        {w.SaveA, "SaveA"},
        {w.CheckAitken, "Check Aitken"},
        {w.SelfCheck, "SelfCheck"},
    };
    // The doubled ampersand in the Check Hr caption is how Qt action text writes a literal "&"; a
    // single one would mark a keyboard mnemonic.
    for (const auto& [action, caption] : actions) EXPECT_EQ(action->text(), caption);
    // Components carry their designed names.
    for (const char* name : {"ToolBar1", "Splitter1", "E0Chart", "FIChart", "ParamPopmn", "PrintPopmn", "CopyPopmn",
                             "AuxToolsPopmn", "InvPopmn", "PopupMenu1", "Open", "SaveData", "CalculateE0", "ChangeRES",
                             "ChageWater", "ChangRange", "ChangeConfig", "InverseE", "Exit1"}) {
        // findChild searches the window's descendants by objectName, so each listed component must
        // both exist and carry exactly that name.
        EXPECT_NE(w.findChild<QObject*>(name), nullptr) << name;
    }
}

TEST_F(MainWindowTest, ChartsAndSeriesAsDesigned) {
    TMainForm& w = *window;
    EXPECT_EQ(w.E0Chart->chart()->title(), "Surface NMR E0");
    EXPECT_EQ(w.FIChart->chart()->title(), "Phase of Surface NMR");
    // Both charts share the blue, bold 18-pixel title, hidden legend and automatic pulse-moment
    // bottom axis. Only their left axes differ.
    for (platform::TChart* chart : {w.E0Chart, w.FIChart}) {
        EXPECT_EQ(chart->chart()->titleBrush().color(), QColor(Qt::blue));
        EXPECT_TRUE(chart->chart()->titleFont().bold());
        EXPECT_EQ(chart->chart()->titleFont().pixelSize(), 18);
        EXPECT_FALSE(chart->chart()->legend()->isVisible());
        EXPECT_EQ(chart->BottomAxis()->titleText(), "Pulse Moment(I*t)(/A*ms)");
        EXPECT_TRUE(chart->Automatic(chart->BottomAxis()));
    }
    EXPECT_EQ(w.E0Chart->LeftAxis()->titleText(), "E0(Q)(/nV)");
    EXPECT_TRUE(w.E0Chart->Automatic(w.E0Chart->LeftAxis()));
    EXPECT_EQ(w.FIChart->LeftAxis()->titleText(), "Phase(/degree)");
    // The phase axis is fixed at -50 to 400 degrees rather than automatic. The calculation test
    // later expects its minimum to stay at -50 after real points are drawn.
    EXPECT_FALSE(w.FIChart->Automatic(w.FIChart->LeftAxis()));
    EXPECT_EQ(w.FIChart->LeftAxis()->min(), -50);
    EXPECT_EQ(w.FIChart->LeftAxis()->max(), 400);
    EXPECT_EQ(w.E0Chart->width(), 313);
    EXPECT_EQ(w.Splitter1->handleWidth(), 6);

    struct Case {
        QXYSeries* series;
        platform::TChart* chart;
        QAbstractSeries::SeriesType type;
        QColor colour;
        double markerSize;
        bool visible;
    };
    // Series3 is a hidden green square scatter series on the E0 chart. The calculation test shows
    // it first and expects the calculation to hide it again.
    const Case cases[] = {
        {w.Series1, w.E0Chart, QAbstractSeries::SeriesTypeLine, Qt::red, 2, true},
        {w.Series3, w.E0Chart, QAbstractSeries::SeriesTypeScatter, Qt::green, 7, false},
        {w.Series2, w.FIChart, QAbstractSeries::SeriesTypeLine, Qt::red, 2, true},
    };
    // All three series must start empty, so any point seen later came from a calculation or a
    // redraw.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.series->objectName().toStdString());
        EXPECT_EQ(c.series->chart(), c.chart->chart());
        EXPECT_EQ(c.series->type(), c.type);
        EXPECT_EQ(c.series->color(), c.colour);
        EXPECT_EQ(c.series->markerSize(), c.markerSize);
        EXPECT_EQ(c.series->isVisible(), c.visible);
        EXPECT_EQ(c.series->count(), 0);
    }
    EXPECT_TRUE(w.Series1->pointsVisible());
    EXPECT_EQ(w.Series2->name(), "FISeries");
    EXPECT_EQ(w.Series3->markerShape(), QScatterSeries::MarkerShapeRectangle);
}

// Calculate E0(q) on the default sounding: the progress window beside the
// window while the engine runs, every command disabled meanwhile, then 60
// points per series at 120 … 7920 A·ms drawn from the set-up's E0, and the
// model description.
TEST_F(MainWindowTest, CalculateE0DrawsTheDefaultSounding) {
    TMainForm& w = *window;
    // Room beside the window on the offscreen screen (800 pixels wide).
    w.resize(400, 357);
    w.move(w.screen()->availableGeometry().topLeft());
    // The probe's callback checks the progress window and busy state while the command is running.
    // The counter limits those checks to its first call, and probes > 0 after the trigger proves
    // it ran at all.
    int probes = 0;
    zelt_test::ComputationProbe probe([&] {
        if (probes++ > 0) return;
        const QList<TInCal*> progress = w.findChildren<TInCal*>();
        ASSERT_EQ(progress.size(), 1);
        EXPECT_TRUE(progress[0]->isVisible());
        EXPECT_EQ(progress[0]->Label1->text(), "In calculating surface NMR response");
        // The progress frame starts one pixel right of the main frame, level with its top. For a
        // main frame spanning x 0 to 399, topRight().x() is 399 and the progress frame starts at x
        // 400.
        EXPECT_EQ(progress[0]->frameGeometry().topLeft(), w.frameGeometry().topRight() + QPoint(1, 0));
        EXPECT_TRUE(w.Busy());
        EXPECT_FALSE(w.CalculateE0->isEnabled());
        EXPECT_FALSE(w.ToolButton4->isEnabled());
    });
    // Showing Series3 beforehand lets the test see that the calculation hides it.
    w.Series3->show();
    w.CalculateE0->trigger();
    EXPECT_GT(probes, 0);
    // A successful calculation raises no dialog, and the progress window is gone once the command
    // has ended.
    EXPECT_TRUE(dialogs.records.empty());
    EXPECT_TRUE(w.findChildren<TInCal*>().isEmpty());
    EXPECT_TRUE(w.CalculateE0->isEnabled());
    EXPECT_FALSE(w.Series3->isVisible());
    EXPECT_TRUE(Exists("EoFromC.txt"));  // the forward model is gone

    ASSERT_EQ(w.Series1->count(), 60);
    ASSERT_EQ(w.Series2->count(), 60);
    const std::vector<double> phases = zelt::ComputePhases(w.Setup);
    for (int i = 0; i < 60; ++i) {
        // The expected moments rise geometrically. The factor 66^(i/59) runs from 1 at i = 0 to 66
        // at i = 59, so the points go from 120 to 120·66 = 7920; i = 30 gives about 1010.
        const double q = 120 * std::pow(66.0, i / 59.0);
        // The tolerance scales with q, so every point is held to the same relative accuracy
        // whatever its size.
        EXPECT_NEAR(w.Series1->at(i).x(), q, 1e-9 * q);
        EXPECT_EQ(w.Series2->at(i).x(), w.Series1->at(i).x());
        // Exact equality: the E0 series takes each amplitude straight from the set-up, with no
        // further scaling.
        EXPECT_EQ(w.Series1->at(i).y(), w.Setup.AmplitudeNanoVolt(i));
        EXPECT_GT(w.Series1->at(i).y(), 0);
        // The phase series plots ComputePhases' values for the same set-up, converted by
        // ToDegrees.
        EXPECT_EQ(w.Series2->at(i).y(), zelt::ToDegrees(phases[i]));
    }
    EXPECT_DOUBLE_EQ(w.Series1->at(0).x(), 120);
    EXPECT_DOUBLE_EQ(w.Series1->at(59).x(), 7920);
    // The automatic axes span the points; the phase axis keeps its range.
    EXPECT_LE(w.E0Chart->BottomAxis()->min(), 120);
    EXPECT_GE(w.E0Chart->BottomAxis()->max(), 7920);
    EXPECT_EQ(w.FIChart->LeftAxis()->min(), -50);
    EXPECT_TRUE(w.E0Chart->Foot().isEmpty());
    EXPECT_EQ(w.FIChart->Foot(), (QStringList{"Model Description", " Loop semidiameter is 50m",
                                              "Resist Layer has1 layers", "1 100000 100"}));
}

// Beside a window at the screen's right edge the progress window would be
// off the screen: it is moved back onto it.
TEST_F(MainWindowTest, ProgressWindowStaysOnTheScreen) {
    // x = area.right() − frame width + 1 puts the frame's right edge exactly on the screen's right
    // edge. With area.right() 799 and width 657 the frame spans 143 to 799, so a window beside it
    // would start at 800, off the screen.
    const QRect area = window->screen()->availableGeometry();
    window->move(area.right() - window->frameGeometry().width() + 1, area.top());
    // The caller owns the returned progress window, which is deleted when the pointer leaves
    // scope.
    std::unique_ptr<TInCal> progress = window->ShowProgress("In inversing Surface NMR response.");
    EXPECT_TRUE(area.contains(progress->frameGeometry()));
    EXPECT_EQ(progress->Label1->text(), "In inversing Surface NMR response.");
}

// The progress window is placed before it shows: when it first appears it
// stands beside the main window, frame level with frame. (Moved once shown, a
// window lands off by its title bar under a window manager.)
TEST_F(MainWindowTest, ProgressWindowAppearsBesideTheMainWindow) {
    TMainForm& w = *window;
    w.resize(400, 357);
    w.move(w.screen()->availableGeometry().topLeft() + QPoint(10, 40));
    // Pending events are handled first, so the move has been processed before ShowProgress reads
    // the main window's frame.
    QCoreApplication::processEvents();
    // Installed on the whole application, the filter sees the Show event of any TInCal. It records
    // the frame position requested at that moment, which proves the window was placed before it
    // appeared.
    struct ShowWatcher : QObject {
        bool eventFilter(QObject* watched, QEvent* event) override {
            // Where the window system is asked to put the frame.
            if (event->type() == QEvent::Show && qobject_cast<TInCal*>(watched)) {
                atShow = static_cast<QWidget*>(watched)->windowHandle()->framePosition();
            }
            // Returning false lets every event continue to its target unchanged.
            return false;
        }
        QPoint atShow;
    } watcher;
    qApp->installEventFilter(&watcher);
    std::unique_ptr<TInCal> progress = w.ShowProgress();
    // The filter is removed at once because the watcher is a stack object that must not outlive
    // its installation.
    qApp->removeEventFilter(&watcher);
    EXPECT_EQ(watcher.atShow, w.frameGeometry().topRight() + QPoint(1, 0));
    EXPECT_EQ(progress->frameGeometry().topLeft(), w.frameGeometry().topRight() + QPoint(1, 0));
}

// Start-up names the application: its title captions the plain messages and
// is added to no window's title (Qt adds a display name, when one is set, to
// every title: none is).
TEST_F(MainWindowTest, TitlesAreTheCaptionsAsGiven) {
    NameApplication();
    EXPECT_EQ(platform::ApplicationTitle(), "Surface NMR System");
    // Qt's applicationDisplayName falls back to applicationName when none is set. Equality here
    // means NameApplication set no separate display name.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    platform::ShowMessage("Done");
    ASSERT_EQ(dialogs.records.size(), 1u);
    EXPECT_EQ(dialogs.records[0].caption, "Surface NMR System");
    EXPECT_EQ(window->windowTitle(), "Surface NMR Modeling...");
    // The native window handle's title is what the window system receives, so it is checked
    // alongside the widget's own title.
    EXPECT_EQ(window->windowHandle()->title(), "Surface NMR Modeling...");
}

// ModelDescription gives a header, the loop radius, the layer count and one "index rho h" line per
// layer. 1e5 prints as 100000 and 1e-6 as 1E-6, and "has3" has no space.
TEST(ModelDescriptionTest, ListsTheLoopAndEveryResistivityLayer) {
    zelt::SoundingSetup setup;
    setup.LoopRadius = 37.5;
    setup.Model.nRes = 3;
    const double rho[] = {1e5, 20.25, 1e-6}, h[] = {100, 2.5, 0};
    std::copy(rho, rho + 3, setup.Model.rho);
    std::copy(h, h + 3, setup.Model.h);
    EXPECT_EQ(ModelDescription(setup),
              (QStringList{"Model Description", " Loop semidiameter is 37.5m", "Resist Layer has3 layers",
                           "1 100000 100", "2 20.25 2.5", "3 1E-6 0"}));
}

// Pulses in descending order of moment still give series in ascending order,
// each point with the amplitude of its own pulse; a pulse whose phase the rule
// does not reach gets no phase point.
TEST_F(MainWindowTest, RedrawKeepsPointsSortedByPulseMoment) {
    // Four pulses of 0.04 with currents 40, 10, 30 and 20 give moments 1600, 400, 1200 and 800
    // A·ms. Sorted ascending, the series order is pulse 1 (10 A), pulse 3 (20 A), pulse 2 (30 A),
    // pulse 0 (40 A).
    zelt::SoundingSetup& s = window->Setup;
    s.ReplacePulseArrays(4);
    const double currents[] = {40, 10, 30, 20};
    for (int i = 0; i < 4; ++i) {
        s.Current[i] = currents[i];
        s.PulseLength[i] = 0.04;
        s.ReE0[i] = 1e-9 * currents[i];  // amplitude = current in nV
        s.ImE0[i] = 1e-10;
    }
    s.ReE0[3] = 0;  // the phase rule stops at a real part of zero
    s.ImE0[3] = 2e-8;
    window->RefreshCharts();
    EXPECT_EQ(MainWindowTest::Xs(window->Series1), (std::vector<double>{400, 800, 1200, 1600}));
    // The first sorted point is the 10 A pulse. Its amplitude is hypot(1e-8, 1e-10)·1e9, about
    // 10.0005 nV, and it is compared exactly to that formula.
    EXPECT_EQ(MainWindowTest::Ys(window->Series1)[0], std::hypot(1e-8, 1e-10) * 1e9);
    // The second sorted point is pulse 3, whose real part is 0 and imaginary part 2e-8. Its
    // amplitude is therefore 20 nV, checked with a tolerance.
    EXPECT_NEAR(MainWindowTest::Ys(window->Series1)[1], 20, 1e-9);
    // Pulse 3 at 800 A·ms has an amplitude point but no phase point, so the phase series skips
    // that moment.
    EXPECT_EQ(MainWindowTest::Xs(window->Series2), (std::vector<double>{400, 1200, 1600}));
}

// While a command runs every command is disabled, another one cannot start,
// and a close waits for the command's end.
TEST_F(MainWindowTest, CommandDuringAnotherIsRefusedAndCloseWaits) {
    TMainForm& w = *window;
    // The driver runs the callback when a TConfigForm opens, while the configure command started
    // below is still running.
    platform::ModalDriver driver;
    driver.ThenAs<TConfigForm>([&](TConfigForm& form) {
        EXPECT_TRUE(w.Busy());
        for (QAction* a : {w.Open, w.CalculateE0, w.ChangeRES, w.Exit1, w.PrintEo1, w.InverseFreeSpace}) {
            EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        }
        EXPECT_FALSE(w.ToolButton6->isEnabled());
        // The series staying empty shows that the calculation did not run while the configure
        // command was in progress.
        w.CalculateE0->trigger();
        EXPECT_EQ(w.Series1->count(), 0);
        // The close is refused at first, yet once the command ends the window is no longer
        // visible. The request is kept and carried out at the command's end.
        EXPECT_FALSE(w.close());
        EXPECT_TRUE(w.isVisible());
        // Pressing BitBtn1 ends the form, which lets the configure command finish.
        platform::Press(form.BitBtn1);
    });
    w.ChangeConfig->trigger();
    EXPECT_TRUE(driver.AllRun());
    EXPECT_FALSE(w.Busy());
    EXPECT_FALSE(w.isVisible());  // closed at the end of the command
    EXPECT_TRUE(w.CalculateE0->isEnabled());
}

TEST_F(MainWindowTest, ExitAndAltXCloseTheWindow) {
    // A window-level shortcut reaches only the active window, so the test waits for activation
    // before sending Alt+X.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_X, Qt::AltModifier);
    EXPECT_FALSE(window->isVisible());

    // The window is shown again before each trigger, so Exit1 and the tool button's action are
    // each seen to close it.
    for (QAction* exit : {window->Exit1, window->ToolButton17->defaultAction()}) {
        window->show();
        exit->trigger();
        EXPECT_FALSE(window->isVisible());
    }
}

// A printer source for the test: none, or a PDF file in the working directory.
struct PrinterScope {
    // Every print command in the scope gets its printer from this source. The destructor resets
    // the source to null, so the next test does not inherit this one.
    explicit PrinterScope(platform::PrinterSource source) { platform::SetPrinterSource(std::move(source)); }
    ~PrinterScope() { platform::SetPrinterSource(nullptr); }
};

TEST_F(MainWindowTest, PrintingWithoutAPrinterSaysNoPrinter) {
    // The source returns an empty pointer, meaning no printer. Each of the four print actions must
    // show the "No Printer" message, which gives four identical texts.
    PrinterScope none([] { return std::unique_ptr<QPrinter>(); });
    for (QAction* print : {window->PrintEo1, window->PrintFI1, window->PrintE0Q1, window->PrintPhase1}) {
        print->trigger();
    }
    EXPECT_EQ(dialogs.Texts(Kind::Message), QStringList(4, "No Printer"));
}

TEST_F(MainWindowTest, PrintingPutsTheChartOnOnePage) {
    int page = 0;
    // Each call makes a new PDF printer, with the counter naming the files page1.pdf and
    // page2.pdf, so the two prints land in separate files.
    PrinterScope pdf([&] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(Path("page" + std::to_string(++page) + ".pdf").string()));
        return printer;
    });
    // Calculating first gives the charts curves to print.
    window->CalculateE0->trigger();
    window->PrintEo1->trigger();
    window->PrintFI1->trigger();
    EXPECT_TRUE(dialogs.records.empty());
    for (const char* name : {"page1.pdf", "page2.pdf"}) {
        const std::string pdf = ReadFile(name);
        // A PDF file starts with the "%PDF-" header. "/Count 1" in its page tree means the
        // document holds one page.
        EXPECT_EQ(pdf.compare(0, 5, "%PDF-"), 0) << name;
        EXPECT_NE(pdf.find("/Count 1"), std::string::npos) << name;  // one page
    }
}

// The copy is the chart at its own size on white, the curve and the foot text in it.
TEST_F(MainWindowTest, CopyPutsTheChartOnTheClipboardAtItsSize) {
    window->CalculateE0->trigger();
    QCoreApplication::processEvents();
    struct Case {
        QAction* copy;
        platform::TChart* chart;
    };
    // CopyFI1 and CopyPhase1 both copy the phase chart, from two different menus.
    for (const Case& c : {Case{window->CopyEo1, window->E0Chart}, Case{window->CopyFI1, window->FIChart},
                          Case{window->CopyPhase1, window->FIChart}}) {
        // Clearing first stops an image left over from the previous case from passing the checks.
        QGuiApplication::clipboard()->clear();
        c.copy->trigger();
        const QImage image = QGuiApplication::clipboard()->image();
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), c.chart->size());
        int red = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor p = image.pixelColor(x, y);
                // Counts strongly red pixels, where each true comparison adds 1. The drawn series
                // are red, so more than 50 such pixels shows the curve was painted into the copy.
                red += p.red() > 200 && p.green() < 60 && p.blue() < 60;
            }
        }
        EXPECT_GT(red, 50) << c.copy->objectName().toStdString();
    }
}

}  // namespace
