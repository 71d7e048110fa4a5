// The four inversion commands of the main window, each run as the user runs
// it from the "Inverse" menu on the default sounding (offscreen; dialogs and
// prompts answered with their defaults, the method chosen as the argument):
// - the free-space inversion, for each of the six methods;
// - the search of the regularisation factor (51 library loads and solves);
// - the own Occam inversion (second difference, at most 5 iterations);
// - the Occam loop through the library (smooth mode).
// Everything the command does is timed: the progress window, the engine
// object with its kernel, the inversion, the drawing and the files. The Occam
// commands invert the E0 that Calculate E0(q) computed before the timing.
#include "app/ForeWard.h"
#include "app/InvP.h"
#include "platform/qt/TestDriver.h"

#include <benchmark/benchmark.h>
#include <QApplication>

#include <memory>

namespace {

// A main window with the default sounding, its message boxes and prompts
// answered by a recorder. It brings the application object up (offscreen
// unless another platform is set) when none is running, and takes it down
// with it, so other benchmarks of the program may make their own.
class Window {
public:
    Window() {
        if (!QCoreApplication::instance()) {
            if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
            application_ = std::make_unique<QApplication>(argc_, argv_);
        }
        dialogs = std::make_unique<platform::DialogRecorder>();
        driver = std::make_unique<platform::ModalDriver>();
        form = std::make_unique<TMainForm>();
        form->show();
        QCoreApplication::processEvents();
    }
    void RecalculateE0() {
        form->CalculateE0->trigger();
        dialogs->records.clear();
    }

private:
    int argc_ = 1;
    char name_[11] = "zelt_bench";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;

public:
    // Made after the application and gone before it, the window first.
    std::unique_ptr<platform::DialogRecorder> dialogs;
    std::unique_ptr<platform::ModalDriver> driver;
    std::unique_ptr<TMainForm> form;
};

// The inversion dialog answered with the method and its default factor.
void AnswerInversionDialog(platform::ModalDriver& driver, int method) {
    driver.ThenAs<TInverseParam>([method](TInverseParam& f) {
        f.INVMethod->SetItemIndex(method);
        platform::Press(f.BitBtn1);
    });
}

void BM_InverseFreeSpaceCommand(benchmark::State& state) {
    Window window;
    const int method = static_cast<int>(state.range(0));
    for (auto _ : state) {
        AnswerInversionDialog(*window.driver, method);
        window.form->InverseFreeSpace->trigger();
    }
    state.counters["fitted"] = window.form->Series3->count();
}
BENCHMARK(BM_InverseFreeSpaceCommand)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void BM_InverseOptimalAlfaCommand(benchmark::State& state) {
    Window window;
    const int method = static_cast<int>(state.range(0));
    for (auto _ : state) {
        AnswerInversionDialog(*window.driver, method);
        window.form->InverseOptimalAlfa->trigger();
    }
}
BENCHMARK(BM_InverseOptimalAlfaCommand)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_InverseConductivityOccamCommand(benchmark::State& state) {
    Window window;
    window.RecalculateE0();
    for (auto _ : state) window.form->InverseConductivityOccam->trigger();
    state.counters["messages"] = window.dialogs->Shown().size();
}
BENCHMARK(BM_InverseConductivityOccamCommand)->Unit(benchmark::kMillisecond);

void BM_TestOccam1Command(benchmark::State& state) {
    Window window;
    window.RecalculateE0();
    for (auto _ : state) window.form->TestOccam1->trigger();
}
BENCHMARK(BM_TestOccam1Command)->Unit(benchmark::kMillisecond);

}  // namespace
