// The surface NMR station file as a sounding. A refused file, and a field that
// is no number, leave the set-up as it was; an accepted one gives one pulse of
// 0.04 s per point of its curve, its layers stacked from the surface, one
// resistivity layer, and finite values within the set-up's limits.
#include "SetupReading.h"

#include "shell/ModelFiles.h"

using namespace zelt;
using zelt_fuzz::AllFinite;
using zelt_fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const SoundingSetup before;
    SoundingSetup setup;
    if (!zelt_fuzz::AcceptedIntoSetup(
            data, size, [](std::istream& in, SoundingSetup& s) { return ReadSoundingFile(in, s); }, before, setup))
        return 0;
    zelt_fuzz::RequirePulseArrays(setup);
    zelt_fuzz::RequireWithinLimits(setup);
    for (int i = 0; i < setup.PulseCount; ++i)
        Require(setup.PulseLength[i] == 0.04 && setup.ImE0[i] == 0, "every pulse is 0.04 s with a real E0");
    Require(AllFinite(setup.Current) && AllFinite(setup.ReE0), "the pulses are finite");
    const KorBase& m = setup.Model;
    Require(m.nRes == 1 && m.rho[0] == 1e6 && m.h[0] == 100, "one resistivity layer of 1e6 ohm·m and 100 m");
    Require(AllFinite(m.water, kMaxLayers) && AllFinite(m.thick, kMaxLayers) && AllFinite(m.ztop, kMaxLayers),
            "the water layers are finite");
    Require(m.ztop[0] == 0, "the first layer starts at the surface");
    Require(setup.B0 == before.B0 && setup.Inclination == before.Inclination && setup.LoopRadius == before.LoopRadius,
            "the field, its angle and the loop stay");
    zelt_fuzz::RequireModelFileReadsBack(setup);
    return 0;
}
