#pragma once
// Physical and mathematical constants of the engine: one home for each.

namespace zelt {

// π to double precision.
inline constexpr double kPi = 3.141592653589793;

// Magnetic constant μ0 = 4π·1e-7 H/m.
inline constexpr double Mu0 = 4e-7 * kPi;

}  // namespace zelt
