#pragma once
// Whether values are finite numbers (neither NaN nor an infinity).
//
// The library refuses what it cannot compute with: a routine checks its input
// before it writes anything, and forms a result in its own storage when the
// result could leave the range of its type, so that a caller never receives
// NaN or an infinity as the outcome of a successful call.
#include <cmath>
#include <cstddef>

namespace zelt {

// True when first[0], first[stride], ..., count values of them, are finite.
template <class Real>
bool AllFinite(const Real* first, std::size_t count, std::size_t stride = 1) noexcept {
    for (std::size_t i = 0; i < count; ++i)
        if (!std::isfinite(first[i * stride])) return false;
    return true;
}

}  // namespace zelt
