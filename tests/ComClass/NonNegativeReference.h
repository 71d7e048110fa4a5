#pragma once
// An independent non-negative least-squares fit: the active-set method of
// Lawson and Hanson (Solving Least Squares Problems, 1974, chapter 23), each
// passive-set solve a QR least-squares solve by LAPACK. It shares nothing with
// the library's elimination solver, and its result can be held to the
// Karush-Kuhn-Tucker conditions of min |y - A x|^2 subject to x >= 0. It runs
// on the columns scaled to unit length and scales its model back, so that the
// scale of a column (10^-8 beside 10^8, say) changes its fit by rounding only.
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

}  // namespace zelt_test
