#include "ComClass/inversion/Roughness.h"

#include "ComClass/common/ColumnMajor.h"
#include "ComClass/common/Counts.h"

namespace zelt::inversion {

namespace {

// The stencil of one row of DIFF, on unknowns r .. r + order.
const double* Stencil(int order) {
    static constexpr double kFirst[] = {-1.0, 1.0};
    static constexpr double kSecond[] = {1.0, -2.0, 1.0};
    return order == 1 ? kFirst : kSecond;
}

}  // namespace

std::vector<double> RoughnessGram(int order, std::int32_t columns, std::int32_t amplitudes) {
    std::vector<double> gram(Elements(columns, columns), 0.0);
    const ColumnMajor<double> G(gram.data(), columns);
    const double* stencil = Stencil(order);
    // Each row of DIFF adds its outer product to DIFF^T * DIFF.
    for (int r = 1; r + order <= amplitudes; ++r)
        for (int p = 0; p <= order; ++p)
            for (int q = 0; q <= order; ++q) G(r + p, r + q) += stencil[p] * stencil[q];
    return gram;
}

double SquaredRoughness(int order, const double* x, std::int32_t amplitudes) {
    const double* stencil = Stencil(order);
    double sum = 0.0;
    for (int r = 0; r + order < amplitudes; ++r) {
        double difference = 0.0;
        for (int p = 0; p <= order; ++p) difference += stencil[p] * x[r + p];
        sum += difference * difference;
    }
    return sum;
}

}  // namespace zelt::inversion
