#pragma once
// Synthetic decay records for the relaxation tests: a sum of exponential
// decays sampled in single precision, with seeded Gaussian noise.
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace zelt_test {

struct DecayComponent {
    double amplitude;  // p.u.
    double t2;         // ms
};

struct DecayRecord {
    std::vector<float> t, y;
    std::vector<double> truth;  // the noise-free amplitudes
    std::int32_t Size() const { return static_cast<std::int32_t>(t.size()); }
};

// n samples evenly spaced from first to last ms, the components plus an
// offset, plus Gaussian noise of the given sigma from a fixed seed.
inline DecayRecord MakeDecay(int n, double first, double last, const std::vector<DecayComponent>& components,
                             double sigma = 0.0, double offset = 0.0, unsigned seed = 12345) {
    DecayRecord r;
    std::mt19937 generator(seed);
    std::normal_distribution<double> noise(0.0, 1.0);
    for (int i = 0; i < n; ++i) {
        const double t = first + (last - first) * i / (n - 1);
        double y = offset;
        for (const DecayComponent& c : components) y += c.amplitude * std::exp(-t / c.t2);
        r.t.push_back(static_cast<float>(t));
        r.truth.push_back(y);
        r.y.push_back(static_cast<float>(sigma > 0 ? y + sigma * noise(generator) : y));
    }
    return r;
}

// The acceptance decay: 3 p.u. at 30 ms and 10 p.u. at 300 ms, 5 to 1000 ms.
inline DecayRecord TwoComponentDecay(double sigma = 0.05, double offset = 0.0, int n = 200) {
    return MakeDecay(n, 5.0, 1000.0, {{3.0, 30.0}, {10.0, 300.0}}, sigma, offset);
}

}  // namespace zelt_test
