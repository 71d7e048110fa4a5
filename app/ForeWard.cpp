/*
 * Builds the main window and runs its commands against one shared SoundingSetup. The constructor
 * makes the actions, then the menus and tool bar that reuse them, then the two charts. Every
 * action runs its handler through RunCommand, which blocks re-entry and disables all commands
 * while one runs. A close asked for meanwhile waits until the command ends. Dialog edits go into a
 * copy of the set-up, which TakeSetup adopts only when it keeps to the set-up's limits.
 * RefreshCharts redraws the E0 and phase curves from the set-up.
 */
#include "app/ForeWard.h"

#include "app/AboutZELT.h"
#include "app/InProce.h"
#include "app/OccamModel.h"
#include "app/Parameter.h"
#include "app/SetPulse.h"
#include "app/ZSection.h"
#include "app/config.h"
#include "app/hrhz.h"
#include "app/inputrange.h"
#include "app/newmodel.h"
#include "base/TextExcerpt.h"
#include "engine/Constants.h"
#include "platform/core/Conversions.h"
#include "shell/ModelFiles.h"
#include "shell/ResultFiles.h"
#include "shell/ShellTexts.h"
#include "shell/SoundingLimits.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>

#include <cmath>
#include <limits>
#include <new>
#include <optional>

// The destructor resets this to null only when it still points at the window being destroyed.
TMainForm* MainForm = nullptr;

namespace {

using platform::ToQString;

// A new dialog of a kind the main window keeps until it goes; the global
// points at the newest, the one before goes.
template <class Form>
Form* Renew(Form*& global, QWidget* owner) {
    // Deleting null does nothing, so the first call only creates. Each later call destroys the
    // previous dialog of this kind before making the next.
    delete global;
    global = new Form(owner);
    return global;
}

template <class Form>
void Forget(Form*& global, const QObject* owner) {
    // The dialog itself is not deleted here: Qt deletes it with its parent window after the
    // destructor body. The global is cleared first so Renew never deletes it a second time.
    if (global && global->parent() == owner) global = nullptr;
}

// Tool bar pictures, drawn in a 24-pixel square.
QIcon PaintedIcon(const std::function<void(QPainter&)>& paint) {
    QPixmap pixmap(24, 24);
    // The transparent fill leaves only the painted strokes visible on the tool bar.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    return QIcon(pixmap);
}

QIcon PrinterIcon() {
    return PaintedIcon([](QPainter& p) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawRect(7, 3, 10, 7);
        p.setBrush(QColor(150, 150, 150));
        p.drawRoundedRect(3, 9, 18, 9, 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(7, 15, 10, 6);
    });
}

QIcon CopyIcon() {
    return PaintedIcon([](QPainter& p) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawRect(3, 3, 11, 14);
        p.drawRect(9, 7, 11, 14);
        p.setPen(QPen(QColor(40, 90, 200), 1));
        // Three text lines on the front sheet, at y = 11, 14 and 17.
        for (int y = 11; y <= 17; y += 3) p.drawLine(11, y, 18, y);
    });
}

