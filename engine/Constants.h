#pragma once
// Physical and mathematical constants of the engine: one home for each.

namespace zelt {

// π to double precision.
inline constexpr double kPi = 3.141592653589793;

// Magnetic constant μ0 = 4π·1e-7 H/m.
inline constexpr double Mu0 = 4e-7 * kPi;

// Protons: the gyromagnetic ratio γ, rad/(s·T); the Larmor angular frequency
// is ωL = γ·B0.
inline constexpr double kGyromagnetic = 2.67522e8;
// γ/2: a linear field drives the protons with its co-rotating half only, so
// the tip angle of a pulse moment q is θ = (γ/2)·μ0·|H⊥|·q. Halving is exact:
// 133761000 in double precision.
inline constexpr double kHalfGyromagnetic = kGyromagnetic / 2;
static_assert(kHalfGyromagnetic == 1.33761e8, "γ/2 must be the tabulated 1.33761e8 exactly");

// E0 is computed in V and shown in nV: squared amplitudes (V²) times this
// are nV².
inline constexpr double kSquaredNanovoltsPerSquaredVolt = 1e18;

}  // namespace zelt
