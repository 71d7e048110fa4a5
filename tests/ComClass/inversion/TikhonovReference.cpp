/*
 * Builds and checks the test references: RandomOrthogonal orthonormalises a random matrix,
 * KernelWithSpectrum joins two such bases through chosen singular values, and DifferenceOperator
 * gives the roughness operator that TikhonovSolve stacks under A before handing the system to
 * ReferenceLeastSquares. The squared-norm helpers score a solution's misfit and roughness. Lines
 * and ParseNumbers read written result text back into numbers. Matrices are indexed from 1 through
 * operator(), while their data vectors are indexed from 0.
 */
#include "TikhonovReference.h"

#include "ComClass/common/ListDirectedInput.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

namespace zelt_test {

Matrix RandomOrthogonal(int n, unsigned seed) {
    Matrix q = RandomMatrix(n, n, seed);
    // The second pass removes the components that rounding leaves behind after the first.
    for (int pass = 0; pass < 2; ++pass)
        for (int j = 1; j <= n; ++j) {
            for (int k = 1; k < j; ++k) {
                double dot = 0.0;
                for (int i = 1; i <= n; ++i) dot += q(i, k) * q(i, j);
                // Each dot uses column j as already reduced by the earlier k, which is what makes
                // this the modified form.
                for (int i = 1; i <= n; ++i) q(i, j) -= dot * q(i, k);
            }
            double norm = 0.0;
            for (int i = 1; i <= n; ++i) norm += q(i, j) * q(i, j);
            norm = std::sqrt(norm);
            for (int i = 1; i <= n; ++i) q(i, j) /= norm;
        }
    return q;
}

Matrix KernelWithSpectrum(int rows, int cols, const std::vector<double>& s, unsigned seed) {
    // seed + 1 keeps V from being the same matrix as U.
    const Matrix u = RandomOrthogonal(rows, seed), v = RandomOrthogonal(cols, seed + 1);
    Matrix a(rows, cols);
    // Sum of s_k u_k v_k^T, so s may hold no more than min(rows, cols) values.
    for (std::size_t k = 1; k <= s.size(); ++k)
        for (int i = 1; i <= rows; ++i)
            for (int j = 1; j <= cols; ++j) a(i, j) += u(i, static_cast<int>(k)) * s[k - 1] * v(j, static_cast<int>(k));
    return a;
}

Matrix DifferenceOperator(int order, int n) {
    // For example, order 2 with n = 5 gives 3 rows; n <= order gives 0 rows.
    const int rows = std::max(0, n - order);
    Matrix d(std::max(rows, 1), n);  // a zero row stands for no rows at all
    for (int k = 1; k <= rows; ++k) {
        if (order == 1) {
            d(k, k) = -1.0;
            d(k, k + 1) = 1.0;
        } else {
            d(k, k) = 1.0;
            d(k, k + 1) = -2.0;
            d(k, k + 2) = 1.0;
        }
    }
    return d;
}

std::vector<double> TikhonovSolve(const Matrix& a, const std::vector<double>& y, const Matrix& d, double gamma) {
    const int m = a.rows + d.rows, n = a.cols;
    if (m < n) throw std::invalid_argument("TikhonovSolve: stacked system is wide");
    Matrix stacked(m, n);
    std::vector<double> rhs(static_cast<std::size_t>(m), 0.0);
    // Scaling by sqrt(gamma) makes the lower block's squared residual equal gamma |D x|^2. Its
    // right-hand side stays 0.
    const double root = std::sqrt(gamma);
    for (int j = 1; j <= n; ++j) {
        for (int i = 1; i <= a.rows; ++i) stacked(i, j) = a(i, j);
        for (int i = 1; i <= d.rows; ++i) stacked(a.rows + i, j) = root * d(i, j);
    }
    for (int i = 0; i < a.rows; ++i) rhs[static_cast<std::size_t>(i)] = y[static_cast<std::size_t>(i)];
    return ReferenceLeastSquares(stacked, rhs);
}

double SquaredNorm(const std::vector<double>& v) {
    double sum = 0.0;
    for (double x : v) sum += x * x;
    return sum;
}

double SquaredResidual(const Matrix& a, const std::vector<double>& x, const std::vector<double>& y) {
    Matrix column(a.cols, 1);
    // x must hold a.cols values.
    column.data = x;
    const Matrix ax = Product(a, column);
    double sum = 0.0;
    for (int i = 0; i < a.rows; ++i)
        sum += std::pow(y[static_cast<std::size_t>(i)] - ax.data[static_cast<std::size_t>(i)], 2);
    return sum;
}

double SquaredRoughness(const Matrix& d, const std::vector<double>& x) {
    Matrix column(d.cols, 1);
    column.data = x;
    return SquaredNorm(Product(d, column).data);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

double ParseNumber(std::string text) {
    const auto first = text.find_first_not_of(' ');
    // An empty or all-blank field is NaN.
    if (first == std::string::npos) return NAN;
    // Only spaces are trimmed, not tabs.
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    if (text == "Infinity" || text == "Inf") return INFINITY;
    if (text == "-Infinity" || text == "-Inf") return -INFINITY;
    double value = NAN;
    // On a failed parse the result is NaN, whatever value holds.
    if (!zelt::ParseListReal(text, value)) return NAN;
    return value;
}

std::vector<double> ParseNumbers(const std::string& line) {
    std::vector<double> values;
    std::istringstream in(line);
    // A field that is not a number gives NaN rather than being dropped, so the count always
    // matches the fields.
    for (std::string field; in >> field;) values.push_back(ParseNumber(field));
    return values;
}

}  // namespace zelt_test
