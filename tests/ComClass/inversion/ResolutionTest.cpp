// Resolution matrices against their closed forms: the data resolution is the
// hat matrix A (A^T A + gama I)^-1 A^T of ridge regression, the model
// resolution (A^T A + gama^2 I)^-1 A^T A; both from LAPACK solves.
#include "ComClass/inversion/Resolution.h"

#include "ComClass/inversion/Decomposition.h"

#include "TikhonovReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using zelt_test::Matrix;

// (A^T A + damping I)^-1 B, column by column.
Matrix SolveDamped(const Matrix& a, double damping, const Matrix& b) {
    Matrix normal = zelt_test::Product(zelt_test::Transpose(a), a);
    for (int i = 1; i <= a.cols; ++i) normal(i, i) += damping;
    Matrix out(a.cols, b.cols);
    for (int j = 1; j <= b.cols; ++j) {
        std::vector<double> column(b.data.begin() + (j - 1) * b.rows, b.data.begin() + j * b.rows);
        const std::vector<double> x = zelt_test::ReferenceSolve(normal, column);
        for (int i = 1; i <= a.cols; ++i) out(i, j) = x[static_cast<std::size_t>(i - 1)];
    }
    return out;
}

TEST(Resolution, RowsMatchTheClosedFormsAndTheDataMatrixIsSymmetricWithItsTrace) {
    struct Case {
        int rows, cols;
        double gama;
    };
    const Case cases[] = {{9, 6, 0.05}, {5, 8, 0.3}, {7, 7, 2.0}};
    unsigned seed = 40;
    for (const Case& c : cases) {
        const Matrix a = zelt_test::KernelWithSpectrum(c.rows, c.cols, {4.0, 2.0, 1.0, 0.5, 0.25}, seed++);
        Matrix ad = a, u(c.rows, c.rows), v(c.cols, c.cols);
        ASSERT_EQ(zelt::inversion::GetUav(u.Data(), ad.Data(), v.Data(), c.rows, c.cols), 0);

        Matrix data(c.rows, c.rows), model(c.cols, c.cols);
        std::vector<double> row(static_cast<std::size_t>(std::max(c.rows, c.cols)));
        for (int i = 1; i <= c.rows; ++i) {
            zelt::inversion::DataResolutionRow(ad.Data(), u.Data(), c.rows, c.cols, c.gama, i, row.data());
            for (int j = 1; j <= c.rows; ++j) data(i, j) = row[static_cast<std::size_t>(j - 1)];
        }
        for (int i = 1; i <= c.cols; ++i) {
            zelt::inversion::ModelResolutionRow(ad.Data(), v.Data(), c.rows, c.cols, c.gama, i, row.data());
            for (int j = 1; j <= c.cols; ++j) model(i, j) = row[static_cast<std::size_t>(j - 1)];
        }

        EXPECT_LT(zelt_test::MaxAbsDifference(data, zelt_test::Transpose(data)), 1e-14);
        EXPECT_LT(zelt_test::MaxAbsDifference(model, zelt_test::Transpose(model)), 1e-14);
        double trace = 0.0, expectedTrace = 0.0;
        for (int i = 1; i <= c.rows; ++i) trace += data(i, i);
        for (double s : zelt_test::ReferenceSingularValues(a)) expectedTrace += s * s / (s * s + c.gama);
        EXPECT_NEAR(trace, expectedTrace, 1e-10 * expectedTrace);

        // The decomposition stops at a relative tolerance of 1e-7 (the library's
        // GET_UAV), which bounds the agreement of the vectors.
        const Matrix at = zelt_test::Transpose(a);
        const Matrix hat = zelt_test::Product(a, SolveDamped(a, c.gama, at));
        EXPECT_LT(zelt_test::MaxAbsDifference(data, hat), 1e-7);
        const Matrix filter = SolveDamped(a, c.gama * c.gama, zelt_test::Product(at, a));
        EXPECT_LT(zelt_test::MaxAbsDifference(model, filter), 1e-7);
    }
}

}  // namespace
