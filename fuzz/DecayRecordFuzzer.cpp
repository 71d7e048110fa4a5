// The readers of test decay records, "2.DAT" (time, amplitude) and
// "diseal5b.DAT" (time and six signals). They read at most their capacity,
// report how many samples they read, write nothing beyond the capacity, and
// every sample they report is finite. The reader of "diseal5b.DAT" says why
// it stopped: at the capacity exactly when it read that many samples, and at
// a value it cannot read on a line of the file that holds that value.
#include "FuzzSupport.h"

#include "ComClass/common/ListDirectedInput.h"
#include "ComClass/relaxation/TestRecords.h"

#include <vector>

using zelt_fuzz::AllFinite;
using zelt_fuzz::ByteReader;
using zelt_fuzz::Require;
using zelt_fuzz::SameBits;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const zelt_fuzz::InScratchDirectory scratch;
    ByteReader r(data, size);
    const bool signals = r.Byte() & 1;
    const std::int32_t capacity = r.Between(0, 64);
    const std::int32_t iy = r.Between(-1, 10);
    const std::string text = r.Rest();

    // A guard of known values after the capacity.
    constexpr int kGuard = 4;
    std::vector<double> y(capacity + kGuard, -2.5), t(capacity + kGuard, -3.5);
    const std::vector<double> yGuard(y.begin() + capacity, y.end()), tGuard(t.begin() + capacity, t.end());
    std::int32_t ndata = capacity;
    if (signals) {
        zelt_fuzz::WriteWholeFile("diseal5b.DAT", text);
        using Kind = zelt::relaxation::RecordReadEnd::Kind;
        const auto end = zelt::relaxation::GetAyFromYs(y.data(), t.data(), ndata, iy);
        Require(end.kind != Kind::NoFile, "a file that exists is read");
        Require((end.kind == Kind::Capacity) == (ndata == capacity),
                "the capacity ends the reading exactly when reached");
        Require(!end.furtherRecord || end.kind == Kind::Capacity, "a further record is told only at the capacity");
        if (end.kind == Kind::BadValue) {
            // The line of the field: the text after line ends number line - 1.
            std::size_t start = 0;
            for (std::int64_t line = 1; line < end.line && start != std::string::npos; ++line) {
                start = text.find('\n', start);
                if (start != std::string::npos) ++start;
            }
            Require(end.line >= 1 && start != std::string::npos, "a refused value's line lies in the file");
            const std::string line = text.substr(start, text.find('\n', start) - start);
            Require(!end.field.empty() && line.find(end.field) != std::string::npos,
                    "a refused value stands on the line named");
            double value;
            Require(!zelt::ParseListReal(end.field, value), "a refused value is no number");
        }
    } else {
        zelt_fuzz::WriteWholeFile("2.DAT", text);
        GET_Y(y.data(), t.data(), &ndata);
    }
    Require(ndata >= 0 && ndata <= capacity, "a reader reads at most its capacity");
    Require(SameBits(std::vector<double>(y.begin() + capacity, y.end()), yGuard) &&
                SameBits(std::vector<double>(t.begin() + capacity, t.end()), tGuard),
            "a reader writes nothing beyond its capacity");
    Require(AllFinite(y.data(), ndata) && AllFinite(t.data(), ndata), "the samples read are finite");
    return 0;
}
