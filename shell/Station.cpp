#include "shell/Station.h"

#include "platform/core/Conversions.h"
#include "platform/core/Gbk.h"
#include "shell/LineSplitter.h"
#include "shell/ShellHost.h"
#include "shell/ShellTexts.h"

#include <cmath>
#include <fstream>
#include <istream>

namespace zelt {
namespace {

bool NextNonEmptyLine(std::istream& in, std::string& line) {
    while (ReadTextLine(in, line))
        if (!TrimBlanks(line).empty()) return true;
    return false;
}

// The record holds its values in single precision: a value that single
// precision cannot hold (beyond about 3.4e38) is refused, never kept as an
// infinity. False then; a field that is no number raises the conversion error.
bool ToSingle(const std::string& field, float& value) {
    value = static_cast<float>(FieldToFloat(field));
    return std::isfinite(value);
}

bool Append(xy& list, const std::string& x, const std::string& y) {
    float px = 0, py = 0;
    const bool fx = ToSingle(x, px);
    const bool fy = ToSingle(y, py);
    if (!fx || !fy) return false;
    list.x.push_back(px);
    list.y.push_back(py);
    return true;
}

// Reads a count line and its points; false on a format error.
bool ReadPointList(std::istream& in, xy& list, std::int32_t limit) {
    std::string line;
    // A line of blanks is a count line here (and no integer).
    do {
        if (!ReadTextLine(in, line)) return false;
    } while (line.empty());
    list.count = platform::StrToIntDef(line, kFailedListCount);
    if (list.count > limit) return false;

    std::vector<std::string> fields;
    const std::size_t all = 2 * static_cast<std::size_t>(std::max(list.count, 0));
    for (std::int32_t i = 0; i < list.count;) {
        if (!ReadTextLine(in, line)) return false;
        SplitFields(line, fields);
        if (fields.size() == all) {  // every point on one line
            for (std::size_t j = 0; j < all; j += 2) {
                if (!Append(list, fields[j], fields[j + 1])) return false;
            }
            break;
        }
        if (fields.size() == 2) {
            if (!Append(list, fields[0], fields[1])) return false;
            ++i;
        } else if (!fields.empty()) {
            ++i;  // a line that is no point still takes a point's place
        }
    }
    return static_cast<std::int32_t>(list.x.size()) == list.count;
}

void FormatError(std::istream& in, xy& list, bool layerList) {
    Shell().MessageBox(texts::kStationFormatError, texts::kStationHintCaption, MessageIcon::Warning);
    list.count = kFailedListCount;
    if (layerList) {
        list.x.push_back(100);
        list.y.push_back(100);
    }
    in.setstate(std::ios::failbit);
}

}  // namespace

std::istream& operator>>(std::istream& in, TStation& station) {
    for (xy* list : {&station.LayerList, &station.DataList, &station.ExtraList}) {
        list->x.clear();
        list->y.clear();
    }
    std::string line;
    if (!NextNonEmptyLine(in, line)) return in;
    station.Name = TrimBlanks(line);

    // The coordinates are the very next line, empty or not; what it lacks is 0.
    if (!ReadTextLine(in, line)) return in;
    const std::vector<std::string> fields = SplitFields(line);
    float coordinates[3] = {0, 0, 0};
    bool finite = true;
    for (std::size_t k = 0; k < 3; ++k) {
        if (k < 2 ? k < fields.size() : fields.size() == 3) finite = ToSingle(fields[k], coordinates[k]) && finite;
    }
    if (!finite) {
        // Refused as a fault of the record's first list, which is not read then.
        FormatError(in, station.DataList, false);
        return in;
    }
    station.Header.x = coordinates[0];
    station.Header.y = coordinates[1];
    station.Header.z = coordinates[2];

    for (std::string* text : {&station.Header.WK, &station.Header.LN, &station.Header.OP, &station.Header.Ins}) {
        if (!NextNonEmptyLine(in, line)) return in;
        *text = TrimBlanks(line);
    }

    struct List {
        xy* list;
        std::int32_t limit;
    };
    const List lists[] = {{&station.DataList, kDataListLimit},
                          {&station.ExtraList, kExtraListLimit},
                          {&station.LayerList, kLayerListLimit}};
    for (const List& l : lists) {
        if (!ReadPointList(in, *l.list, l.limit)) {
            FormatError(in, *l.list, l.list == &station.LayerList);
            break;
        }
    }
    return in;
}

bool ReadResistivityStation(std::istream& in, TStation& station) {
    std::string title, purpose, skipped;
    ReadTextLine(in, title);
    ReadTextLine(in, purpose);
    if (!platform::GbkContains(purpose, texts::kResistivityMarker)) {
        Shell().MessageBox(texts::kOpenFailed, texts::kHintCaption, MessageIcon::Error);
        return false;
    }
    ReadTextLine(in, skipped);
    return static_cast<bool>(in >> station);
}

bool ReadResistivityStation(const std::string& path, TStation& station) {
    std::ifstream in(path, std::ios::binary);
    return in && ReadResistivityStation(in, station);
}

}  // namespace zelt
