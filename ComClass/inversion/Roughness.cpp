#include "ComClass/inversion/Roughness.h"

#include "ComClass/common/ColumnMajor.h"
#include "ComClass/common/Counts.h"

namespace zelt::inversion {

std::vector<double> RoughnessGram(int order, std::int32_t columns, std::int32_t amplitudes) {
    std::vector<double> gram(Elements(columns, columns), 0.0);
    const ColumnMajor<double> G(gram.data(), columns);
    // The stencil of one row of DIFF, on unknowns r .. r + order.
    static constexpr double kFirst[] = {-1.0, 1.0};
    static constexpr double kSecond[] = {1.0, -2.0, 1.0};
    const double* stencil = order == 1 ? kFirst : kSecond;
    // Each row of DIFF adds its outer product to DIFF^T * DIFF.
    for (int r = 1; r + order <= amplitudes; ++r)
        for (int p = 0; p <= order; ++p)
            for (int q = 0; q <= order; ++q) G(r + p, r + q) += stencil[p] * stencil[q];
    return gram;
}

}  // namespace zelt::inversion
