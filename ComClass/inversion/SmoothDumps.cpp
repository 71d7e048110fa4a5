#include "ComClass/inversion/SmoothDumps.h"

namespace zelt::inversion {

void WriteSmoothRawKernel(const double*, std::int32_t, std::int32_t) noexcept {}

void WriteSmoothDecomposition(const double*, const double*, const double*, std::int32_t, std::int32_t,
                              double) noexcept {}

void WriteSmoothPass(const double*, const double*, const double*, std::int32_t, const double*,
                     std::int32_t) noexcept {}

void WriteSmoothResult(const double*, std::int32_t) noexcept {}

}  // namespace zelt::inversion
