// The control file reader. A refused file, and a field that is no number,
// leave the set-up as it was; an accepted one changes only the field, its
// angle, the loop and the pulse lengths, keeps every pulse moment and leaves
// every value finite and within the set-up's limits.
#include "SetupReading.h"

#include "shell/ModelFiles.h"

using namespace zelt;
using zelt_fuzz::AllFinite;
using zelt_fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const SoundingSetup before;
    SoundingSetup setup;
    if (!zelt_fuzz::AcceptedIntoSetup(
            data, size, [](std::istream& in, SoundingSetup& s) { return ReadControlFile(in, s); }, before, setup))
        return 0;
    Require(std::isfinite(setup.B0) && std::isfinite(setup.Inclination) && std::isfinite(setup.LoopRadius),
            "the field, its angle and the loop are finite");
    zelt_fuzz::RequirePulseArrays(setup);
    zelt_fuzz::RequireWithinLimits(setup);
    Require(setup.PulseCount == before.PulseCount, "the pulse count stays");
    Require(AllFinite(setup.Current) && AllFinite(setup.PulseLength), "the pulses are finite");
    for (int i = 0; i < setup.PulseCount; ++i) {
        Require(setup.PulseLength[i] > 0 && setup.PulseLength[i] == setup.PulseLength[0],
                "every pulse takes the one positive pulse length");
        const double q = before.Current[i] * before.PulseLength[i];
        const double now = setup.Current[i] * setup.PulseLength[i];
        Require(std::fabs(now - q) <= 1e-12 * q, "every pulse keeps its moment");
    }
    SoundingSetup rest = setup;
    rest.B0 = before.B0;
    rest.Inclination = before.Inclination;
    rest.LoopRadius = before.LoopRadius;
    rest.Current = before.Current;
    rest.PulseLength = before.PulseLength;
    Require(zelt_test::SetupDifference(rest, before) == nullptr, "nothing else changes");
    zelt_fuzz::RequireModelFileReadsBack(setup);
    return 0;
}
