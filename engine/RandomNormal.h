#pragma once
// Gaussian numbers by the sum of twelve uniforms (Irwin–Hall, variance 1),
// drawn from the 16-bit linear congruential generator
// c := (2053·c + 13849) mod 65536, u := c / 65536. The caller holds the state
// (a double holding an integer 0..65535); starting it from the same value
// repeats the same numbers.
namespace zelt {

void RandomNormal(double mean, double sigma, double* seed, int n, double* out);

}  // namespace zelt
