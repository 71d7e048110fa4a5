// The readers of test decay records, "2.DAT" (time, amplitude) and
// "diseal5b.DAT" (time and six signals). They read at most their capacity,
// report how many samples they read, write nothing beyond the capacity, and
// every sample they report is finite.
#include "FuzzSupport.h"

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
        zelt::relaxation::GetAyFromYs(y.data(), t.data(), ndata, iy);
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
