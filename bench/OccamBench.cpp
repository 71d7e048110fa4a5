// One run of the own Occam command on the default sounding: the driver built
// from the sounding's amplitudes with 50 layers of 2 m at 0.1, at most 5
// iterations towards a misfit of 0.01, the survey and resistivity layers set
// (which computes the kernel), the inversion with the constraint type given
// as the argument, the model and amplitudes read back, the driver deleted.
// Counters: the iterations run, the final misfit and whether it succeeded.
#include "engine/Inversion1D.h"
#include "engine/TZELT.h"
#include "engine/TZELTOccam.h"
#include "shell/SoundingSetup.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The sounding's moments (A·ms) and amplitudes (nV), as the command takes them.
struct DefaultSoundingData {
    std::vector<float> moments, amplitudes;

    DefaultSoundingData() {
        const zelt::SoundingSetup sounding;
        auto forward = zelt::NewForwardModel(sounding);
        forward->ForwardE0();
        for (int i = 0; i < sounding.PulseCount; ++i) {
            moments.push_back(static_cast<float>(sounding.PulseMoment(i)));
            amplitudes.push_back(static_cast<float>(std::abs(forward->E0[i]) * 1e9));
        }
    }
};

using Driver = zelt::Inversion1D<zelt::TZELTOccam>;

// The command's driver up to the run: construction, limits, survey and
// resistivity layers (each of the last two computes the kernel).
std::unique_ptr<Driver> SetUpDriver(const DefaultSoundingData& data) {
    std::vector<float> start(50, 0.1f);
    start.resize(100, 2.0f);
    int n = 60;
    auto driver = std::make_unique<Driver>(1, &n, data.moments.data(), data.amplitudes.data(), 50, start.data());
    driver->SetIterations(5, 0.01f);
    driver->SetSurvey(zelt::SurveyRecord{50.0f, 0.04f, 5e-5, 0.0});
    const float rho[1] = {1e5f}, h[1] = {100.0f};
    driver->SetResistivityLayers(1, rho, h);
    return driver;
}

void BM_OwnOccamDefaultSounding(benchmark::State& state) {
    const DefaultSoundingData data;
    const int type = static_cast<int>(state.range(0));
    std::vector<float> model(100), fitted(60);
    int iterations = 0;
    float misfit = 0.0f;
    bool succeeded = false;
    for (auto _ : state) {
        auto driver = SetUpDriver(data);
        driver->Occam(type);
        succeeded = driver->Succeeded();
        int count = 0;
        if (succeeded) driver->GetModel(&count, model.data());
        driver->GetE0Amplitude(&count, fitted.data());
        iterations = std::min(driver->iteration, driver->maxIterations);
        misfit = driver->Misfit();
    }
    state.counters["iterations"] = iterations;
    state.counters["misfit"] = misfit;
    state.counters["succeeded"] = succeeded;
}
BENCHMARK(BM_OwnOccamDefaultSounding)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// The set-up alone, the share of the command that is not the inversion.
void BM_OwnOccamSetUp(benchmark::State& state) {
    const DefaultSoundingData data;
    for (auto _ : state) benchmark::DoNotOptimize(SetUpDriver(data).get());
}
BENCHMARK(BM_OwnOccamSetUp)->Unit(benchmark::kMillisecond);

}  // namespace
