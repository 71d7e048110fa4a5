#pragma once
// Independent non-negative least-squares fits.
//
// LawsonHanson: the active-set method of Lawson and Hanson (Solving Least
// Squares Problems, 1974, chapter 23), each passive-set solve a QR
// least-squares solve by LAPACK. It shares nothing with the library's
// solver, and its result can be held to the Karush-Kuhn-Tucker conditions of
// min |y - A x|^2 subject to x >= 0. It runs on the columns scaled to unit
// length and scales its model back, so that the scale of a column (10^-8
// beside 10^8, say) changes its fit by rounding only. Its gradient is formed
// from the residual y - A x, whose rounding in large rows, multiplied by
// their entries again, hides the gradient of small rows: on rows of widely
// different scales it stops above the optimum, and so does KktViolation judge
// such a model. Problems with rows of different scales are held against
// BestOverActiveSets instead.
//
// BestOverActiveSets: the optimum of a small problem by trying every active
// set, in long double.
#include "MatrixSupport.h"

#include <vector>

namespace zelt_test {

struct NonNegativeFit {
    std::vector<double> x;         // the model, every element >= 0
    std::vector<double> gradient;  // w = A^T (y - A x)
    double residual = 0.0;         // |y - A x|^2
    bool converged = false;        // the iteration ended within its budget
};

NonNegativeFit LawsonHanson(const Matrix& a, const std::vector<double>& y);

// The largest violation of the optimality conditions by a model x >= 0, each
// gradient element w_j relative to |A_j| |y|, the most it can be at x = 0, so
// that a column's scale does not hide its violation: for x_j > 0 the gradient
// w_j must vanish, for x_j = 0 it must not be positive. (x >= 0 itself is the
// caller's check.)
double KktViolation(const Matrix& a, const std::vector<double>& y, const std::vector<double>& x);

// |y - A x|^2.
double SquaredMisfit(const Matrix& a, const std::vector<double>& y, const std::vector<double>& x);

// |y - A x| in long double: the misfit of a model given in double, its own
// rounding some 2^-11 of a double's.
long double LongMisfit(const Matrix& a, const std::vector<double>& y, const std::vector<double>& x);

// The optimum of min |y - A x|, x >= 0, found by trying every set of
// independent columns: over each, the unconstrained least-squares solution,
// by Householder QR in long double on the columns scaled to unit length; of
// those whose values are all positive, the one of least misfit. Some optimum
// is a non-negative combination of independent columns (Caratheodory), and
// its residual is orthogonal to each of them (w_j = 0 where x_j > 0), so that
// it is the least-squares solution over them and is among those tried; every
// other one tried is a feasible model, no better. Columns within 1e-17 of the
// span of others (unit length) count as dependent. For small problems only:
// every subset of at most min(m, n) of the n columns is tried (n <= 20).
struct ActiveSetOptimum {
    std::vector<double> x;      // the optimum, rounded to double
    long double misfit = 0.0L;  // |y - A x| of the optimum in long double
};
ActiveSetOptimum BestOverActiveSets(const Matrix& a, const std::vector<double>& y);

}  // namespace zelt_test
