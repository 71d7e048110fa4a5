/*
 * Sets up the default earth model record and checks its resistivity layers before they are
 * computed: the constructor resets the record, and ResistivityError reports the first rule a layer
 * breaks, or nothing.
 */
#include "engine/KorBase.h"

#include <cmath>
#include <cstring>

namespace zelt {

KorBase::KorBase() {
    // Zeroing bytes clears every table at once, water and depths included, so only the defaults
    // set next are non-zero.
    std::memset(static_cast<void*>(this), 0, sizeof(KorBase));
    nRes = 1;
    rho[0] = 100.0;
    h[0] = 100.0;
    nWater = 0;
}

platform::Utf8Text KorBase::ResistivityError() const {
    if (nRes < 1 || nRes > kMaxResistivityLayers) {
        return platform::Utf8Text("The number of resistivity layers must be between 1 and " +
                                  std::to_string(kMaxResistivityLayers) + " (it is " + std::to_string(nRes) + ").");
    }
    for (int j = 0; j < nRes; ++j) {
        // Written as a negated comparison so that a NaN resistivity fails too.
        if (!(rho[j] > 0.0) || !std::isfinite(rho[j])) {
            return platform::Utf8Text("The resistivity of layer " + std::to_string(j + 1) +
                                      " must be a positive number.");
        }
        // Below about 5.6e-309 ohm·m the conductivity 1/rho exceeds the largest double.
        if (!std::isfinite(1.0 / rho[j])) {
            return platform::Utf8Text("The resistivity of layer " + std::to_string(j + 1) +
                                      " is too small: its conductivity is not a finite number.");
        }
        // The bottom layer's thickness is never checked, as it plays no part.
        if (j < nRes - 1 && (!(h[j] >= 0.0) || !std::isfinite(h[j]))) {
            return platform::Utf8Text("The thickness of resistivity layer " + std::to_string(j + 1) +
                                      " must not be negative.");
        }
    }
    return {};
}

}  // namespace zelt
