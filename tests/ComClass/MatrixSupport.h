#pragma once
// Dense matrices for the library's tests, and reference LAPACK as the outside
// check of decompositions and solutions.
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" {
// Reference LAPACK (Fortran calling convention, hidden character lengths last).
void dgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, double* a, const int* lda, double* s,
             double* u, const int* ldu, double* vt, const int* ldvt, double* work, const int* lwork, int* info,
             std::size_t jobuLength, std::size_t jobvtLength);
void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv, double* b, const int* ldb, int* info);
void dgels_(const char* trans, const int* m, const int* n, const int* nrhs, double* a, const int* lda, double* b,
            const int* ldb, double* work, const int* lwork, int* info, std::size_t transLength);
}

namespace zelt_test {

// A column-major matrix with the library's 1-based element access.
struct Matrix {
    Matrix(int rowCount, int colCount, double fill = 0.0)
        : rows(rowCount), cols(colCount), data(static_cast<std::size_t>(rowCount) * colCount, fill) {}
    double& operator()(int i, int j) { return data[(i - 1) + static_cast<std::size_t>(j - 1) * rows]; }
    double operator()(int i, int j) const { return data[(i - 1) + static_cast<std::size_t>(j - 1) * rows]; }
    double* Data() { return data.data(); }
    std::int32_t Rows() const { return rows; }
    std::int32_t Cols() const { return cols; }

    std::int32_t rows, cols;
    std::vector<double> data;
};

Matrix Identity(int n);
Matrix Diagonal(const std::vector<double>& d);
// Entries uniform in [-1, 1) from a fixed seed; with rank > 0 the product of
// a rows x rank and a rank x cols random matrix.
Matrix RandomMatrix(int rows, int cols, unsigned seed, int rank = 0);
Matrix Product(const Matrix& a, const Matrix& b);
Matrix Transpose(const Matrix& a);
double MaxAbsDifference(const Matrix& a, const Matrix& b);
double MaxAbs(const Matrix& a);

// Singular values in descending order by dgesvd.
std::vector<double> ReferenceSingularValues(Matrix a);
// The solution of the square system a x = b by dgesv.
std::vector<double> ReferenceSolve(Matrix a, std::vector<double> b);
// The least-squares solution of a x ~ b (a with at least as many rows as
// columns) by a QR factorisation, dgels.
std::vector<double> ReferenceLeastSquares(Matrix a, std::vector<double> b);

}  // namespace zelt_test