QIcon ToolsIcon() {
    return PaintedIcon([](QPainter& p) {
        p.setPen(QPen(QColor(90, 90, 90), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(6, 18, 15, 9);
        p.setPen(QPen(QColor(90, 90, 90), 2));
        p.setBrush(Qt::NoBrush);
        // The loop of the tool sits at the upper end of the handle drawn above.
        p.drawEllipse(QPointF(16.5, 7.5), 4, 4);
    });
}

// A small E0(q) curve: forward modelling draws it, the inversion reads it back.
QIcon CurveIcon(bool inverse) {
    return PaintedIcon([inverse](QPainter& p) {
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(3, 21, 21, 21);
        p.drawLine(3, 21, 3, 3);
        QPainterPath curve;
        curve.moveTo(4, 20);
        curve.cubicTo(8, 2, 12, 4, 20, 12);
        p.setPen(QPen(inverse ? QColor(0, 150, 0) : Qt::red, 2));
        p.drawPath(curve);
        if (inverse) {
            p.setPen(QPen(Qt::blue, 2));
            // Bars at x = 7, 11, 15 and 19. For 11 and 19, x % 8 is 3, so they are 6 high; 7 and
            // 15 are 10 high.
            for (int x = 7; x <= 19; x += 4) p.drawLine(x, 20, x, 20 - (x % 8 == 3 ? 6 : 10));
        }
    });
}

// The phase rule writes no phase from its stopping point on: those pulses get
// no phase point.
std::vector<double> PhasesInDegrees(const zelt::SoundingSetup& setup) {
    // A negative pulse count is treated as zero, so the vector size is never negative.
    const int n = std::max(setup.PulseCount, 0);
    // Entries the phase rule leaves unwritten keep NaN; RefreshCharts treats any non-finite phase
    // as no point.
    std::vector<double> phase(n, std::numeric_limits<double>::quiet_NaN());
    // data() of an empty vector may be null, so ComputePhases is called only when there are
    // pulses.
    if (n > 0) zelt::ComputePhases(setup, phase.data());
    for (double& p : phase) p = zelt::ToDegrees(p);
    return phase;
}

}  // namespace

// Three heading lines, then one line per resistivity layer as "index rho h". For example, nRes = 3
// gives six lines.
QStringList ModelDescription(const zelt::SoundingSetup& setup) {
    const zelt::KorBase& m = setup.Model;
    QStringList lines{"Model Description", " Loop semidiameter is " + platform::FloatToText(setup.LoopRadius) + "m",
                      "Resist Layer has" + QString::number(m.nRes) + " layers"};
    // The count line states nRes as stored, but the layer lines stop at kMaxLayers so rho and h
    // are never read past their arrays. A negative nRes gives no layer lines.
    for (int i = 0; i < std::min(m.nRes, zelt::kMaxLayers); ++i) {
        lines << QString::number(i + 1) + " " + platform::FloatToText(m.rho[i]) + " " + platform::FloatToText(m.h[i]);
    }
    return lines;
}

TMainForm::TMainForm(QWidget* owner) : QMainWindow(owner) {
    setObjectName("MainForm");
    setWindowTitle("Surface NMR Modeling...");
    QFont f = font();
    // Fallback families, tried in order, for platforms without the first.
    f.setFamilies({"MS Sans Serif", "DejaVu Sans", "WenQuanYi Micro Hei"});
    f.setPixelSize(12);
    setFont(f);
    resize(657, 357);
    // primaryScreen() is null when no screen is known; the window then keeps its default position.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }

    // The window installs itself as host; the destructor removes each hook only if it is still
    // this window's.
    platform::SetHostHook(&hostHook_);
    zelt::SetShellHost(&shellHost_);

    // The filter is in caption|pattern pairs, and FilterIndex counts them from 1. OpenExecute
    // reads index 1 as a model file and any other as sounding data.
    OpenDialog1.Filter = "model data(*.mod)|*.mod|Surface NMR data(*.MRS)|*.mrs|Text File(*.txt)|*.txt";
    OpenDialog1.InitialDir = ".";
    // SaveDataExecute maps index 2 to the model file, 3 to the inversion export, and every other
    // index to the result table.
    SaveDialog1.Filter = "Surface NMR result(*.nmr)|*.nmr|model files(*.mod)|*.mod|Inversion test Files(*.mrs)|*.mrs";
    SaveDialog1.InitialDir = ".";

    // The order matters. Menus add the actions, tool buttons attach the menus, and FormCreate
    // hides a series that BuildCharts makes.
    BuildActions();
    BuildMenus();
    BuildToolBar();
    BuildCharts();
    FormCreate();
}

TMainForm::~TMainForm() {
    // The check stops a window's teardown from removing a hook that another window has installed
    // since.
    if (&platform::Host() == &hostHook_) platform::SetHostHook(nullptr);
    if (&zelt::Shell() == &shellHost_) zelt::SetShellHost(nullptr);
    // The kept dialogs go with the window, their owner.
    Forget(NewForm, this);
    Forget(SetZForm, this);
    Forget(PulseSetForm, this);
    Forget(OccamModelForm, this);
    if (MainForm == this) MainForm = nullptr;
}

// Every action, even one with a null handler, goes into commands_, so RunCommand disables and
// re-enables all of them together.
QAction* TMainForm::NewAction(const char* name, const QString& caption, Handler handler) {
    auto* action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    // The handler is a member pointer, and triggering always goes through RunCommand, never
    // straight to the handler.
    if (handler) connect(action, &QAction::triggered, this, [this, handler] { RunCommand(handler); });
    commands_.push_back(action);
    return action;
}

void TMainForm::BuildActions() {
    Open = NewAction("Open", "Open Model", &TMainForm::OpenExecute);
    SaveData = NewAction("SaveData", "Save Data", &TMainForm::SaveDataExecute);
    CalculateE0 = NewAction("CalculateE0", "Calculate E0(q)", &TMainForm::CalculateE0Execute);
    ChangeRES = NewAction("ChangeRES", "Change RES", &TMainForm::ChangeRESExecute);
    ChageWater = NewAction("ChageWater", "Chage Water", &TMainForm::ChageWaterExecute);
    ChangRange = NewAction("ChangRange", "Change Range", &TMainForm::ChangRangeExecute);
    ChangeConfig = NewAction("ChangeConfig", "Change Configure", &TMainForm::ChangeConfigExecute);
    InverseE = NewAction("InverseE", "InverseE", &TMainForm::InverseEExecute);
    // Declared in the list, run by nothing.
    PrintE0 = NewAction("PrintE0", "Print E0(Q)", nullptr);
    PrintPhase = NewAction("PrintPhase", "Print Phase", nullptr);
    CopyE0 = NewAction("CopyE0", "Copy E0(Q)", nullptr);
    CopyPhase = NewAction("CopyPhase", "Copy Phase", nullptr);
    About = NewAction("About", "About", nullptr);
    // In Qt action text, "&&" shows one literal ampersand.
    CheckHrz = NewAction("CheckHrz", "Check Hr&&Hz", nullptr);
    SaveA = NewAction("SaveA", "SaveA", nullptr);
    CheckAitken = NewAction("CheckAitken", "Check Aitken", nullptr);
    SelfCheck = NewAction("SelfCheck", "SelfCheck", nullptr);

    Open->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    SaveData->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    CalculateE0->setIcon(CurveIcon(false));
}

void TMainForm::BuildMenus() {
    const auto menu = [this](const char* name, const QString& title = QString()) {
        auto* m = new QMenu(title, this);
        m->setObjectName(QLatin1String(name));
        return m;
    };

    ParamPopmn = menu("ParamPopmn");
    // Separate actions for the same handlers, so this menu's items carry their own captions and
    // object names.
    ChangeWater1 = NewAction("ChangeWater1", "Change Water", &TMainForm::ChageWaterExecute);
    ChangeRES1 = NewAction("ChangeRES1", "Change RES", &TMainForm::ChangeRESExecute);
    ChangeConfigure1 = NewAction("ChangeConfigure1", "Change Configure", &TMainForm::ChangeConfigExecute);
    ResetZsection1 = NewAction("ResetZsection1", "Reset Z section", &TMainForm::ResetZsection1Click);
    ResetPulseParameter1 =
        NewAction("ResetPulseParameter1", "Reset Pulse Parameter", &TMainForm::ResetPulseParameter1Click);
    ParamPopmn->addActions({ChangeWater1, ChangeRES1, ChangeConfigure1, ResetZsection1, ResetPulseParameter1});

    PrintPopmn = menu("PrintPopmn");
    PrintEo1 = NewAction("PrintEo1", "Print Eo", &TMainForm::PrintEo1Click);
    PrintFI1 = NewAction("PrintFI1", "PrintFI", &TMainForm::PrintFI1Click);
    PrintPopmn->addActions({PrintEo1, PrintFI1});

    CopyPopmn = menu("CopyPopmn");
    CopyEo1 = NewAction("CopyEo1", "Copy Eo", &TMainForm::CopyEo1Click);
    CopyFI1 = NewAction("CopyFI1", "Copy FI", &TMainForm::CopyFI1Click);
    CopyPopmn->addActions({CopyEo1, CopyFI1});

    AuxToolsPopmn = menu("AuxToolsPopmn");
    CheckHzandHr1 = NewAction("CheckHzandHr1", "Check Hz and Hr", &TMainForm::CheckHzandHr1Click);
    // This item and the others with a null handler show and disable like the rest but do nothing
    // when chosen.
    SaveKernelforAnalysis1 = NewAction("SaveKernelforAnalysis1", "Save Kernel for Analysis", nullptr);
    CheckAitkenAccuracy1 =
        NewAction("CheckAitkenAccuracy1", "Check Aitken Accuracy", &TMainForm::CheckAitkenAccuracy1Click);
    KernelAtoXYZGrid1 = NewAction("KernelAtoXYZGrid1", "Kernel[A] to XYZ Grid", &TMainForm::KernelAtoXYZGrid1Click);
    AuxToolsPopmn->addActions({CheckHzandHr1, SaveKernelforAnalysis1, CheckAitkenAccuracy1});
    AuxToolsPopmn->addSeparator();
    AuxToolsPopmn->addAction(KernelAtoXYZGrid1);

    InvPopmn = menu("InvPopmn");
    ModelConstrains1 = NewAction("ModelConstrains1", "Model Constrains", &TMainForm::ModelConstrains1Click);
    AddGaussianNoise1 = NewAction("AddGaussianNoise1", "Add Gaussian Noise", &TMainForm::AddGaussianNoise1Click);
    TestOccam1 = NewAction("TestOccam1", "Occam's Inversion", &TMainForm::TestOccam1Click);
    InverseFreeSpace =
        NewAction("InverseFreeSpace", "Inverse with Free space model", &TMainForm::InverseFreeSpaceClick);
    InverseConductivityOccam = NewAction("InverseConductivityOccam", "Inverse with conductive model",
                                         &TMainForm::InverseConductivityOccamClick);
    InverseOptimalAlfa =
        NewAction("InverseOptimalAlfa", "Find optimal regularization parameter", &TMainForm::InverseOptimalAlfaClick);
    InvPopmn->addActions({ModelConstrains1, AddGaussianNoise1});
    InvPopmn->addSeparator();
    InvPopmn->addAction(TestOccam1);
    InvPopmn->addSeparator();
    InvPopmn->addActions({InverseFreeSpace, InverseConductivityOccam, InverseOptimalAlfa});

    PopupMenu1 = menu("PopupMenu1");
    PopupMenu1->addActions({Open, SaveData});
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(CalculateE0);
    PopupMenu1->addSeparator();
    PopupMenu1->addActions({ChangeRES, ChageWater});
    PopupMenu1->addSeparator();
    ChangeBackground1 = NewAction("ChangeBackground1", "Change Background", nullptr);
    PopupMenu1->addActions({ChangeBackground1, ChangRange});
    PopupMenu1->addSeparator();
    Print1 = menu("Print1", "Print");
    PrintE0Q1 = NewAction("PrintE0Q1", "Print E0(Q)", &TMainForm::PrintEo1Click);
    PrintPhase1 = NewAction("PrintPhase1", "Print Phase", &TMainForm::PrintFI1Click);
    CopyE0Q1 = NewAction("CopyE0Q1", "Copy E0(Q)", &TMainForm::CopyEo1Click);
    CopyPhase1 = NewAction("CopyPhase1", "Copy Phase", &TMainForm::CopyFI1Click);
    Print1->addActions({PrintE0Q1, PrintPhase1});
    Print1->addSeparator();
    Print1->addActions({CopyE0Q1, CopyPhase1});
    // addMenu returns the submenu's action; keeping it in commands_ disables the whole Print
    // submenu while a command runs.
    QAction* printItem = PopupMenu1->addMenu(Print1);
    commands_.push_back(printItem);
    PopupMenu1->addSeparator();
    Exit1 = NewAction("Exit1", "Exit", &TMainForm::Exit1Click);
    Exit1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    PopupMenu1->addAction(Exit1);
    // The window holds the item too, so its shortcut works without the menu open.
    addAction(Exit1);
}

QToolButton* TMainForm::NewToolButton(const char* name, QAction* action, const QString& hint, QMenu* menu) {
    action->setToolTip(hint);
    ToolBar1->addAction(action);
    // Qt makes a QToolButton for each action added to a tool bar; it is fetched here to be named
    // and styled.
    auto* button = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(action));
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    if (menu) {
        button->setMenu(menu);
        // With InstantPopup, a press opens the menu, so a button's own action (those given no
        // handler) is never run.
        button->setPopupMode(QToolButton::InstantPopup);
    }
    return button;
}

