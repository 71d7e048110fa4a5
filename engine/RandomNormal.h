#pragma once
// Gaussian numbers by the sum of twelve uniforms (Irwin–Hall, variance 1),
// drawn from the 16-bit linear congruential generator
// c := (2053·c + 13849) mod 65536, u := c / 65536. The caller holds the state
// (a double holding an integer 0..65535); starting it from the same value
// repeats the same numbers.
#include <cmath>
#include <vector>

namespace zelt {

void RandomNormal(double mean, double sigma, double* seed, int n, double* out);

// Adds Gaussian noise at a signal-to-noise ratio in dB to n values: the ratio
// compares the variance of the values about their mean (over n − 1) with the
// variance of the noise. The generator starts from 3.0 on every call, so the
// same values get the same noise. Below 0.001 dB nothing is added, nor with
// fewer than two values (they have no variance to scale by). Each sum is
// rounded to T.
template <class T>
void AddGaussianNoise(T* values, int n, double snrDb) {
    if (!(snrDb >= 0.001) || n < 2) return;
    double mean = 0;
    for (int k = 0; k < n; ++k) mean += values[k];
    mean /= n;
    double variance = 0;
    for (int k = 0; k < n; ++k) variance += (values[k] - mean) * (values[k] - mean);
    variance /= n - 1;
    const double sigma = std::sqrt(variance / std::pow(10.0, 0.1 * snrDb));
    std::vector<double> noise(static_cast<std::size_t>(n));
    double state = 3.0;
    RandomNormal(0.0, sigma, &state, n, noise.data());
    for (int k = 0; k < n; ++k) values[k] = static_cast<T>(values[k] + noise[k]);
}

}  // namespace zelt
