/*
 * Builds dense column-major test matrices, compares them, and computes reference results by
 * calling LAPACK directly. Identity, Diagonal and seeded RandomMatrix build inputs; Product and
 * Transpose combine them; MaxAbs and MaxAbsDifference measure agreement. The Reference functions
 * take their matrix and vector by value because LAPACK overwrites them. The SVD and least-squares
 * calls first ask LAPACK for the workspace size, then run with a buffer of that size.
 */
#include "MatrixSupport.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

namespace zelt_test {

Matrix Identity(int n) {
    Matrix m(n, n);
    // Indices run from 1 to n because Matrix's operator() is 1-based; entries off the diagonal
    // stay 0 from the constructor.
    for (int i = 1; i <= n; ++i) m(i, i) = 1.0;
    return m;
}

Matrix Diagonal(const std::vector<double>& d) {
    const int n = static_cast<int>(d.size());
    Matrix m(n, n);
    for (int i = 1; i <= n; ++i) m(i, i) = d[i - 1];
    return m;
}

Matrix RandomMatrix(int rows, int cols, unsigned seed, int rank) {
    std::mt19937 engine(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    auto fill = [&](int r, int c) {
        Matrix m(r, c);
        for (double& x : m.data) x = uniform(engine);
        return m;
    };
    // With rank > 0 the result has rank at most rank, e.g. rows 5, cols 4, rank 2 multiplies a 5x2
    // by a 2x4. Building left first fixes which factor draws from the engine first, since argument
    // evaluation order is unspecified.
    if (rank <= 0) return fill(rows, cols);
    const Matrix left = fill(rows, rank);
    return Product(left, fill(rank, cols));
}

Matrix Product(const Matrix& a, const Matrix& b) {
    if (a.cols != b.rows) throw std::invalid_argument("Product: shapes do not match");
    Matrix c(a.rows, b.cols);
    // With i innermost, the loop walks c and a down their contiguous columns. c starts at zero, so
    // += accumulates the sum.
    for (int j = 1; j <= b.cols; ++j)
        for (int l = 1; l <= a.cols; ++l)
            for (int i = 1; i <= a.rows; ++i) c(i, j) += a(i, l) * b(l, j);
    return c;
}

Matrix Transpose(const Matrix& a) {
    Matrix t(a.cols, a.rows);
    for (int i = 1; i <= a.rows; ++i)
        for (int j = 1; j <= a.cols; ++j) t(j, i) = a(i, j);
    return t;
}

double MaxAbsDifference(const Matrix& a, const Matrix& b) {
    // Mismatched shapes return infinity, so any tolerance check fails.
    if (a.rows != b.rows || a.cols != b.cols) return INFINITY;
    double worst = 0.0;
    for (std::size_t k = 0; k < a.data.size(); ++k) worst = std::max(worst, std::fabs(a.data[k] - b.data[k]));
    return worst;
}

double MaxAbs(const Matrix& a) {
    double worst = 0.0;
    for (double x : a.data) worst = std::max(worst, std::fabs(x));
    return worst;
}

std::vector<double> ReferenceSingularValues(Matrix a) {
    const int m = a.rows, n = a.cols, one = 1;
    std::vector<double> s(static_cast<std::size_t>(std::min(m, n)));
    double dummy = 0.0, query = 0.0;
    int lwork = -1, info = 0;
    // lwork = -1 asks only for the optimal workspace size, returned in query. With "N","N" no
    // singular vectors are formed, so dummy with leading dimension 1 suffices.
    dgesvd_("N", "N", &m, &n, a.Data(), &m, s.data(), &dummy, &one, &dummy, &one, &query, &lwork, &info, 1, 1);
    lwork = static_cast<int>(query);
    std::vector<double> work(static_cast<std::size_t>(lwork));
    dgesvd_("N", "N", &m, &n, a.Data(), &m, s.data(), &dummy, &one, &dummy, &one, work.data(), &lwork, &info, 1, 1);
    if (info != 0) throw std::runtime_error("dgesvd failed");
    return s;
}

std::vector<double> ReferenceSolve(Matrix a, std::vector<double> b) {
    const int n = a.rows, one = 1;
    std::vector<int> pivots(static_cast<std::size_t>(n));
    int info = 0;
    // b must hold n entries; it is overwritten with the solution and a with its LU factors. A
    // positive info means an exactly zero pivot.
    dgesv_(&n, &one, a.Data(), &n, pivots.data(), b.data(), &n, &info);
    if (info != 0) throw std::runtime_error("dgesv failed");
    return b;
}

std::vector<double> ReferenceLeastSquares(Matrix a, std::vector<double> b) {
    const int m = a.rows, n = a.cols, one = 1;
    if (m < n) throw std::invalid_argument("ReferenceLeastSquares: the system is wide");
    int lwork = -1, info = 0;
    double query = 0.0;
    dgels_("N", &m, &n, &one, a.Data(), &m, b.data(), &m, &query, &lwork, &info, 1);
    lwork = static_cast<int>(query);
    std::vector<double> work(static_cast<std::size_t>(lwork));
    dgels_("N", &m, &n, &one, a.Data(), &m, b.data(), &m, work.data(), &lwork, &info, 1);
    if (info != 0) throw std::runtime_error("dgels failed");
    // dgels leaves the solution in the first n entries of b, so b must hold m entries on entry.
    b.resize(static_cast<std::size_t>(n));
    return b;
}

}  // namespace zelt_test
