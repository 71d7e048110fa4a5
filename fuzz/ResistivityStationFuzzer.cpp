// The layer table's loader of resistivity station files, reading into a
// record that already holds values of its own. A record it accepts holds
// exactly the points each list announced, within the lists' limits, all of
// them finite. A file of another kind is said once and changes nothing in the
// record. A record that breaks its format is said once and marks the list it
// failed in; one the input ends in is said at most once. A field that is no
// number is reported by the conversion error alone. Whatever the reader leaves
// behind, every list holds as many x as y.
#include "FuzzSupport.h"

#include "platform/core/Conversions.h"
#include "shell/ShellTexts.h"
#include "shell/Station.h"
#include "testing/ShellRecorder.h"

#include <sstream>

using namespace zelt;
using zelt_fuzz::AllFinite;
using zelt_fuzz::Require;
using zelt_fuzz::SameBits;

namespace {

// A record with a value of its own in every field, so that any change shows.
TStation Filled() {
    TStation s;
    s.Name = "before";
    s.LayerList = {2, {1.5f, 2.5f}, {10, 20}};
    s.DataList = {1, {3}, {4}};
    s.ExtraList = {3, {5, 6, 7}, {8, 9, 10}};
    s.Header = {11, 12, 13, "wk", "ln", "op", "ins", "note"};
    return s;
}

bool SameList(const xy& a, const xy& b) { return a.count == b.count && SameBits(a.x, b.x) && SameBits(a.y, b.y); }

bool SameStation(const TStation& a, const TStation& b) {
    const info &p = a.Header, &q = b.Header;
    return a.Name == b.Name && SameList(a.LayerList, b.LayerList) && SameList(a.DataList, b.DataList) &&
           SameList(a.ExtraList, b.ExtraList) && SameBits(p.x, q.x) && SameBits(p.y, q.y) && SameBits(p.z, q.z) &&
           p.WK == q.WK && p.LN == q.LN && p.OP == q.OP && p.Ins == q.Ins && p.Note == q.Note;
}

void RequirePaired(const TStation& station) {
    for (const xy* list : {&station.LayerList, &station.DataList, &station.ExtraList})
        Require(list->x.size() == list->y.size(), "every list holds as many x as y");
}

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
    const TStation before = Filled();
    TStation station = before;
    bool accepted = false;
    try {
        accepted = ReadResistivityStation(in, station);
    } catch (const platform::EConvertError&) {
        Require(shell.Silent(), "a field that is no number is reported by the conversion error alone");
        RequirePaired(station);
        return 0;
    }
    RequirePaired(station);
    if (!accepted) {
        Require(shell.boxes.size() <= 1 && shell.messages.empty(), "a refused station file says so at most once");
        if (shell.boxes.empty()) return 0;
        const std::string& said = shell.boxes.front().text;
        if (said == texts::kOpenFailed.Bytes()) {
            Require(SameStation(station, before), "a file of another kind changes nothing");
        } else {
            Require(said == texts::kStationFormatError.Bytes(), "a refused station record says it breaks the format");
            Require(station.DataList.count == kFailedListCount || station.ExtraList.count == kFailedListCount ||
                        station.LayerList.count == kFailedListCount,
                    "a format error marks the list it failed in");
        }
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
