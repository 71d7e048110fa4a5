// The library's smoothest solver and non-negative least squares on a problem
// of the free-space inversion's size: 60 pulse moments over the 76 depth cells
// of the forward model's table, bound through the library loader by the
// decorated names as the program binds them. The library writes its
// diagnostic files ("A.txt" and the smoothest solver's dumps) into a
// temporary working directory.
#include "platform/core/LibraryLoader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using SolverEntry = void(const double*, double*, const double*, const std::int32_t*, const std::int32_t*, const double*,
                         double*, std::int32_t*);

// A surface-NMR-like kernel: the loop's field b(z) falls off with depth, the
// tipping angle grows with pulse moment times field, so each column
// oscillates in q more slowly the deeper its cell; cells thicken with depth.
struct FreeSpaceProblem {
    static constexpr std::int32_t kData = 60, kCells = 76;
    std::vector<double> a, y, labels;

    FreeSpaceProblem() : a(static_cast<std::size_t>(kData) * kCells), y(kData, 0.0), labels(kCells) {
        std::vector<double> top(kCells + 1, 0.0), truth(kCells, 0.0);
        for (int j = 0; j < kCells; ++j) top[j + 1] = top[j] + 0.5 * std::exp(0.045 * j);
        for (int j = 0; j < kCells; ++j) {
            const double z = 0.5 * (top[j] + top[j + 1]), dz = top[j + 1] - top[j];
            const double field = std::pow(1.0 + (z / 50.0) * (z / 50.0), -1.5);
            truth[j] = z > 20.0 && z < 30.0 ? 0.3 : 0.0;
            labels[j] = j;
            for (int i = 0; i < kData; ++i) {
                const double q = 0.12 * std::exp(i * std::log(200.0) / (kData - 1));  // A*s, log-spaced
                a[i + static_cast<std::size_t>(j) * kData] = dz * field * std::sin(8.0 * q * field);
            }
        }
        std::mt19937 engine(7u);
        std::normal_distribution<double> noise(0.0, 1.0);
        double largest = 0.0;
        for (int i = 0; i < kData; ++i) {
            for (int j = 0; j < kCells; ++j) y[i] += a[i + static_cast<std::size_t>(j) * kData] * truth[j];
            largest = std::max(largest, std::fabs(y[i]));
        }
        for (double& v : y) v += 0.01 * largest * noise(engine);
    }
};

// Runs one solver entry repeatedly on the free-space problem.
void RunSolver(benchmark::State& state, const char* decoratedName, double gama) {
    const auto previous = std::filesystem::current_path();
    const auto dir = std::filesystem::temp_directory_path() / "zelt-solvers-bench";
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);

    platform::LibraryHandle library = platform::LoadLibrary("ZELT.DLL");
    auto solve = reinterpret_cast<SolverEntry*>(platform::GetProcAddress(library, decoratedName));
    if (!solve) {
        state.SkipWithError("ZELT.DLL or the routine is missing");
    } else {
        const FreeSpaceProblem p;
        std::vector<double> x(FreeSpaceProblem::kCells);
        double returned = gama;
        std::int32_t ierr = 0;
        for (auto _ : state) {
            returned = gama;
            ierr = 0;
            solve(p.a.data(), x.data(), p.y.data(), &FreeSpaceProblem::kData, &FreeSpaceProblem::kCells,
                  p.labels.data(), &returned, &ierr);
            benchmark::DoNotOptimize(x.data());
        }
        int removed = 0;
        for (double v : x) removed += v == 0.0;
        state.counters["removed"] = removed;
        state.counters["status"] = ierr;
        state.counters["gama_out"] = returned;
    }
    platform::FreeLibrary(library);
    std::filesystem::current_path(previous);
}

void BM_SvdSmoothWithoutD(benchmark::State& state) { RunSolver(state, "_SVD_SMOOTH_WITHOUTD@32", 0.05); }
void BM_Nnls(benchmark::State& state) { RunSolver(state, "_NNLS@32", 0.0); }

BENCHMARK(BM_SvdSmoothWithoutD)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nnls)->Unit(benchmark::kMillisecond);

}  // namespace
