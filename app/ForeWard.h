#pragma once
// The program's main window: the sounding set-up, the E0 amplitude and phase
// charts against pulse moment, and every command: the tool bar, its drop-down
// menus, the charts' pop-up menu and the action list.
//
// Every command runs to its end on the GUI thread. While one runs, the window
// processes messages (the progress window's heartbeat, the engine's host
// hook), so the commands are disabled meanwhile: a command started while
// another runs is refused, and closing the window waits for the running
// command to end.
#include "app/QtShellHost.h"
#include "engine/TZELT.h"
#include "platform/qt/Chart.h"
#include "platform/qt/Dialogs.h"
#include "platform/qt/QtHost.h"
#include "shell/SoundingSetup.h"

#include <QAction>
#include <QLineSeries>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QScatterSeries>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <memory>
#include <vector>

class TAboutZELT;
class TCalculateHrHzForm;
class TInCal;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // Builds the window with the default sounding and installs the engine's
    // host hook and the shell host (Qt message boxes, event processing).
    explicit TMainForm(QWidget* owner = nullptr);
    ~TMainForm() override;

    // Tool bar, left to right.
    QToolBar* ToolBar1;
    QToolButton* ToolButton3;   // "New model"
    QToolButton* ToolButton1;   // "Open model"
    QToolButton* ToolButton13;  // "Save results"
    QToolButton* ToolButton17;  // "Exit Surface NMR"
    QToolButton* ToolButton4;   // "Change Parameters": ParamPopmn
    QToolButton* ToolButton5;   // "Print results": PrintPopmn
    QToolButton* ToolButton8;   // "Copy results": CopyPopmn
    QToolButton* ToolButton16;  // "Aux Tools": AuxToolsPopmn
    QToolButton* ToolButton14;  // "Forward Modelling": CalculateE0
    QToolButton* ToolButton6;   // "Inverse": InvPopmn
    QToolButton* ToolButton15;  // "About..."

    // Action list.
    QAction* Open;
    QAction* SaveData;
    QAction* CalculateE0;
    QAction* ChangeRES;
    QAction* ChageWater;
    QAction* ChangRange;
    QAction* ChangeConfig;
    QAction* InverseE;
    QAction* PrintE0;
    QAction* PrintPhase;
    QAction* CopyE0;
    QAction* CopyPhase;
    QAction* About;
    QAction* CheckHrz;
    QAction* SaveA;
    QAction* CheckAitken;
    QAction* SelfCheck;

    // Menus and the items that do not stand for an action of the list.
    QMenu* ParamPopmn;
    QAction* ChangeWater1;
    QAction* ChangeRES1;
    QAction* ChangeConfigure1;
    QAction* ResetZsection1;
    QAction* ResetPulseParameter1;
    QMenu* PrintPopmn;
    QAction* PrintEo1;
    QAction* PrintFI1;
    QMenu* CopyPopmn;
    QAction* CopyEo1;
    QAction* CopyFI1;
    QMenu* AuxToolsPopmn;
    QAction* CheckHzandHr1;
    QAction* SaveKernelforAnalysis1;
    QAction* CheckAitkenAccuracy1;
    QAction* KernelAtoXYZGrid1;
    QMenu* InvPopmn;
    QAction* ModelConstrains1;
    QAction* AddGaussianNoise1;
    QAction* TestOccam1;
    QAction* InverseFreeSpace;
    QAction* InverseConductivityOccam;
    QAction* InverseOptimalAlfa;
    QMenu* PopupMenu1;
    QAction* ChangeBackground1;
    QMenu* Print1;
    QAction* PrintE0Q1;
    QAction* PrintPhase1;
    QAction* CopyE0Q1;
    QAction* CopyPhase1;
    QAction* Exit1;  // Alt+X

    // Charts: amplitude (nV) and phase (degrees) against pulse moment (A·ms).
    QSplitter* Splitter1;
    platform::TChart* E0Chart;
    platform::TChart* FIChart;
    QLineSeries* Series1;     // E0Chart: amplitude; the observed data of the Occam commands
    QScatterSeries* Series3;  // E0Chart: fitted or theoretical amplitudes of the inversions
    QLineSeries* Series2;     // FIChart: continuous phase

    platform::TOpenDialog OpenDialog1;
    platform::TSaveDialog SaveDialog1;

    // The sounding set-up, owned for the window's life.
    zelt::SoundingSetup Setup;

    // The one redraw of both charts from the set-up: amplitude and phase of
    // every pulse, and the model description in the phase chart's foot.
    void RefreshCharts();

    // True while a command runs.
    bool Busy() const { return busy_; }

    // OnCreate: Series3 starts hidden.
    void FormCreate();

    // Commands (the handlers of the tool bar, the menus and the action list).
    void ToolButton3Click();
    void ToolButton15Click();
    void ToolButton17Click();
    void Exit1Click();
    void OpenExecute();
    void SaveDataExecute();
    void KernelAtoXYZGrid1Click();
    void CalculateE0Execute();
    void ChangeRESExecute();
    void ChageWaterExecute();
    void ChangRangeExecute();
    void ChangeConfigExecute();
    void ResetZsection1Click();
    void ResetPulseParameter1Click();
    void PrintEo1Click();
    void PrintFI1Click();
    void CopyEo1Click();
    void CopyFI1Click();
    void CheckHzandHr1Click();
    void ModelConstrains1Click();
    void AddGaussianNoise1Click();
    void CheckAitkenAccuracy1Click();
    void InverseEExecute();

    // The inversion commands (app/ForeWardInverse.cpp).
    void InverseFreeSpaceClick();
    void InverseOptimalAlfaClick();
    void InverseConductivityOccamClick();
    void TestOccam1Click();

    // What the commands share.
    // A forward model of the set-up: inclination, field, the pulses, the loop
    // radius and a copy of the earth model.
    std::unique_ptr<zelt::TZELT> NewForwardModel() const;
    // Shows the progress window beside the main window (task text replaced
    // when not empty) and lets the application process pending messages once.
    // The command deletes it when its computation is done.
    std::unique_ptr<TInCal> ShowProgress(const QString& taskText = QString());
    // Pulse moment of pulse i, A·ms.
    double PulseMoment(int i) const { return Setup.PulseMoment(i); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The kernel accuracy check on a new forward model of the set-up for pulse
    // index `pulse` (app/ForeWardAccuracy.cpp); false when it did not run.
    bool RunAccuracyCheck(zelt::TZELT& model, int pulse);

    using Handler = void (TMainForm::*)();
    // Runs a command unless another runs; the commands are disabled meanwhile
    // and a close asked for during it follows its end. Exceptions end up in the
    // exception box.
    void RunCommand(Handler handler);
    // An action with an object name and a caption that runs `handler` (none:
    // an action that does nothing); it is disabled while a command runs.
    QAction* NewAction(const char* name, const QString& caption, Handler handler);
    // A tool bar button for an action, with its hint; a menu makes it drop down.
    QToolButton* NewToolButton(const char* name, QAction* action, const QString& hint, QMenu* menu = nullptr);
    void SetCommandsEnabled(bool enabled);
    void BuildActions();
    void BuildMenus();
    void BuildToolBar();
    void BuildCharts();
    // The chart's whole picture on one page; "No Printer" when that fails.
    void PrintChart(platform::TChart* chart);

    platform::QtHostHook hostHook_;
    QtShellHost shellHost_;
    std::vector<QAction*> commands_;
    bool busy_ = false;
    bool closePending_ = false;
    // Dialogs that stay after their command; a new run replaces the last one.
    QPointer<TCalculateHrHzForm> hrhzForm_;
    std::unique_ptr<TAboutZELT> aboutBox_;
};

// The lines of the model description under the phase chart: three heading
// lines (the title, the loop radius, the number of resistivity layers), then
// one line per resistivity layer.
QStringList ModelDescription(const zelt::SoundingSetup& setup);
constexpr int ModelDescriptionHeading = 3;

// The main window, made at start-up.
extern TMainForm* MainForm;
