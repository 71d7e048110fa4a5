// Cost of the two library-driven commands on the default sounding, through
// the real numerical library, each on a fresh forward model as the main
// window runs them:
// - the search of the regularisation parameter (E0 of the model, the
//   free-space kernel on the 76 default cells, 51 loads and solves), for the
//   first- and second-difference solvers;
// - the library-driven Occam command on noise-free data (the kernel of 50
//   cells of 2 m, then the loop: 21 solves per iteration), in its flat (2)
//   and smooth (3) modes.
// Counters: library calls and Occam iterations per run, the final misfit.
#include "engine/LibraryBinding.h"
#include "engine/TZELTOccam.h"
#include "shell/SoundingSetup.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

const zelt::SoundingSetup& Sounding() {
    static const zelt::SoundingSetup sounding;
    return sounding;
}

void BM_ParameterSearch(benchmark::State& state) {
    const int method = static_cast<int>(state.range(0));
    std::vector<float> err(50), alphas(50);
    float best = 0.0f;
    zelt::SolverBinding::ResetCallCount();
    for (auto _ : state) {
        auto model = zelt::NewForwardModel(Sounding());
        model->InverseOptimalAlfa(method, 1e-5, err.data(), alphas.data(), &best);
    }
    state.counters["calls"] = benchmark::Counter(zelt::SolverBinding::CallCount(), benchmark::Counter::kAvgIterations);
    state.counters["best"] = best;
}
BENCHMARK(BM_ParameterSearch)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_OccamByLibrary(benchmark::State& state) {
    const int method = static_cast<int>(state.range(0));
    const zelt::SoundingSetup& sounding = Sounding();
    auto forward = zelt::NewForwardModel(sounding);
    forward->ForwardE0();
    const int n = forward->nQ;
    std::vector<double> moments(n), observed(n);
    for (int i = 0; i < n; ++i) {
        moments[i] = sounding.PulseMoment(i);
        observed[i] = static_cast<float>(std::abs(forward->E0[i]) * 1e9);
    }
    std::vector<float> start(50, 0.05f), weights(n, 1.0f);
    start.resize(100, 2.0f);
    float misfit = 0.0f;
    zelt::SolverBinding::ResetCallCount();
    for (auto _ : state) {
        auto model = zelt::NewForwardModel<zelt::TZELTOccam>(sounding);
        model->SetWaterLayers(50, start.data());
        model->OccamByLibrary(n, moments.data(), observed.data(), method);
        misfit = model->Misfit(weights.data());
    }
    const double calls = zelt::SolverBinding::CallCount();
    state.counters["calls"] = benchmark::Counter(calls, benchmark::Counter::kAvgIterations);
    state.counters["iterations"] = benchmark::Counter(calls / 21, benchmark::Counter::kAvgIterations);
    state.counters["misfit"] = misfit;
}
BENCHMARK(BM_OccamByLibrary)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
