#pragma once
// Confidence ranges of a T2 distribution.
//
// The misfit sigma of the model x against the record, and from it a lower and
// an upper bound of every amplitude: x_j -+ z sigma sqrt(((A^T A)^+)_jj) in the
// additive mode (imode 1), x_j exp(-+ ...) otherwise, z = 1.96 for a level
// within 2 of 95 per cent and 1.65 else (X_RANGE).
#include "ComClass/common/Export.h"

#include <cstdint>

namespace zelt::relaxation {

// Misfit of the model x (nt2) against the record y (ndata) through the kernel
// a (ndata x nt2): the rms residual, with the predictions and the sum of
// squares in single precision, divided by ndata when ndata < 3 nt2 and by
// the degrees of freedom ndata - nt2 otherwise.
float ModelMisfit(const double* a, const float* x, const float* y, std::int32_t ndata, std::int32_t nt2);

// Bounds xlow and xhigh (nt2 each) of the model x fitted to the record (t, y)
// on the grid t2. False, with nothing written, when a count is below 1, an
// input holds NaN or an infinity, the storage cannot be had, the
// decomposition fails or a bound lies beyond the single-precision range.
bool GetConfidenceRange(std::int32_t ndata, const float* t, const float* y, std::int32_t nt2, const float* t2,
                        const float* x, float* xlow, float* xhigh, std::int32_t imode, float conf);

}  // namespace zelt::relaxation

// The arguments stand where the T2 entry points take theirs: the times second,
// the grid fifth, the bounds seventh and eighth.
ZELT_EXPORT void GETCONFIDENCERANGE(const std::int32_t* NDATA, const float* T, const float* Y, const std::int32_t* NT2,
                                    const float* T2, const float* X, float* XLOW, float* XHIGH,
                                    const std::int32_t* IMODE, const float* CONF);
