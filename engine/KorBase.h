#pragma once
// The layered earth model record: resistivity layers under the surface and the
// water layers within them. A plain record, copied byte for byte into every
// engine object.
#include <cstdint>

namespace zelt {

struct KorBase {
    KorBase() : nRes(1), nWater(0) {
        rho[0] = 100;
        h[0] = 100;
    }

    std::int32_t nRes;    // number of resistivity layers
    double rho[128];      // resistivity of each layer, ohm·m
    double h[128];        // thickness of each layer, m (the bottom one's plays no part)
    std::int32_t nWater;  // number of water layers
    double water[128];    // water content of each water layer, a fraction
    double ztop[128];     // top depth of each water layer, m
    double thick[128];    // thickness of each water layer, m
};

}  // namespace zelt
