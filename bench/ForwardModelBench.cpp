// Cost of E0(q): the loop field (two Hankel transforms per radial and depth
// cell), the kernel sum and E0, for the default sounding (12 depth cells from
// its water layer) and for the 76 default depth cells; and E0 alone with the
// kernel kept, as the inversions recompute it. Beside the default (shallow)
// sounding, the same pulses over two deep conductors with as many cells: 300 m
// of 100 ohm·m over 1e-3 ohm·m with the water at 305–315 m, and 127 layers of
// 10 m alternating 100 and 0.01 ohm·m with the water at 800–810 m, whose
// fields have vanished where the water is. Counters: integrand evaluations
// and Hankel transforms per run.
#include "engine/TZELT.h"
#include "shell/SoundingSetup.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<zelt::TZELT> DefaultSounding() {
    static const zelt::SoundingSetup sounding;
    return zelt::NewForwardModel(sounding);
}

// The default sounding's pulses and loop, one water layer of 0.3 and 10 m from
// waterTop, over another earth.
// `resistivity(j)` and `thickness(j)` of `layers` layers.
template <class Resistivity, class Thickness>
zelt::SoundingSetup Beneath(int layers, Resistivity resistivity, Thickness thickness, double waterTop) {
    zelt::SoundingSetup sounding;
    zelt::KorBase& model = sounding.Model;
    model.nRes = layers;
    for (int j = 0; j < layers; ++j) {
        model.rho[j] = resistivity(j);
        model.h[j] = thickness(j);
    }
    model.ztop[0] = waterTop;
    return sounding;
}

std::unique_ptr<zelt::TZELT> DeepConductor() {
    static const zelt::SoundingSetup sounding = Beneath(
        2, [](int j) { return j == 0 ? 100.0 : 1e-3; }, [](int j) { return j == 0 ? 300.0 : 0.0; }, 305);
    return zelt::NewForwardModel(sounding);
}

std::unique_ptr<zelt::TZELT> AlternatingStack() {
    static const zelt::SoundingSetup sounding = Beneath(
        zelt::kMaxResistivityLayers, [](int j) { return j % 2 == 0 ? 100.0 : 0.01; }, [](int) { return 10.0; }, 800);
    return zelt::NewForwardModel(sounding);
}

// Builds a new forward model per iteration with `make` and computes E0 with `compute`.
template <class Make, class Compute>
void MeasureFromScratch(benchmark::State& state, Make make, Compute compute) {
    long long evaluations = 0;
    int cells = 0;
    for (auto _ : state) {
        auto model = make();
        compute(*model);
        evaluations += model->evaluationCount;
        cells = model->nZ;
    }
    state.counters["evaluations"] =
        benchmark::Counter(static_cast<double>(evaluations), benchmark::Counter::kAvgIterations);
    state.counters["transforms"] = 2.0 * zelt::kRadialCells * cells;
    state.counters["cells"] = cells;
}

void ForwardE0(zelt::TZELT& model) { model.ForwardE0(); }

void BM_E0DefaultSounding(benchmark::State& state) { MeasureFromScratch(state, DefaultSounding, ForwardE0); }
BENCHMARK(BM_E0DefaultSounding)->Unit(benchmark::kMillisecond);

void BM_E0DeepConductor(benchmark::State& state) { MeasureFromScratch(state, DeepConductor, ForwardE0); }
BENCHMARK(BM_E0DeepConductor)->Unit(benchmark::kMillisecond);

void BM_E0HundredTwentySevenLayers(benchmark::State& state) { MeasureFromScratch(state, AlternatingStack, ForwardE0); }
BENCHMARK(BM_E0HundredTwentySevenLayers)->Unit(benchmark::kMillisecond);

void BM_E0SeventySixCells(benchmark::State& state) {
    // The 76 default cells: no water-layer conversion.
    MeasureFromScratch(state, DefaultSounding, [](zelt::TZELT& model) {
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
