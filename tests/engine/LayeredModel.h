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

}  // namespace zelt_test
