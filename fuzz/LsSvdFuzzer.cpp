// The console driver on any record file "diseal5b.DAT" with any of its
// settings. It ends with status 0, 1 or 2; status 2 exactly when IY names no
// signal column; status 0 exactly when it wrote the result file, which then
// holds finite numbers only, and then it says how many samples it read; a
// record file whose reading stops on a value that cannot be read, or that
// holds no record, ends it with status 1 before it writes or replaces any
// file; no exception leaves it.
#include "FuzzSupport.h"

#include "ComClass/relaxation/Kernel.h"
#include "ComClass/relaxation/TestRecords.h"
#include "ComClass/tools/ls_svd/LsSvd.h"
#include "testing/NumberText.h"

#include <filesystem>
#include <sstream>
#include <vector>

using zelt_fuzz::ByteReader;
using zelt_fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const zelt_fuzz::InScratchDirectory scratch;
    ByteReader r(data, size);
    zelt::tools::LsSvdSettings settings;
    const std::int32_t iy = r.Between(0, 8);
    const std::uint8_t flags = r.Byte();
    settings.robust = flags & 1;
    settings.offset = flags & 2;
    settings.filter = (flags >> 2) % 3;
    settings.imodel = r.Between(0, 3);
    settings.gama = (flags & 0x80) ? r.SingleValue() : 1.0f;
    // The driver's own grid of 64 points, or a shorter one, which runs faster
    // and so lets the fuzzer try more records.
    settings.nt2 = (flags & 0x40) ? r.Between(2, 16) : 64;
    const std::string text = r.Rest();

    // What the record file holds as the driver's reader sees it.
    std::int32_t ndata = settings.capacity;
    std::vector<double> y(static_cast<std::size_t>(ndata)), t(y.size());
    std::istringstream record(text);
    const auto end = zelt::relaxation::ReadSignalColumn(record, y.data(), t.data(), ndata, iy);
    const bool nothingToInvert = end.kind == zelt::relaxation::RecordReadEnd::Kind::BadValue || ndata == 0;

    zelt_fuzz::WriteWholeFile("diseal5b.DAT", text);
    const std::string resultName = std::to_string(iy) + "T2.txt";
    std::error_code ignored;
    std::filesystem::remove(resultName, ignored);
    const std::string earlier = "an earlier run's record\n";
    zelt_fuzz::WriteWholeFile("FILTERFID.DAT", earlier);
    std::istringstream in(std::to_string(iy));
    std::ostringstream out, err;
    const int status = zelt::tools::RunLsSvd(in, out, err, settings);
    Require(status >= 0 && status <= 2, "the driver ends with 0, 1 or 2");
    const bool iyValid = iy >= 1 && iy <= 6;
    Require((status == 2) == !iyValid, "status 2 exactly when IY names no signal column");
    std::string result;
    const bool written = zelt_fuzz::ReadWholeFile(resultName.c_str(), result);
    Require(written == (status == 0), "status 0 exactly when the result file is written");
    if (written) Require(zelt_test::NonFiniteField(result).empty(), "the result file holds finite numbers");
    if (status == 0) {
        const std::string said = "Read " + std::to_string(ndata) + (ndata == 1 ? " sample" : " samples");
        Require(out.str().find("\n" + said + " of diseal5b.DAT") != std::string::npos,
                "a successful run says how many samples it read");
    }
    if (iyValid && nothingToInvert) {
        Require(status == 1, "a record that cannot be read, or none, ends the run with status 1");
        std::string filtered;
        Require(zelt_fuzz::ReadWholeFile("FILTERFID.DAT", filtered) && filtered == earlier,
                "a record that cannot be read, or none, replaces no file");
        Require(!err.str().empty(), "a record that cannot be read, or none, is a message");
    }
    return 0;
}
