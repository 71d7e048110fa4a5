#pragma once
// Bessel functions of the first kind and the zeros of J0 and J1, as the loop
// field's Hankel transforms need them: J0 and J1 to full double precision
// (the field far from the loop is a small remainder of large terms), the
// zeros, which only place the cuts of the λ axis, from McMahon's expansion.
namespace zelt {

// J_n(x) for integer n: J0 and J1 from the C library, higher orders by upward
// recurrence for |x| > n and Miller's downward recurrence otherwise. Negative
// orders follow J_(−n) = (−1)^n J_n.
double BesselJ(int n, double x);

// The s-th positive zero (s ≥ 1) of J_nu for nu = 0 or 1, by McMahon's
// asymptotic expansion with four correction terms (good to about 1e-3 at s = 1
// and far better beyond). Other orders give NaN.
double BesselZero(int s, int nu);

}  // namespace zelt
