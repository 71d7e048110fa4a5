#pragma once
// The sounding a new main window starts with (the shell's default set-up):
// 60 pulses of 3..198 A (spaced logarithmically) and 40 ms, 50 µT at
// inclination 0, a 50 m loop, one layer of 1e5 ohm·m and one water layer of
// 0.3 from 20 m to 30 m. Its fields may be changed before `Make`.
#include "engine/TZELT.h"
#include "shell/SoundingSetup.h"

#include <memory>
#include <vector>

namespace zelt_test {

struct DefaultSounding {
    double inclination, B0, radius;
    std::vector<double> currents, lengths;
    zelt::KorBase model;

    DefaultSounding() : DefaultSounding(zelt::SoundingSetup()) {}
    explicit DefaultSounding(const zelt::SoundingSetup& setup)
        : inclination(setup.Inclination), B0(setup.B0), radius(setup.LoopRadius), currents(setup.Current),
          lengths(setup.PulseLength), model(setup.Model) {}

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
