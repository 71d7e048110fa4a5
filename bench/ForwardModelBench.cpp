// Cost of E0(q): the loop field (two Hankel transforms per radial and depth
// cell), the kernel sum and E0, for the default sounding (12 depth cells from
// its water layer) and for the 76 default depth cells; and E0 alone with the
// kernel kept, as the inversions recompute it. Counters: integrand
// evaluations and Hankel transforms per run.
#include "shell/SoundingSetup.h"
#include "engine/TZELT.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<zelt::TZELT> DefaultSounding() {
    static const zelt::SoundingSetup sounding;
    return zelt::NewForwardModel(sounding);
}

// Builds a new forward model per iteration and computes E0 with `compute`.
template <class Compute>
void MeasureFromScratch(benchmark::State& state, Compute compute) {
    long long evaluations = 0;
    int cells = 0;
    for (auto _ : state) {
        auto model = DefaultSounding();
        compute(*model);
        evaluations += model->evaluationCount;
        cells = model->nZ;
    }
    state.counters["evaluations"] = benchmark::Counter(static_cast<double>(evaluations), benchmark::Counter::kAvgIterations);
    state.counters["transforms"] = 2.0 * zelt::kRadialCells * cells;
    state.counters["cells"] = cells;
}

void BM_E0DefaultSounding(benchmark::State& state) {
    MeasureFromScratch(state, [](zelt::TZELT& model) { model.ForwardE0(); });
}
BENCHMARK(BM_E0DefaultSounding)->Unit(benchmark::kMillisecond);

void BM_E0SeventySixCells(benchmark::State& state) {
    // The 76 default cells: no water-layer conversion.
    MeasureFromScratch(state, [](zelt::TZELT& model) {
        model.CalcKernel();
        model.CalcE0();
    });
}
BENCHMARK(BM_E0SeventySixCells)->Unit(benchmark::kMillisecond);

void BM_E0WithKernelKept(benchmark::State& state) {
    auto model = DefaultSounding();
    model->ForwardE0();
    for (auto _ : state) model->CalcE0();
}
BENCHMARK(BM_E0WithKernelKept)->Unit(benchmark::kMicrosecond);

}  // namespace
