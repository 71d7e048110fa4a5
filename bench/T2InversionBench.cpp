// The console driver's default T2 inversion: a record of 500 single-precision
// samples from 2 to 1000 ms inverted on 64 relaxation times from 10 to 5000 ms
// by the non-negative least squares (method 0) of T2_PROCESS_WITHOUTD, with
// GAMA 1, bound through the library loader by its decorated name. The record
// holds 3.6 p.u. at 30 ms and 12 p.u. at 192.85 ms, noise-free (argument 0)
// or with Gaussian noise of the total amplitude / SNR (argument: the SNR) from
// a fixed seed.
#include "platform/core/LibraryLoader.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using T2Entry = void(const std::int32_t*, const float*, const float*, const std::int32_t*, const float*, float*,
                     const float*, const std::int32_t*, std::int32_t*);

constexpr std::int32_t kSamples = 500, kGrid = 64;

// The driver's grid: logarithmic from 10 to 5000 ms, the step rounded to
// single precision as the library's grid maker rounds it.
std::vector<float> DriverGrid() {
    std::vector<float> t2(kGrid);
    const float step = static_cast<float>(std::log(5000.0 / 10.0) / (kGrid - 1));
    for (int j = 0; j < kGrid; ++j)
        t2[j] = static_cast<float>(std::exp(std::log(10.0) + j * static_cast<double>(step)));
    return t2;
}

void BM_LsSvdDefaultInversion(benchmark::State& state) {
    const double snr = static_cast<double>(state.range(0));
    std::vector<float> t(kSamples), y(kSamples);
    std::mt19937 engine(2024u);
    std::normal_distribution<double> gauss(0.0, 1.0);
    for (int i = 0; i < kSamples; ++i) {
        const double ti = 2.0 + (1000.0 - 2.0) * i / (kSamples - 1);
        const double clean = 3.6 * std::exp(-ti / 30.0) + 12.0 * std::exp(-ti / 192.85);
        t[i] = static_cast<float>(ti);
        y[i] = static_cast<float>(snr > 0 ? clean + 15.6 / snr * gauss(engine) : clean);
    }
    const std::vector<float> t2 = DriverGrid();

    platform::LibraryHandle library = platform::LoadLibrary("ZELT.DLL");
    auto invert = reinterpret_cast<T2Entry*>(platform::GetProcAddress(library, "_T2_PROCESS_WITHOUTD@36"));
    if (!invert) {
        state.SkipWithError("ZELT.DLL or the routine is missing");
        platform::FreeLibrary(library);
        return;
    }
    std::vector<float> x(kGrid);
    const float gama = 1.0f;
    const std::int32_t method = 0;
    std::int32_t status = 0;
    for (auto _ : state) {
        invert(&kSamples, t.data(), y.data(), &kGrid, t2.data(), x.data(), &gama, &method, &status);
        benchmark::DoNotOptimize(x.data());
    }
    double porosity = 0.0;
    int kept = 0;
    for (float v : x) {
        porosity += v;
        kept += v != 0.0f;
    }
    state.counters["status"] = status;
    state.counters["porosity"] = porosity;
    state.counters["kept"] = kept;
    platform::FreeLibrary(library);
}
BENCHMARK(BM_LsSvdDefaultInversion)->Arg(0)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
