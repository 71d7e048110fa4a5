// The model file reader. A refused file leaves the set-up as it was and says
// so once, naming the file; an accepted one gives a set-up within its limits
// and of finite values, and the model file written from it reads back to the
// same file.
#include "SetupReading.h"

#include "shell/ModelFiles.h"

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
    const bool accepted = ReadModelFile(in, setup, platform::GbkText("fuzz.mod"));
    if (!accepted) {
        Require(zelt_test::SetupDifference(setup, before) == nullptr, "a refused model file changes nothing");
        const std::string heading = "Can not read model data from \"fuzz.mod\"!\n";
        Require(shell.boxes.empty() && shell.messages.size() == 1 &&
                    shell.messages[0].compare(0, heading.size(), heading) == 0 &&
                    shell.messages[0].size() > heading.size(),
                "a refused model file says once that it cannot be read, and why");
        return 0;
    }
    Require(shell.Silent(), "an accepted model file shows nothing");
    zelt_fuzz::RequirePulseArrays(setup);
    zelt_fuzz::RequireWithinLimits(setup);
    Require(SetupFinite(setup), "an accepted model file gives finite values");

    zelt_fuzz::RequireModelFileReadsBack(setup);
    return 0;
}
