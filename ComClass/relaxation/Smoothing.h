#pragma once
// Running-mean smoothing and decimation of a decay record.
//
// Late samples of a decay carry little signal and much noise, so the window of
// the running mean widens with the sample number: sample I (1-based) is the
// mean of samples I-L .. I+L with the half-width L = I div 16, cut near the
// end of the record so that the window stays centred and ends at the last
// sample. The sums are single precision, rounded after every addition.
//
// The decimation keeps the first 15 samples and then, in each block of 16
// samples, the first and every (2L+1)-th after it, so the spacing of the kept
// points grows with the window they average over.
//
// Both routines zero tout and yout for elements 1..ndata first; both must hold
// ndata elements. A count below 1 gives nout = 0 and writes nothing else. The
// exported routines write nothing at all (nout included) when the record
// holds NaN or an infinity or a smoothed value leaves the single-precision
// range.
#include "ComClass/common/Export.h"

#include <cstdint>

namespace zelt::relaxation {

// Smoothed value of sample i (1-based) of y (ndata samples).
float SmoothedSample(const float* y, std::int32_t ndata, std::int32_t i);

// One smoothed value per sample: nout = ndata, tout = t.
void Fileter(std::int32_t ndata, const float* t, const float* y, std::int32_t& nout, float* tout, float* yout);

// The smoothed values at the kept samples only, in order; nout of them.
void FileterAndCompress(std::int32_t ndata, const float* t, const float* y, std::int32_t& nout, float* tout,
                        float* yout);

}  // namespace zelt::relaxation

ZELT_EXPORT void FILETER(const std::int32_t* NDATA, const float* T, const float* Y, std::int32_t* NOUT, float* TOUT,
                         float* YOUT);
ZELT_EXPORT void FILETER_AND_COMPRESS(const std::int32_t* NDATA, const float* T, const float* Y, std::int32_t* NOUT,
                                      float* TOUT, float* YOUT);