void TMainForm::BuildToolBar() {
    ToolBar1 = addToolBar("ToolBar1");
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->setIconSize(QSize(24, 24));
    // Hiding the toggle action, together with NoContextMenu on the window, leaves no way to hide
    // the tool bar.
    ToolBar1->toggleViewAction()->setVisible(false);
    setContextMenuPolicy(Qt::NoContextMenu);

    // An icon-only action with an empty caption, registered in commands_ like every other.
    const auto button = [this](const char* actionName, const QIcon& icon, Handler handler) {
        QAction* action = NewAction(actionName, QString(), handler);
        action->setIcon(icon);
        return action;
    };
    QStyle* s = style();
    ToolButton3 = NewToolButton("ToolButton3",
                                button("NewModel", s->standardIcon(QStyle::SP_FileIcon), &TMainForm::ToolButton3Click),
                                "New model");
    ToolButton1 = NewToolButton("ToolButton1", Open, "Open model");
    ToolBar1->addSeparator();
    ToolButton13 = NewToolButton("ToolButton13", SaveData, "Save results");
    ToolBar1->addSeparator();
    ToolButton17 = NewToolButton(
        "ToolButton17",
        button("ExitProgram", s->standardIcon(QStyle::SP_DialogCloseButton), &TMainForm::ToolButton17Click),
        "Exit Surface NMR");
    ToolBar1->addSeparator();
    ToolButton4 = NewToolButton("ToolButton4",
                                button("ChangeParameters", s->standardIcon(QStyle::SP_FileDialogDetailedView), nullptr),
                                "Change Parameters", ParamPopmn);
    ToolBar1->addSeparator();
    ToolButton5 =
        NewToolButton("ToolButton5", button("PrintResults", PrinterIcon(), nullptr), "Print results", PrintPopmn);
    ToolButton8 = NewToolButton("ToolButton8", button("CopyResults", CopyIcon(), nullptr), "Copy results", CopyPopmn);
    ToolBar1->addSeparator();
    ToolButton16 = NewToolButton("ToolButton16", button("AuxTools", ToolsIcon(), nullptr), "Aux Tools", AuxToolsPopmn);
    ToolBar1->addSeparator();
    // The tool bar reuses the CalculateE0 action of the popup menu, so disabling it covers both
    // places.
    ToolButton14 = NewToolButton("ToolButton14", CalculateE0, "Forward Modelling");
    ToolButton6 = NewToolButton("ToolButton6", button("Inverse", CurveIcon(true), nullptr), "Inverse", InvPopmn);
    ToolBar1->addSeparator();
    ToolButton15 = NewToolButton(
        "ToolButton15",
        button("AboutBox", s->standardIcon(QStyle::SP_MessageBoxInformation), &TMainForm::ToolButton15Click),
        "About...");
}

