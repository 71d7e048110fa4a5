#pragma once
// Independent references for the regularised problems of the library: kernels
// with a chosen singular-value spectrum, the difference operators written out,
// and the Tikhonov solution by a QR least-squares solve (LAPACK dgels) of the
// stacked system [A; sqrt(gamma) D] x = [y; 0], which never forms the normal
// matrix the library inverts.
#include "../MatrixSupport.h"

#include <string>
#include <vector>

namespace zelt_test {

// An orthonormal basis of R^n from a random matrix (modified Gram-Schmidt,
// applied twice).
Matrix RandomOrthogonal(int n, unsigned seed);

// rows x cols kernel U diag(s) V^T with random orthogonal U and V; s holds
// min(rows, cols) values.
Matrix KernelWithSpectrum(int rows, int cols, const std::vector<double>& s, unsigned seed);

// The difference operator of order 1 (rows -1, 1) or 2 (rows 1, -2, 1) on n
// unknowns: max(0, n - order) rows.
Matrix DifferenceOperator(int order, int n);

// argmin |y - A x|^2 + gamma |D x|^2.
std::vector<double> TikhonovSolve(const Matrix& a, const std::vector<double>& y, const Matrix& d, double gamma);

// |v|^2, |y - A x|^2 and |D x|^2.
double SquaredNorm(const std::vector<double>& v);
double SquaredResidual(const Matrix& a, const std::vector<double>& x, const std::vector<double>& y);
double SquaredRoughness(const Matrix& d, const std::vector<double>& x);

// The lines of a text (without their line ends).
std::vector<std::string> Lines(const std::string& text);
// A number as the library's writers spell it: exponent forms with E, D or no
// letter before a three-digit exponent, fixed point, "NaN", "Infinity",
// "-Infinity", "Inf", "-Inf"; leading and trailing blanks are ignored. NaN
// when the text is none of these.
double ParseNumber(std::string text);
// The whitespace-separated numbers of a line.
std::vector<double> ParseNumbers(const std::string& line);

}  // namespace zelt_test
