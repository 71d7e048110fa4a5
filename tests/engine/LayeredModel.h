#pragma once
// Earth models for the engine's tests: a list of (resistivity, thickness) layers.
#include "engine/KorBase.h"

#include <initializer_list>
#include <utility>

namespace zelt_test {

inline zelt::KorBase Layers(std::initializer_list<std::pair<double, double>> rhoAndH) {
    zelt::KorBase m;
    m.nRes = 0;
    for (const auto& [rho, h] : rhoAndH) {
        m.rho[m.nRes] = rho;
        m.h[m.nRes] = h;
        ++m.nRes;
    }
    return m;
}

// The deepest stack the record takes: 127 layers of 10 m alternating 100 and
// 0.01 ohm·m from the top (a good conductor every other layer).
inline zelt::KorBase AlternatingStack() {
    zelt::KorBase m;
    m.nRes = zelt::kMaxResistivityLayers;
    for (int j = 0; j < m.nRes; ++j) {
        m.rho[j] = j % 2 == 0 ? 100 : 0.01;
        m.h[j] = 10;
    }
    return m;
}

}  // namespace zelt_test
