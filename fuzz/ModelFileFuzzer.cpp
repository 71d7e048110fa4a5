// The model file reader. A refused file leaves the set-up as it was and says
// so (the message and the request to end the program); an accepted one gives
// a set-up within its limits and of finite values, and the model file written
// from it reads back to the same file.
#include "SetupReading.h"

#include "shell/ModelFiles.h"
#include "shell/ShellTexts.h"

#include <sstream>

using namespace zelt;
using zelt_fuzz::AllFinite;
using zelt_fuzz::Require;

namespace {

bool SetupFinite(const SoundingSetup& s) {
    const KorBase& m = s.Model;
    return AllFinite(s.Current) && AllFinite(s.PulseLength) && AllFinite(s.ReE0) && AllFinite(s.ImE0) &&
           std::isfinite(s.B0) && std::isfinite(s.Inclination) && std::isfinite(s.LoopRadius) &&
           AllFinite(m.rho, kMaxLayers) && AllFinite(m.h, kMaxLayers) && AllFinite(m.water, kMaxLayers) &&
           AllFinite(m.ztop, kMaxLayers) && AllFinite(m.thick, kMaxLayers);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const SoundingSetup before;
    SoundingSetup setup = before;
    zelt_test::ShellRecorder shell;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const bool accepted = ReadModelFile(in, setup);
    if (!accepted) {
        Require(zelt_test::SetupDifference(setup, before) == nullptr, "a refused model file changes nothing");
        Require(shell.messages.size() == 1 && shell.messages[0] == texts::kCannotExecute && shell.terminations == 1,
                "a refused model file says so and ends the program");
        return 0;
    }
    Require(shell.Silent(), "an accepted model file shows nothing");
    zelt_fuzz::RequirePulseArrays(setup);
    Require(setup.Model.nRes >= 0 && setup.Model.nRes <= kMaxLayers && setup.Model.nWater >= 0 &&
                setup.Model.nWater <= kMaxLayers,
            "the layer counts are within their limits");
    Require(SetupFinite(setup), "an accepted model file gives finite values");

    zelt_fuzz::RequireModelFileReadsBack(setup);
    return 0;
}
