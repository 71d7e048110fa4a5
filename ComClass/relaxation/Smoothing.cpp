#include "ComClass/relaxation/Smoothing.h"

#include "ComClass/common/Boundary.h"
#include "ComClass/common/Finite.h"

#include <algorithm>
#include <vector>

namespace zelt::relaxation {

namespace {

// Samples per block; the half-width grows by one from block to block.
constexpr std::int32_t kBlock = 16;

// Zeroes both outputs; false (nout = 0) when there is no sample.
bool StartOutput(std::int32_t ndata, std::int32_t& nout, float* tout, float* yout) {
    nout = 0;
    if (ndata < 1) return false;
    std::fill(tout, tout + ndata, 0.0f);
    std::fill(yout, yout + ndata, 0.0f);
    return true;
}

}  // namespace

float SmoothedSample(const float* y, std::int32_t ndata, std::int32_t i) {
    // 64-bit indices: i + half may pass the 32-bit range near its end.
    std::int64_t half = i / kBlock;
    if (i + half > ndata) half = ndata - i;
    float sum = 0.0f;
    for (std::int64_t k = i - half; k <= i + half; ++k) sum += y[k - 1];
    return sum / static_cast<float>(2 * half + 1);
}

void Fileter(std::int32_t ndata, const float* t, const float* y, std::int32_t& nout, float* tout, float* yout) {
    if (!StartOutput(ndata, nout, tout, yout)) return;
    for (std::int32_t i = 1; i <= ndata; ++i) {
        yout[i - 1] = SmoothedSample(y, ndata, i);
        tout[i - 1] = t[i - 1];
    }
    nout = ndata;
}

void FileterAndCompress(std::int32_t ndata, const float* t, const float* y, std::int32_t& nout, float* tout,
                        float* yout) {
    if (!StartOutput(ndata, nout, tout, yout)) return;
    std::int32_t k = 0;
    const auto keep = [&](std::int64_t i) {
        yout[k] = SmoothedSample(y, ndata, static_cast<std::int32_t>(i));
        tout[k] = t[i - 1];
        ++k;
    };
    for (std::int64_t i = 1; i <= std::min(kBlock - 1, ndata); ++i) keep(i);
    const std::int64_t blocks = ndata / kBlock + 1;
    for (std::int64_t block = 2; block <= blocks; ++block) {
        const std::int64_t first = kBlock * (block - 1);
        const std::int64_t last = std::min<std::int64_t>(kBlock * block - 1, ndata);
        const std::int64_t spacing = 2 * (block - 1) + 1;
        for (std::int64_t i = first; i <= last; i += spacing) keep(i);
    }
    nout = k;
}

}  // namespace zelt::relaxation

using namespace zelt::relaxation;

namespace {

using Smoother = void(std::int32_t, const float*, const float*, std::int32_t&, float*, float*);

// The exported routines smooth into storage of their own and write the
// output only when the record and every smoothed value are finite (a running
// sum of values near the single-precision limit can overflow).
void SmoothAtBoundary(Smoother* smooth, const std::int32_t* NDATA, const float* T, const float* Y, std::int32_t* NOUT,
                      float* TOUT, float* YOUT) {
    zelt::RunAtBoundary([&] {
        const std::int32_t ndata = *NDATA;
        if (ndata < 1) {
            *NOUT = 0;
            return;
        }
        const auto n = static_cast<std::size_t>(ndata);
        if (!zelt::AllFinite(T, n) || !zelt::AllFinite(Y, n)) return;
        std::vector<float> tout(n), yout(n);
        std::int32_t nout = 0;
        smooth(ndata, T, Y, nout, tout.data(), yout.data());
        if (!zelt::AllFinite(yout.data(), n)) return;
        std::copy(tout.begin(), tout.end(), TOUT);
        std::copy(yout.begin(), yout.end(), YOUT);
        *NOUT = nout;
    });
}

}  // namespace

ZELT_EXPORT void FILETER(const std::int32_t* NDATA, const float* T, const float* Y, std::int32_t* NOUT, float* TOUT,
                         float* YOUT) {
    SmoothAtBoundary(Fileter, NDATA, T, Y, NOUT, TOUT, YOUT);
}
ZELT_DECORATED(FILETER, 24)

ZELT_EXPORT void FILETER_AND_COMPRESS(const std::int32_t* NDATA, const float* T, const float* Y, std::int32_t* NOUT,
                                      float* TOUT, float* YOUT) {
    SmoothAtBoundary(FileterAndCompress, NDATA, T, Y, NOUT, TOUT, YOUT);
}
ZELT_DECORATED(FILETER_AND_COMPRESS, 24)
