#pragma once
// The inputs that runs skipping the library's open faults (FuzzSupport.h)
// leave out because of values the library forms itself: the decomposition
// loops without end on them as on inputs far from 1.
#include "FuzzSupport.h"

#include "ComClass/inversion/Decomposition.h"

#include <vector>

namespace zelt_fuzz {

// A scan of this kernel halves its regularisation down to 100 times the
// kernel's smallest singular value; below 1e-30 of the largest (or when the
// kernel cannot be decomposed) the normal matrices it then inverts are that
// far from 1.
inline bool ScanDrivenFarFromOne(const std::vector<double>& a, std::int32_t m, std::int32_t n) {
    std::vector<double> s = a, u(static_cast<std::size_t>(m) * m), v(static_cast<std::size_t>(n) * n);
    std::int32_t l = 1;
    GET_UAV(u.data(), s.data(), v.data(), &m, &n, &l);
    if (l != 0) return true;
    const int k = std::min(m, n);
    const double largest = s[0], smallest = s[(k - 1) + (k - 1) * static_cast<std::size_t>(m)];
    return !(smallest > 1e-30 * largest);
}

// The decomposition self-test inverts the pseudo-inverse of its own
// reconstruction once more; that pseudo-inverse keeps singular values of
// rounding size and so holds values far from 1 whenever the matrix is
// singular or nearly so. Such runs leave the self-test out.
inline bool SelfTestLeftOut() {
    return SkipOpenLibraryFaults();
}

}  // namespace zelt_fuzz
