// Calculate E0(q) through the main window's command on the default sounding,
// against the engine's part of it alone. The command adds the progress window
// and its heartbeat, the message processing the engine asks for once per
// radial cell, copying E0 back and the redraw of both charts (60 points each).
#include "app/ForeWard.h"

#include <benchmark/benchmark.h>
#include <QApplication>

#include <memory>

namespace {

// The one application of the program, on the offscreen platform.
void EnsureApplication() {
    static std::unique_ptr<QApplication> application = [] {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "zelt_bench";
        static char* argv[] = {name, nullptr};
        return std::make_unique<QApplication>(argc, argv);
    }();
}

// The whole command, as the tool bar button runs it, on a shown window.
void BM_CalculateE0Command(benchmark::State& state) {
    EnsureApplication();
    TMainForm window;
    window.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        window.CalculateE0->trigger();
        benchmark::DoNotOptimize(window.Setup.ReE0.data());
    }
    state.counters["points"] = window.Series1->count();
}
BENCHMARK(BM_CalculateE0Command)->Unit(benchmark::kMillisecond);

// The engine's part: the forward model of the same set-up made, computed, E0
// read and the model deleted (with its diagnostic E0 table).
void BM_CalculateE0EngineOnly(benchmark::State& state) {
    EnsureApplication();
    TMainForm window;
    for (auto _ : state) {
        auto model = window.NewForwardModel();
        model->ForwardE0();
        model->GetE0(window.Setup.ReE0.data(), window.Setup.ImE0.data());
    }
}
BENCHMARK(BM_CalculateE0EngineOnly)->Unit(benchmark::kMillisecond);

// The redraw alone.
void BM_RefreshCharts(benchmark::State& state) {
    EnsureApplication();
    TMainForm window;
    window.show();
    window.CalculateE0->trigger();
    for (auto _ : state) {
        window.RefreshCharts();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_RefreshCharts)->Unit(benchmark::kMillisecond);

}  // namespace