void TMainForm::BuildCharts() {
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName("Splitter1");
    Splitter1->setHandleWidth(6);
    Splitter1->setChildrenCollapsible(false);
    setCentralWidget(Splitter1);

    QFont titleFont;
    titleFont.setFamilies({"Arial", "Liberation Sans", "DejaVu Sans"});
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    QLinearGradient background(0, 0, 0, 1);
    // ObjectMode makes the gradient's 0 to 1 span cover each painted background, top to bottom,
    // light blue to white.
    background.setCoordinateMode(QGradient::ObjectMode);
    background.setColorAt(0, QColor(215, 225, 240));
    background.setColorAt(1, Qt::white);

    // titleFont and background are captured by reference; this is valid because the lambda is only
    // called within this function.
    const auto chart = [&](const char* name, const QString& title, const QString& leftTitle) {
        auto* c = new platform::TChart(Splitter1);
        c->setObjectName(QLatin1String(name));
        c->chart()->setTitle(title);
        c->chart()->setTitleFont(titleFont);
        c->chart()->setTitleBrush(Qt::blue);
        c->chart()->setBackgroundBrush(background);
        c->chart()->setBackgroundRoundness(0);
        c->BottomAxis()->setTitleText("Pulse Moment(I*t)(/A*ms)");
        c->LeftAxis()->setTitleText(leftTitle);
        c->setContextMenuPolicy(Qt::CustomContextMenu);
        // A right click on either chart opens the main popup at the clicked point, mapped to
        // screen coordinates.
        connect(c, &QWidget::customContextMenuRequested, this,
                [this, c](const QPoint& at) { PopupMenu1->popup(c->mapToGlobal(at)); });
        return c;
    };
    // A line series with round points. Pointer sizes count from the centre: a
    // circle of size 2 has radius 2 (a line series' marker size is the
    // radius), a square of size 3 spans 7 pixels (a scatter series' marker
    // size is the side).
    const auto line = [](const char* name, const QString& title) {
        auto* s = new QLineSeries;
        s->setObjectName(QLatin1String(name));
        s->setName(title);
        s->setColor(Qt::red);
        s->setPointsVisible(true);
        s->setMarkerSize(2);
        return s;
    };

    E0Chart = chart("E0Chart", "Surface NMR E0", "E0(Q)(/nV)");
    E0Chart->chart()->setPlotAreaBackgroundVisible(false);
    Series1 = line("Series1", "Series1");
    Series3 = new QScatterSeries;
    Series3->setObjectName("Series3");
    Series3->setName("Series3");
    Series3->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    // Green squares 7 pixels wide; hidden at start and by forward modelling, and shown after an
    // accuracy check is taken.
    Series3->setMarkerSize(7);
    Series3->setColor(Qt::green);
    Series3->setBorderColor(Qt::green);
    E0Chart->AddSeries(Series1);
    E0Chart->AddSeries(Series3);

    FIChart = chart("FIChart", "Phase of Surface NMR", "Phase(/degree)");
    FIChart->chart()->setPlotAreaBackgroundBrush(Qt::white);
    FIChart->chart()->setPlotAreaBackgroundVisible(true);
    Series2 = line("Series2", "FISeries");
    FIChart->AddSeries(Series2);
    // The phase axis starts at -50 to 400 degrees; ChangRangeExecute can change it.
    FIChart->SetRange(FIChart->LeftAxis(), -50, 400);

    Splitter1->addWidget(E0Chart);
    Splitter1->addWidget(FIChart);
    // The right chart gets what remains after 313 pixels and the 6-pixel handle: 657 - 313 - 6 =
    // 338, and never less than 1.
    Splitter1->setSizes({313, std::max(1, width() - 313 - 6)});
}

void TMainForm::FormCreate() { Series3->hide(); }

void TMainForm::SetCommandsEnabled(bool enabled) {
    for (QAction* action : commands_) action->setEnabled(enabled);
}

