#pragma once
// What every reader of the sounding set-up must keep to: a file it refuses
// (said once in a message box) or a field that is no number (the conversion
// error) leaves the set-up as it was, and whatever it accepts keeps to the
// set-up's limits, and the model file can write it and read it back to the
// same file.
#include "FuzzSupport.h"

#include "platform/core/Conversions.h"
#include "shell/ModelFiles.h"
#include "shell/SoundingLimits.h"
#include "shell/SoundingSetup.h"
#include "testing/SetupDifference.h"
#include "testing/ShellRecorder.h"

#include <sstream>
#include <string>

namespace zelt_fuzz {

// True when `read` accepted the input into `setup`, which starts as the
// default set-up `before`; then nothing was shown.
template <class Reader>
bool AcceptedIntoSetup(const std::uint8_t* data, std::size_t size, Reader read, const zelt::SoundingSetup& before,
                       zelt::SoundingSetup& setup) {
    setup = before;
    zelt_test::ShellRecorder shell;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    bool accepted = false;
    try {
        accepted = read(in, setup);
    } catch (const platform::EConvertError&) {
        Require(zelt_test::SetupDifference(setup, before) == nullptr, "a field that is no number changes nothing");
        return false;
    }
    if (!accepted) {
        Require(zelt_test::SetupDifference(setup, before) == nullptr, "a refused file changes nothing");
        Require(shell.boxes.size() == 1 && shell.messages.empty(), "a refused file says so once");
        return false;
    }
    Require(shell.Silent(), "an accepted file shows nothing");
    return true;
}

// Every count and value within the set-up's limits (SoundingLimits.h).
inline void RequireWithinLimits(const zelt::SoundingSetup& setup) {
    Require(zelt::SetupLimitError(setup).empty(), "an accepted file keeps to the set-up's limits");
}

// The pulse count within the set-up's limit, and the four pulse arrays of its size.
inline void RequirePulseArrays(const zelt::SoundingSetup& setup) {
    Require(setup.PulseCount >= 0 && setup.PulseCount <= zelt::kMaxPulses, "the pulse count is within its limit");
    const std::size_t n = static_cast<std::size_t>(setup.PulseCount);
    Require(
        setup.Current.size() == n && setup.PulseLength.size() == n && setup.ReE0.size() == n && setup.ImE0.size() == n,
        "the pulse arrays hold the pulse count");
}

// The model file written from the set-up reads back, with the same counts, to
// the same file.
inline void RequireModelFileReadsBack(const zelt::SoundingSetup& setup) {
    const auto written = [](const zelt::SoundingSetup& s) {
        std::ostringstream out;
        zelt::WriteModelFile(out, s);
        return out.str();
    };
    const std::string first = written(setup);
    zelt::SoundingSetup again;
    std::istringstream back(first);
    Require(zelt::ReadModelFile(back, again, platform::GbkText("written.mod")), "a written model file reads back");
    Require(again.PulseCount == setup.PulseCount && again.Model.nRes == setup.Model.nRes &&
                again.Model.nWater == setup.Model.nWater,
            "a written model file reads back with its counts");
    Require(written(again) == first, "a written model file reads back to the same file");
}

}  // namespace zelt_fuzz
