/*
 * Each function forms one row i of a resolution matrix from the decomposed diagonal and U or V. It
 * sums min(ndata, nk) weighted terms per element, and writes into storage supplied by the caller.
 */
#include "ComClass/inversion/Resolution.h"

#include "ComClass/common/ColumnMajor.h"

#include <algorithm>

namespace zelt::inversion {

void DataResolutionRow(const double* ad, const double* u, std::int32_t ndata, std::int32_t nk, double gama, int i,
                       double* row) {
    const ColumnMajor<const double> S(ad, ndata), U(u, ndata);
    const int kmax = std::min(ndata, nk);
    for (int j = 1; j <= ndata; ++j) {
        double sum = 0.0;
        for (int k = 1; k <= kmax; ++k) {
            const double s = S(k, k);
            // For gama = 2 and s = 2, the weight is 4 / (4 + 2), about 0.667.
            sum += U(i, k) * U(j, k) * s * s / (s * s + gama);
        }
        row[j - 1] = sum;
    }
}

void ModelResolutionRow(const double* ad, const double* v, std::int32_t ndata, std::int32_t nk, double gama, int i,
                        double* row) {
    const ColumnMajor<const double> S(ad, ndata), V(v, nk);
    const int kmax = std::min(ndata, nk);
    for (int j = 1; j <= nk; ++j) {
        double sum = 0.0;
        for (int k = 1; k <= kmax; ++k) {
            const double s = S(k, k);
            // The weight is 1 / ((gama / s)^2 + 1). For gama = 2 and s = 2, it is 1 / (1 + 1) =
            // 0.5.
            sum += V(k, i) / ((gama / s) * gama / s + 1.0) * V(k, j);
        }
        row[j - 1] = sum;
    }
}

}  // namespace zelt::inversion
