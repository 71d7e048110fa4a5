#pragma once
// TEMPORARY: the layered earth model record, until the engine's own header is
// merged; this file then becomes a single include of "engine/KorBase.h".

namespace zelt {

// The layered earth model: resistivity layers from the top (the last one the
// bottom half-space) and water layers given by top depth and thickness.
struct KorBase {
    int nRes;           // number of resistivity layers
    double rho[128];    // ohm·m
    double h[128];      // m
    int nWater;         // number of water layers
    double water[128];  // water content, a fraction
    double ztop[128];   // top depth, m
    double thick[128];  // thickness, m

    KorBase() : nRes(1), rho{100}, h{100}, nWater(0), water{}, ztop{}, thick{} {}
};

}  // namespace zelt
