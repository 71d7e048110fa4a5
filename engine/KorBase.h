#pragma once
// The layered earth model record (and, through Constants.h, the magnetic constant).
//
// The earth is a stack of resistivity layers under the air; the water layers
// lie in it independently of them. The record is plain data, copied byte for
// byte into every engine object, which then owns its copy.
#include "engine/Constants.h"
#include "platform/core/EncodedText.h"

#include <string>

namespace zelt {

// Capacity of the record's layer tables.
inline constexpr int kMaxLayers = 128;
// The layered response indexes its per-layer tables with the layer count itself.
inline constexpr int kMaxResistivityLayers = kMaxLayers - 1;

struct KorBase {
    int nRes;                  // number of resistivity layers n
    double rho[kMaxLayers];    // resistivity of layer j at [j−1], ohm·m
    double h[kMaxLayers];      // thickness of layer j at [j−1], m (the bottom one plays no part)
    int nWater;                // number of water layers
    double water[kMaxLayers];  // water content of each water layer (after the forward model's
                               // conversion: of each depth cell), a fraction
    double ztop[kMaxLayers];   // top depth of each water layer, m
    double thick[kMaxLayers];  // thickness of each water layer, m

    // Every entry zero, then one layer of 100 ohm·m and 100 m and no water.
    KorBase();

    // Empty when the resistivity layers can be computed, else the reason for the
    // caller to show: a layer count outside 1..127, a resistivity that is not a
    // positive finite number or whose conductivity is not finite (below about
    // 5.6e-309 ohm·m), or a negative or non-finite thickness above the bottom layer.
    platform::Utf8Text ResistivityError() const;
};

}  // namespace zelt
