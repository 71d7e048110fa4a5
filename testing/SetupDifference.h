#pragma once
// Field-by-field equality of two sounding set-ups, the earth model's tables
// included in full; without the test framework, so the fuzz harnesses share it.
#include "shell/SoundingSetup.h"

#include <algorithm>

namespace zelt_test {

// The name of the first field in which the set-ups differ, or nullptr.
inline const char* SetupDifference(const zelt::SoundingSetup& a, const zelt::SoundingSetup& b) {
    const auto sameTable = [](const double* x, const double* y) { return std::equal(x, x + zelt::kMaxLayers, y); };
    const zelt::KorBase& m = a.Model;
    const zelt::KorBase& n = b.Model;
    const struct {
        const char* name;
        bool same;
    } fields[] = {
        {"ReE0", a.ReE0 == b.ReE0},
        {"ImE0", a.ImE0 == b.ImE0},
        {"Current", a.Current == b.Current},
        {"PulseLength", a.PulseLength == b.PulseLength},
        {"PulseCount", a.PulseCount == b.PulseCount},
        {"B0", a.B0 == b.B0},
        {"Inclination", a.Inclination == b.Inclination},
        {"LoopRadius", a.LoopRadius == b.LoopRadius},
        {"ConstrainMode", a.ConstrainMode == b.ConstrainMode},
        {"NoiseLevel", a.NoiseLevel == b.NoiseLevel},
        {"ZCount", a.ZCount == b.ZCount},
        {"DZ", a.DZ == b.DZ},
        {"nRes", m.nRes == n.nRes},
        {"rho", sameTable(m.rho, n.rho)},
        {"h", sameTable(m.h, n.h)},
        {"nWater", m.nWater == n.nWater},
        {"water", sameTable(m.water, n.water)},
        {"ztop", sameTable(m.ztop, n.ztop)},
        {"thick", sameTable(m.thick, n.thick)},
    };
    for (const auto& f : fields)
        if (!f.same) return f.name;
    return nullptr;
}

}  // namespace zelt_test
