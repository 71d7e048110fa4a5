// The layer table's loader of resistivity station files. A record it accepts
// holds exactly the points each list announced, within the lists' limits, all
// of them finite; whatever it refuses is said at most once.
#include "FuzzSupport.h"

#include "platform/core/Conversions.h"
#include "shell/Station.h"
#include "testing/ShellRecorder.h"

#include <sstream>

using namespace zelt;
using zelt_fuzz::AllFinite;
using zelt_fuzz::Require;

namespace {

void RequireWhole(const xy& list, std::int32_t limit) {
    Require(list.count >= 0 && list.count <= limit, "an accepted list's count is within its limit");
    Require(list.x.size() == static_cast<std::size_t>(list.count) && list.y.size() == list.x.size(),
            "an accepted list holds the points it announced");
    Require(AllFinite(list.x) && AllFinite(list.y), "an accepted list's points are finite");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zelt_test::ShellRecorder shell;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    TStation station;
    bool accepted = false;
    try {
        accepted = ReadResistivityStation(in, station);
    } catch (const platform::EConvertError&) {
        return 0;
    }
    if (!accepted) {
        Require(shell.boxes.size() <= 1 && shell.messages.empty() && shell.terminations == 0,
                "a refused station file says so at most once");
        return 0;
    }
    Require(shell.Silent(), "an accepted station file shows nothing");
    RequireWhole(station.DataList, kDataListLimit);
    RequireWhole(station.ExtraList, kExtraListLimit);
    RequireWhole(station.LayerList, kLayerListLimit);
    Require(std::isfinite(station.Header.x) && std::isfinite(station.Header.y) && std::isfinite(station.Header.z),
            "the coordinates are finite");
    return 0;
}
