#pragma once
// The sounding a new main window starts with: 60 pulses of 3..198 A (spaced
// logarithmically) and 40 ms, 50 µT at inclination 0, a 50 m loop, one layer
// of 1e5 ohm·m and one water layer of 0.3 from 20 m to 30 m.
#include "engine/TZELT.h"
#include "LayeredModel.h"

#include <cmath>
#include <memory>
#include <vector>

namespace zelt_test {

struct DefaultSounding {
    double inclination = 0.0, B0 = 5e-5, radius = 50.0;
    std::vector<double> currents, lengths;
    zelt::KorBase model;

    DefaultSounding() {
        for (int i = 0; i < 60; ++i) {
            currents.push_back(std::exp(std::log(3.0) + i * (std::log(198.0) - std::log(3.0)) / 59));
            lengths.push_back(0.04);
        }
        model = Layers({{1e5, 100}});
        model.nWater = 1;
        model.water[0] = 0.3;
        model.ztop[0] = 20;
        model.thick[0] = 10;
    }
    int Pulses() const { return static_cast<int>(currents.size()); }
    // Pulse moments in A·ms.
    std::vector<double> Moments() const {
        std::vector<double> q;
        for (int i = 0; i < Pulses(); ++i) q.push_back(currents[i] * lengths[i] * 1000);
        return q;
    }
    template <class Model = zelt::TZELT>
    std::unique_ptr<Model> Make() const {
        return std::make_unique<Model>(inclination, B0, Pulses(), currents.data(), lengths.data(), radius, model);
    }
};

}  // namespace zelt_test