void TMainForm::RunCommand(Handler handler) {
    // Commands call processEvents, and a trigger delivered then must not start a second command
    // inside the first.
    if (busy_) return;
    busy_ = true;
    SetCommandsEnabled(false);
    platform::Guard([this, handler] { (this->*handler)(); });
    SetCommandsEnabled(true);
    busy_ = false;
    if (closePending_) {
        // Cleared before close(), which calls closeEvent at once; busy_ is already false, so the
        // close is accepted.
        closePending_ = false;
        close();
    }
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // The window cannot close during a command. The request is remembered, the event ignored, and
    // RunCommand closes the window afterwards.
    if (busy_) {
        // The running command owns the set-up and its engine objects: the
        // window closes when it has ended.
        closePending_ = true;
        event->ignore();
        return;
    }
    // The set-up goes with the window; nothing is saved.
    event->accept();
}

void TMainForm::RefreshCharts() {
    Series1->clear();
    Series2->clear();
    E0Chart->SetFoot({});
    // The vector has max(PulseCount, 0) entries, so phase[i] is valid for every i the loop visits.
    const std::vector<double> phase = PhasesInDegrees(Setup);
    for (int i = 0; i < Setup.PulseCount; ++i) {
        const double q = PulseMoment(i);
        platform::AddSorted(Series1, q, Setup.AmplitudeNanoVolt(i));
        // The E0 series gets every pulse; the phase series only those with a finite phase.
        if (std::isfinite(phase[i])) platform::AddSorted(Series2, q, phase[i]);
    }
    E0Chart->Refresh();
    FIChart->Refresh();
    // The layer lines share the foot's bounded room; those that do not fit
    // are counted in a last line.
    const QStringList description = ModelDescription(Setup);
    // The first ModelDescriptionHeading lines stay fixed; the rest are the layer lines. %1
    // receives how many of those did not fit.
    FIChart->SetFoot(description.mid(0, ModelDescriptionHeading), description.mid(ModelDescriptionHeading),
                     "... and %1 more layers");
}

std::unique_ptr<zelt::TZELT> TMainForm::NewForwardModel() const { return zelt::NewForwardModel(Setup); }

std::unique_ptr<TInCal> TMainForm::ShowProgress(const QString& taskText) {
    auto progress = std::make_unique<TInCal>(this);
    if (!taskText.isEmpty()) {
        progress->Label1->setText(taskText);
        progress->Label1->update();
    }
    // Beside the main window's right edge, frame level with frame; moved back
    // onto the screen where that would put it off (beside a window that fills
    // the screen it would not be seen). Its frame is taken to be as wide as
    // the main window's, which it is not yet known to be before it shows.
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    // The main window's border widths, one per side, e.g. a frame left at 100 and a client left at
    // 108 give a left width of 8.
    const QMargins decoration(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                              frame.bottom() - client.bottom());
    // The box starts one pixel right of the main frame, level with its top. Its outer size is its
    // client size grown by the main window's borders.
    QRect place(QPoint(frame.right() + 1, frame.top()), progress->size().grownBy(decoration));
    if (QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        // The box can only move left or up, never right or down: an area right of 1919 and a box
        // right of 2100 move it 181 pixels left.
        place.moveRight(std::min(place.right(), area.right()));
        place.moveBottom(std::min(place.bottom(), area.bottom()));
    }
    progress->ShowAt(place.topLeft());
    // Lets the progress box paint before the blocking work that follows starts.
    QCoreApplication::processEvents();
    return progress;
}

namespace {

// Replaces the pulses by one per current, each of the standard length; E0 becomes zero.
void SetPulses(zelt::SoundingSetup& setup, const std::vector<double>& currents) {
    setup.ReplacePulseArrays(int(currents.size()));
    for (std::size_t i = 0; i < currents.size(); ++i) {
        // Pulse i takes current i, so the pulse order is the order of `currents`.
        setup.Current[i] = currents[i];
        setup.PulseLength[i] = zelt::kStandardPulseLength;
    }
}

// A set-up edited in a dialog replaces the set-up when it keeps to the
// set-up's limits; otherwise the breach is shown and nothing changes.
bool TakeSetup(zelt::SoundingSetup& setup, zelt::SoundingSetup&& next) {
    // The whole edited set-up is checked; an empty error text means it keeps to every limit.
    const platform::Utf8Text error = zelt::SetupLimitError(next);
    if (!error.empty()) {
        platform::ShowMessage(ToQString(error));
        return false;
    }
    // The set-up is replaced only on success, so a refused edit leaves it exactly as it was.
    setup = std::move(next);
    return true;
}

}  // namespace

// --- Files -------------------------------------------------------------------

void TMainForm::OpenExecute() {
    if (!OpenDialog1.Execute(this)) return;
    const std::string name = platform::FileSystemName(OpenDialog1.FileName);
    // Index 1 loads only the model; the charts are not refreshed. Sounding data replaces the
    // curves and redraws them.
    if (OpenDialog1.FilterIndex == 1) {
        // The curves shown stay those of the set-up before, until the next calculation.
        zelt::ReadModelFile(name, Setup);
        return;
    }
    zelt::OpenSoundingData(name, Setup);
    RefreshCharts();
}

void TMainForm::SaveDataExecute() {
    if (!SaveDialog1.Execute(this)) return;
    const std::string name = platform::FileSystemName(SaveDialog1.FileName);
    switch (SaveDialog1.FilterIndex) {
    case 2:
        zelt::WriteModelFile(name, Setup);
        break;
    case 3:
        zelt::ExportInversionFiles(name, Setup);
        break;
    default:
        zelt::SaveResultTable(name, Setup);
        break;
    }
}

void TMainForm::KernelAtoXYZGrid1Click() {
    // Preselects the third filter, the text files, before the dialog opens.
    OpenDialog1.FilterIndex = 3;
    if (!OpenDialog1.Execute(this)) return;
    zelt::ConvertMatrixToGrid(platform::FileSystemName(OpenDialog1.FileName));
}

// --- Modelling ---------------------------------------------------------------

