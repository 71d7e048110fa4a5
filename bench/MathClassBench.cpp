// One decomposition of the size the Occam driver solves on each trial: the
// default sounding's 60 data rows over 50 cells with 48 second-difference rows
// (108 × 50), and the largest system the driver's tables allow (256 × 128).
#include "engine/MathClass.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

void BM_MathClassSvd(benchmark::State& state) {
    const int m = static_cast<int>(state.range(0));
    const int n = static_cast<int>(state.range(1));
    std::mt19937 generator(11u);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> matrix(static_cast<std::size_t>(m) * n);
    for (float& x : matrix) x = uniform(generator);
    std::vector<float> a(matrix.size());
    std::vector<float> u(static_cast<std::size_t>(m) * m);
    std::vector<float> v(static_cast<std::size_t>(n) * n);
    for (auto _ : state) {
        a = matrix;
        const int result = zelt::MathClass::Svd(a.data(), m, n, u.data(), v.data(), 1e-7f, std::max(m, n) + 1);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(a.data());
    }
}
BENCHMARK(BM_MathClassSvd)->Args({108, 50})->Args({256, 128})->Unit(benchmark::kMillisecond);

}  // namespace
