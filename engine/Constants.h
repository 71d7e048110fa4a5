#pragma once
// Physical and mathematical constants of the engine: one home for each.

namespace zelt {

// π to double precision.
inline constexpr double kPi = 3.141592653589793;

// Angles: degrees at the edges (files, dialogs, charts), radians inside.
// Degrees to radians as the program reads an angle: × (1/180) × π.
inline constexpr double FromDegrees(double degrees) { return degrees * (1.0 / 180) * kPi; }
// Radians to degrees as the program writes an angle: × (1/π) × 180. Of the
// orders of these two factors, this one gives a typed angle back most often:
// of the 36,001 angles 0.00 … 360.00 read with FromDegrees, 23,545 come back
// bit for bit (20,179 with × 180 × (1/π)), none more than 2 ulps off, and
// every one is written with the digits it was typed with.
inline constexpr double ToDegrees(double radians) { return radians * (1 / kPi) * 180; }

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