void TMainForm::CalculateE0Execute() {
    std::unique_ptr<TInCal> progress = ShowProgress();
    std::unique_ptr<zelt::TZELT> model = NewForwardModel();
    // Lets the progress box repaint before and after the blocking forward calculation.
    QCoreApplication::processEvents();
    const bool computed = model->ForwardE0();
    QCoreApplication::processEvents();
    // The error text is taken before the model object is destroyed below.
    const platform::Utf8Text error = model->ErrorText();
    // The set-up's E0 changes only on success; after a failure it keeps the values it had.
    if (computed) model->GetE0(Setup.ReE0.data(), Setup.ImE0.data());
    // The model and progress box go before any message, so the message is not shown under the
    // progress box.
    model.reset();
    progress.reset();
    if (!computed) {
        platform::ShowMessage(ToQString(error));
        return;
    }
    Series3->hide();
    RefreshCharts();
}

namespace {

// The layer table of the resistivity layers (with Load) or the water layers:
// `header` names the columns, `rows` holds the values of each layer. On
// Accept the count and every value are read first; a count outside the table's
// limit is refused with a message, a value that is no number raises the
// conversion error, and in both cases nothing is returned.
std::optional<std::vector<std::vector<double>>> EditLayers(bool resistivity, const QStringList& header,
                                                           const std::vector<std::vector<double>>& rows) {
    TParameterForm form(nullptr);
    platform::TStringGrid* grid = form.StringGrid1;
    if (resistivity) {
        form.Load->show();
        form.ResOrWater->setText("ResisLayerNumber:");
    } else {
        form.ResOrWater->setText("WaterLayerNumber:");
        // Only the water table gets this limit; the resistivity table keeps the form's own.
        form.SetLayerLimit(MaxWaterLayers);
    }
    const int columns = int(header.size());
    form.Edit1->setText(QString::number(rows.size()));
    grid->SetColCount(columns);
    // One header row plus one row per layer.
    grid->SetRowCount(int(rows.size()) + 1);
    // The water table's four columns share the grid's width within its frame
    // and scroll bar, so none of them lies under the scroll bar.
    if (!resistivity) grid->SetDefaultColWidth(grid->ClientWidth() / columns);
    grid->SetRowTexts(0, header);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Column 0 numbers the layers from 1; their values follow from column 1.
        QStringList texts{QString::number(i + 1)};
        for (double v : rows[i]) texts << platform::FloatToText(v);
        grid->SetRowTexts(int(i) + 1, texts);
    }
    if (form.ShowModal() != platform::mrOk) return std::nullopt;

    // The count comes from the edit box, not from the rows shown, so a count changed there decides
    // how many rows are read.
    const int n = platform::TextToInt(form.Edit1->text());
    if (!form.CountFits(n)) return std::nullopt;
    // One row per layer and one value per column after the first: the water table's four columns
    // give three values per layer.
    std::vector<std::vector<double>> values(n, std::vector<double>(columns - 1));
    for (int i = 0; i < n; ++i) {
        for (int c = 1; c < columns; ++c) values[i][c - 1] = platform::TextToFloat(grid->Cell(c, i + 1));
    }
    return values;
}

// The resistivity layers (resistivity, thickness; with Load) or the water
// layers (water content, top, thickness) of the set-up in the layer table; the
// set-up takes what is accepted when it keeps to its limits.
void EditLayerTable(zelt::SoundingSetup& setup, bool resistivity) {
    using zelt::KorBase;
    using Column = double(KorBase::*)[zelt::kMaxLayers];
    // Pointers to the layer arrays, in the order of the table's value columns: rho and h, or
    // water, ztop (shown as "Depth") and thick.
    const std::vector<Column> columns = resistivity
                                            ? std::vector<Column>{&KorBase::rho, &KorBase::h}
                                            : std::vector<Column>{&KorBase::water, &KorBase::ztop, &KorBase::thick};
    int KorBase::*count = resistivity ? &KorBase::nRes : &KorBase::nWater;
    // A negative stored count gives an empty table.
    std::vector<std::vector<double>> rows(static_cast<std::size_t>(std::max(setup.Model.*count, 0)));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (Column column : columns) rows[i].push_back((setup.Model.*column)[i]);
    }
    const QStringList header =
        resistivity ? QStringList{"", "Res", "Thick"} : QStringList{"", "Water", "Depth", "Thick"};
    const auto edited = EditLayers(resistivity, header, rows);
    if (!edited) return;
    zelt::SoundingSetup next = setup;
    next.Model.*count = int(edited->size());
    for (std::size_t i = 0; i < edited->size(); ++i) {
        // Column k of each edited row goes to the k-th array of `columns`, the same order used to
        // fill the table.
        for (std::size_t k = 0; k < columns.size(); ++k) (next.Model.*columns[k])[i] = (*edited)[i][k];
    }
    // A refused result shows its message and leaves the set-up as it was.
    TakeSetup(setup, std::move(next));
}

}  // namespace

void TMainForm::ChangeRESExecute() { EditLayerTable(Setup, true); }

void TMainForm::ChageWaterExecute() { EditLayerTable(Setup, false); }

void TMainForm::ChangRangeExecute() {
    TOKBottomDlg dialog(this);
    if (dialog.ShowModal() != platform::mrOk) return;
    // uEdit holds the top of the phase axis, dEdit its bottom.
    const double max = platform::TextToFloat(dialog.uEdit->text());
    const double min = platform::TextToFloat(dialog.dEdit->text());
    // The chart is redrawn only when SetRange accepts the range; otherwise the refusal is shown.
    const platform::RangeFault fault = FIChart->SetRange(FIChart->LeftAxis(), min, max);
    if (fault != platform::RangeFault::None) {
        platform::ShowMessage(RangeRefusal(fault));
        return;
    }
    FIChart->Refresh();
}

