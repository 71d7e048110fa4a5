#pragma once
// One sounding station as station files (.ves) hold it: a name, coordinates
// and four header texts, then three counted point lists in the order sounding
// curve, second curve, layers. In a surface NMR station file the curve is
// pulse moment (A·ms) against E0 (nV), the second curve the phases (degrees)
// and the layers thickness (m) with water content; in a resistivity station
// file the layers are thickness with resistivity (ohm·m).
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace zelt {

// A point list: the count the file announced and the points read.
struct xy {
    std::int32_t count = 0;  // kFailedListCount after a format error in this list
    std::vector<float> x;
    std::vector<float> y;
};

// The station header: coordinates as written (no unit implied) and texts.
struct info {
    float x = 0, y = 0, z = 0;
    std::string WK = "Unknown";
    std::string LN = "unknown";
    std::string OP = "Me";
    std::string Ins = "Tess";
    std::string Note;
};

struct TStation {
    std::string Name = "unknown";
    xy LayerList;  // at most kLayerListLimit points
    xy DataList;   // at most kDataListLimit points
    xy ExtraList;  // at most kExtraListLimit points
    info Header;
};

constexpr std::int32_t kLayerListLimit = 200;
constexpr std::int32_t kDataListLimit = 200;
constexpr std::int32_t kExtraListLimit = 1000;
constexpr std::int32_t kFailedListCount = 65536;  // above every limit

// Reads one station record; the caller has consumed the file's first three
// lines. A list whose count line is no integer or exceeds the list's limit,
// whose points do not match its count, that holds a value single precision
// cannot hold (beyond about 3.4e38), or that the input ends in, is a format
// error: the message "数据格式错误." (caption "Tessaro 提示...", warning icon)
// through the shell host, the list's count set to kFailedListCount, the point
// (100, 100) appended when it is the layer list, and the later lists left
// unread. A coordinate single precision cannot hold is a format error of the
// first list (the sounding curve): none is read, the coordinates stay. The input ending while the name or a header text is looked for ends
// the reading without a message. Both failures set the stream's failbit, so
// `if (in >> station)` tells a complete record. A field that is no number
// raises platform::EConvertError.
std::istream& operator>>(std::istream& in, TStation& station);

// The layer-table loader: a station file whose second line holds "电测深"
// (a resistivity station file) is read into `station`; true only when the
// record was read completely. Another kind of file shows "打开数据文件失败!
// 文件数据格式不一致." (caption "Tessaro提示...", error icon); a file that
// cannot be opened is skipped silently.
bool ReadResistivityStation(std::istream& in, TStation& station);
bool ReadResistivityStation(const std::string& path, TStation& station);

}  // namespace zelt
