/*
 * Draws n Gaussian numbers from the caller's generator state, then writes the final state back so
 * the next call continues the sequence.
 */
#include "engine/RandomNormal.h"

#include <cmath>

namespace zelt {

void RandomNormal(double mean, double sigma, double* seed, int n, double* out) {
    double c = *seed;
    for (int i = 0; i < n; ++i) {
        double s = 0.0;
        for (int k = 0; k < 12; ++k) {
            c = c * 2053.0 + 13849.0;
            // The product stays far below 2^53, so this mod 65536 in doubles is exact.
            c = c - std::trunc(c / 65536.0) * 65536.0;
            s = s + c / 65536.0;
        }
        out[i] = mean + sigma * (s - 6.0);
    }
    *seed = c;
}

}  // namespace zelt
