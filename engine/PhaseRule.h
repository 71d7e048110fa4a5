#pragma once
// The continuous phase of E0 over a series of pulses.
//
// A plain atan2 jumps by 2π when E0 crosses the negative real axis. The rule
// below fixes a reference quadrant with the first pulse and maps that quadrant
// and its two neighbours into one continuous range; a pulse in the opposite
// quadrant repeats the phase of the pulse before. A pulse whose real part is
// (numerically) zero ends the computation: its entry and all later entries keep
// whatever the caller's array held.
namespace zelt {

// phase[i] for i = 0 .. n-1 from x_i = re[i], y_i = im[i], in radians.
void ContinuousPhase(const double* re, const double* im, int n, double* phase);

}  // namespace zelt
