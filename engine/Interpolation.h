#pragma once
// Interpolation in a table of ascending abscissae X[0 .. n−1] with values
// Y[0 .. n−1].
namespace zelt {

// Aitken's progressive (Neville-type) interpolation: the nodes are taken
// outward from the one nearest x, alternately on either side (continuing on
// one side at an end of the table), at most 10 of them, until two successive
// orders agree to eps. 0 for an empty table, Y[0] for one entry.
double AitkenInterpolate(const double* X, const double* Y, int n, double x, double eps);

// Thiele's continued-fraction (rational) interpolation through at most 8
// nodes around t: the inverse differences b_0 … b_(m−1) of the window and
//     f(t) = b_0 + (t − x_0)/(b_1 + (t − x_1)/(b_2 + …)).
// An inverse difference that would divide by a vanishing difference is set to
// 1e35, which ends the fraction there. 0 for an empty table, Y[0] for one entry.
double FractionInterpolate(const double* X, const double* Y, int n, double t);

}  // namespace zelt