void TMainForm::ChangeConfigExecute() {
    TConfigForm form(this);
    form.EditD->setText(platform::FloatToText(Setup.LoopRadius));
    // The set-up keeps tesla and radians; the dialog shows nT and degrees. A B0 of 5e-5 T shows as
    // 50000.
    form.EditM->setText(platform::FloatToText(Setup.B0 * 1e9));
    form.EditA->setText(platform::FloatToText(zelt::ToDegrees(Setup.Inclination)));
    if (Setup.PulseCount > 0) {
        // The first pulse's length is shown in ms with three decimals: 0.04 s shows as "40.000".
        form.EditTau->setText(platform::FormatFloatText("#0.000", Setup.PulseLength[0] * 1000));
    }
    if (form.ShowModal() != platform::mrOk) return;

    const double radius = platform::TextToFloat(form.EditD->text());
    const double field = platform::TextToFloat(form.EditM->text()) * 1e-9;
    const double inclination = zelt::FromDegrees(platform::TextToFloat(form.EditA->text()));
    const double durationMs = platform::TextToFloat(form.EditTau->text());
    // The duration is checked against its limit in ms, before it is converted.
    if (!zelt::Fits(durationMs, zelt::kPulseLengthLimit)) {
        platform::ShowMessage(ToQString(zelt::LimitText("The current duration", zelt::kPulseLengthLimit)));
        return;
    }
    const float tau = zelt::PulseLengthFromDialog(durationMs);
    // Written as !(tau > 0) so that NaN is refused too.
    if (!(tau > 0)) {
        platform::ShowMessage("The current duration must be larger than 0 ms!");
        return;
    }
    zelt::SoundingSetup next = Setup;
    next.LoopRadius = radius;
    next.B0 = field;
    next.Inclination = inclination;
    next.SetPulseLengthKeepingMoments(tau);
    TakeSetup(Setup, std::move(next));
}

void TMainForm::ToolButton3Click() {
    TNewForm* form = Renew(NewForm, this);
    if (form->ShowModal() != platform::mrOk) return;

    const double radius = platform::TextToFloat(form->LOOPR->text());
    const double field = platform::TextToFloat(form->MAG->text()) * 1e-9;
    const double inclination = zelt::FromDegrees(platform::TextToFloat(form->DEC->text()));
    // The layer counts come from the dialog's position controls, and each bounds how many grid
    // rows are read.
    const int nRes = form->RN->Position();
    const int nWater = form->WN->Position();
    zelt::SoundingSetup next = Setup;
    zelt::KorBase& model = next.Model;
    model.nRes = nRes;
    for (int i = 0; i < nRes; ++i) {
        model.rho[i] = platform::TextToFloat(form->RH->Cell(1, i + 1));
        model.h[i] = platform::TextToFloat(form->RH->Cell(2, i + 1));
    }
    model.nWater = nWater;
    for (int i = 0; i < nWater; ++i) {
        model.water[i] = platform::TextToFloat(form->WH->Cell(1, i + 1));
        // In WH, column 2 holds the thickness and column 3 the top, the reverse of the set-up's
        // field order.
        model.ztop[i] = platform::TextToFloat(form->WH->Cell(3, i + 1));
        model.thick[i] = platform::TextToFloat(form->WH->Cell(2, i + 1));
    }
    next.LoopRadius = radius;
    next.B0 = field;
    next.Inclination = inclination;

    // 20 pulses of 0.04 s, from 3 A to 200 A in equal ratios. E0 is undefined
    // until it is computed again; the charts keep the old curve.
    std::vector<double> currents(20);
    // The second argument is the ratio of last to first current, 200 / 3 ≈ 66.67, as
    // ResetPulseParameter1Click passes hi / lo.
    for (int i = 0; i < 20; ++i) currents[i] = zelt::LogSpacedCurrent(3.0, 66.66666666666667, i, 20);
    try {
        SetPulses(next, currents);
    } catch (const std::bad_alloc&) {
        // The button pressed is not read; both continue the same way.
        platform::MessageBox(nullptr, QStringLiteral("内存分配错误!"), ToQString(zelt::texts::kHintCaption),
                             platform::MsgButtons::OKCancel);
        // The model read from the dialog is taken all the same, with the pulses as they were.
    }
    TakeSetup(Setup, std::move(next));
}

void TMainForm::ResetZsection1Click() {
    std::unique_ptr<zelt::TZELT> model = NewForwardModel();
    // Fills Setup.DZ with the model's cell thicknesses before the dialog opens, so they stay even
    // if the dialog is cancelled.
    model->GetCellThickness(Setup.ZCount, Setup.DZ.data());
    TSetZForm* form = Renew(SetZForm, this);
    form->SG->SetRowCount(Setup.ZCount + 1);
    form->SG->SetRowTexts(0, {"#", "delZ"});
    for (int i = 0; i < Setup.ZCount; ++i) {
        form->SG->SetRowTexts(i + 1, {QString::number(i + 1), platform::FormatFloatText("##0.0", Setup.DZ[i])});
    }
    if (form->ShowModal() != platform::mrOk) return;

    // Zero-filled: entries from ZCount up stay 0.
    std::array<double, zelt::kMaxDepthCells> dz{};
    for (int i = 0; i < Setup.ZCount; ++i) dz[i] = platform::TextToFloat(form->SG->Cell(1, i + 1));
    // The model checks the new thicknesses first. Setup.DZ changes only when it accepts them, and
    // E0 only when the forward run succeeds.
    if (!model->SetCellThickness(Setup.ZCount, dz.data())) {
        platform::ShowMessage(ToQString(model->ErrorText()));
        return;
    }
    Setup.DZ = dz;
    if (!model->ForwardE0()) {
        platform::ShowMessage(ToQString(model->ErrorText()));
        return;
    }
    model->GetE0(Setup.ReE0.data(), Setup.ImE0.data());
    model.reset();
    RefreshCharts();
}

void TMainForm::ResetPulseParameter1Click() {
    TPulseSetForm* form = Renew(PulseSetForm, this);
    if (form->ShowModal() != platform::mrOk) return;

    // IMode item 0 is the linear mode; any other item is logarithmic.
    const int n = form->IQUD->Position();
    const double lo = platform::TextToFloat(form->MinI->text());
    const double hi = platform::TextToFloat(form->MaxI->text());
    const bool logarithmic = form->IMode->ItemIndex() != 0;
    if (n < 1 || n > zelt::kMaxPulses) {
        platform::ShowMessage(QString("The number of pulses must be from 1 to %1!").arg(zelt::kMaxPulses));
        return;
    }
    // Both ends must be positive; written this way, a NaN end fails too.
    if (logarithmic && !(lo > 0 && hi > 0)) {
        platform::ShowMessage("Currents of the logarithmic mode must be larger than 0 A!");
        return;
    }
    // One pulse takes the minimum current.
    std::vector<double> currents(n, lo);
    for (int i = 1; i < n; ++i) {
        // Linear example: n = 3, lo = 10, hi = 30 give 10, 20, 30 A.
        currents[i] = logarithmic ? zelt::LogSpacedCurrent(lo, hi / lo, i, n) : i * (hi - lo) / (n - 1) + lo;
    }
    zelt::SoundingSetup next = Setup;
    SetPulses(next, currents);
    TakeSetup(Setup, std::move(next));
}

void TMainForm::CheckHzandHr1Click() {
    // Larmor frequency in Hz; the gyromagnetic ratio is held in single precision.
    const double frequency = double(float(zelt::kGyromagnetic)) * Setup.B0 * (1 / (2 * zelt::kPi));
    // Uses the first pulse's current, or 0 when there are no pulses.
    const double current = Setup.PulseCount > 0 ? Setup.Current[0] : 0.0;
    // Each check replaces the previous form.
    delete hrhzForm_;
    hrhzForm_ = new TCalculateHrHzForm(this, Setup.LoopRadius, Setup.Model, current, frequency);
    hrhzForm_->ShowModal();
}

void TMainForm::ModelConstrains1Click() {
    TOccamModelForm* form = Renew(OccamModelForm, this);
    // Dialog items are offset by 2 from ConstrainMode: mode 3 selects item 1. When nothing is
    // selected after OK (item -1), the mode stays.
    form->Mode->SetItemIndex(Setup.ConstrainMode - 2);
    if (form->ShowModal() != platform::mrOk) return;
    const int item = form->Mode->ItemIndex();
    if (item >= 0) Setup.ConstrainMode = item + 2;
}

void TMainForm::AddGaussianNoise1Click() {
    // Shown cut toward zero, so 12.7 shows as 12. A reply is read back as a full float.
    double shown = std::trunc(Setup.NoiseLevel);
    // trunc(-0.4) is -0, which compares equal to 0; assigning 0 removes the sign.
    if (shown == 0) shown = 0;  // no "-0"
    QString answer = platform::FloatToText(shown);
    if (!platform::InputQuery("Surface NMR...", "Noise Level:", answer)) return;
    Setup.NoiseLevel = platform::TextToFloat(answer);
}

// --- Kernel accuracy check -----------------------------------------------------

namespace {

void RefusePulseIndex(const QString& index, int pulseCount) {
    // With 20 pulses, the message says 0 to 19.
    platform::ShowMessage(
        QString("There is no pulse with index %1: the pulses are numbered 0 to %2.").arg(index).arg(pulseCount - 1));
}

// A pulse index outside the pulses is refused with a message.
bool PulseIndexFits(int index, int pulseCount) {
    if (index >= 0 && index < pulseCount) return true;
    RefusePulseIndex(QString::number(index), pulseCount);
    return false;
}

}  // namespace

void TMainForm::CheckAitkenAccuracy1Click() {
    QString answer = "10";
    if (!platform::InputQuery("Tessaro Hint...", QStringLiteral("检查脉冲强度脚标"), answer)) return;
    // An answer that is no integer means pulse 10; an integer too large for
    // any index is refused like every index beyond the pulses.
    int pulse = 10;
    // Only an integer beyond int's range is refused here; other unreadable replies keep pulse 10,
    // which the pulse check below still tests.
    if (platform::ReadInteger(answer.toStdString(), pulse) == platform::IntegerReading::BeyondRange) {
        RefusePulseIndex(QString::fromStdString(zelt_base::Excerpt(answer.trimmed().toStdString())), Setup.PulseCount);
        return;
    }
    if (!PulseIndexFits(pulse, Setup.PulseCount)) return;
    std::unique_ptr<zelt::TZELT> model = NewForwardModel();
    // Nothing changes when the check reports failure.
    if (!RunAccuracyCheck(*model, pulse)) return;
    // The E0 of the check's test model, when the set-up can hold it.
    zelt::SoundingSetup next = Setup;
    // Written into a copy, so the set-up takes the check's E0 only through TakeSetup's limit
    // check.
    model->GetE0(next.ReE0.data(), next.ImE0.data());
    model.reset();
    if (!TakeSetup(Setup, std::move(next))) return;
    // The squares are shown and the charts redrawn only when the set-up has taken the new E0.
    Series3->show();
    RefreshCharts();
}

void TMainForm::InverseEExecute() {
    // Runs the accuracy check for pulse 0; it needs at least one pulse and leaves the set-up
    // unchanged.
    if (!PulseIndexFits(0, Setup.PulseCount)) return;
    std::unique_ptr<zelt::TZELT> model = NewForwardModel();
    RunAccuracyCheck(*model, 0);
}

// --- Printing, copying, about, closing -------------------------------------------

void TMainForm::PrintChart(platform::TChart* chart) {
    // A failed print shows the message.
    if (!chart->Print()) platform::ShowMessage("No Printer");
}

void TMainForm::PrintEo1Click() { PrintChart(E0Chart); }

void TMainForm::PrintFI1Click() { PrintChart(FIChart); }

void TMainForm::CopyEo1Click() { E0Chart->CopyToClipboard(); }

void TMainForm::CopyFI1Click() { FIChart->CopyToClipboard(); }

void TMainForm::ToolButton15Click() {
    // A new box each time, without a parent; assigning to the unique_ptr deletes the one before.
    aboutBox_ = std::make_unique<TAboutZELT>(nullptr);
    aboutBox_->ShowModal();
}

// Both exit routes go through close(), so during a command the close waits for it to end.
void TMainForm::ToolButton17Click() { close(); }

void TMainForm::Exit1Click() { close(); }
