#include "ComClass/tools/ls_svd/LsSvd.h"

#include "ComClass/common/FortranDiagnosticFile.h"
#include "ComClass/common/ListDirectedInput.h"
#include "ComClass/relaxation/Kernel.h"
#include "ComClass/relaxation/RobustEstimation.h"
#include "ComClass/relaxation/Smoothing.h"
#include "ComClass/relaxation/T2Process.h"
#include "ComClass/relaxation/TestRecords.h"
#include "base/TextExcerpt.h"

#include <cmath>
#include <exception>
#include <new>
#include <string>
#include <vector>

namespace zelt::tools {

namespace {

using namespace zelt::relaxation;

constexpr int kExitFailure = 1;
constexpr int kExitBadInput = 2;

// A field of the input as a message quotes it: control characters shown as
// '?', a long field cut short.
std::string Quoted(const std::string& field) { return "\"" + zelt_base::Excerpt(field) + "\""; }

// Reads IY from the console: an integer that selects a signal column.
bool ReadIy(std::istream& in, std::ostream& err, std::int32_t& iy) {
    std::string field;
    if (!(in >> field)) {
        err << "IY must be an integer from 1 to " << kSignalColumns << "; no input was given.\n";
        return false;
    }
    if (!ParseListInteger(field, iy)) {
        err << "IY must be an integer from 1 to " << kSignalColumns << "; " << Quoted(field) << " is not one.\n";
        return false;
    }
    if (iy < 1 || iy > kSignalColumns) {
        err << "IY must be an integer from 1 to " << kSignalColumns << "; " << iy
            << " selects no signal column of diseal5b.DAT.\n";
        return false;
    }
    return true;
}

// Says how the reading of the test record ended: true with the count of
// samples read on the console, false with the reason why there is nothing to
// invert (no file, no record, a value that cannot be read).
bool ReportReading(const RecordReadEnd& end, std::int32_t ndata, std::ostream& out, std::ostream& err) {
    using Kind = RecordReadEnd::Kind;
    if (end.kind == Kind::NoFile) {
        err << "diseal5b.DAT is missing or cannot be opened; no file written.\n";
        return false;
    }
    if (end.kind == Kind::BadValue) {
        err << "Record " << ndata + 1 << " of diseal5b.DAT (line " << end.line << ") holds " << Quoted(end.field)
            << ", which cannot be read as a number; no file written.\n";
        return false;
    }
    if (ndata == 0) {
        err << "diseal5b.DAT holds no record of a time and six signal values; no file written.\n";
        return false;
    }
    out << "Read " << ndata << (ndata == 1 ? " sample" : " samples") << " of diseal5b.DAT";
    if (end.kind == Kind::Capacity && end.furtherRecord)
        out << ", the most the driver holds; any records after them are not read";
    if (end.insideRecord) out << "; the file ends inside record " << ndata + 1 << ", which is not read";
    out << "." << std::endl;
    return true;
}

// The record being worked on, in single precision.
struct Record {
    std::vector<float> t, y;
    std::int32_t n = 0;
};

// The first sample (from 0) whose time or amplitude is not a finite
// single-precision number, or n when there is none.
std::int32_t FirstNonFinite(const Record& r) {
    for (std::int32_t i = 0; i < r.n; ++i)
        if (!std::isfinite(r.t[i]) || !std::isfinite(r.y[i])) return i;
    return r.n;
}

int Run(std::istream& in, std::ostream& out, std::ostream& err, const LsSvdSettings& settings) {
    out << "input iy" << std::endl;
    std::int32_t iy = 0;
    if (!ReadIy(in, err, iy)) return kExitBadInput;

    const std::size_t capacity = static_cast<std::size_t>(settings.capacity);
    std::vector<double> tRead(capacity), yRead(capacity);
    std::int32_t ndata = settings.capacity;
    const RecordReadEnd end = GetAyFromYs(yRead.data(), tRead.data(), ndata, iy);
    if (!ReportReading(end, ndata, out, err)) return kExitFailure;

    std::vector<float> t2(static_cast<std::size_t>(settings.nt2)), x(t2.size(), 0.0f);
    GetT2(settings.nt2, settings.t2min, settings.t2max, t2.data());

    Record work;
    work.n = ndata;
    work.t.assign(tRead.begin(), tRead.begin() + ndata);
    work.y.assign(yRead.begin(), yRead.begin() + ndata);
    // The record is worked on in single precision: a value beyond its range
    // (the reader takes any double, 1e39 say) has no place in it.
    if (const std::int32_t bad = FirstNonFinite(work); bad < work.n) {
        err << "Record " << bad + 1 << " of diseal5b.DAT (t = " << tRead[bad] << " ms, signal " << yRead[bad]
            << ") lies beyond single precision; no result file written.\n";
        return kExitFailure;
    }

    if (settings.robust) {
        out << "DATA PROCESS WITH RME." << std::endl;
        std::vector<float> cleaned(work.y.size()), residuals(work.y.size());
        if (!RmeProcess(work.n, work.t.data(), work.y.data(), cleaned.data(), residuals.data(), settings.nt2,
                        t2.data())) {
            err << "Robust estimation failed on " << work.n << " samples; no result file written.\n";
            return kExitFailure;
        }
        FortranDiagnosticFile file("COM_RME.TXT");
        file.Line("t          y(t)         y_cal(t)         DEL_Y(t)");
        for (std::int32_t i = 0; i < work.n; ++i) file.Record({work.t[i], yRead[i], cleaned[i], residuals[i]});
        work.y = cleaned;
    }

    if (settings.filter == 1 || settings.filter == 2) {
        Record filtered;
        filtered.t.resize(work.t.size());
        filtered.y.resize(work.y.size());
        (settings.filter == 1 ? Fileter : FileterAndCompress)(work.n, work.t.data(), work.y.data(), filtered.n,
                                                              filtered.t.data(), filtered.y.data());
        filtered.t.resize(static_cast<std::size_t>(filtered.n));
        filtered.y.resize(static_cast<std::size_t>(filtered.n));
        work = filtered;
        if (FirstNonFinite(work) < work.n) {
            err << "The smoothed record leaves single precision; no result file written.\n";
            return kExitFailure;
        }
    }

    {
        FortranDiagnosticFile file("FILTERFID.DAT");
        for (std::int32_t i = 0; i < work.n; ++i) file.Record({work.t[i], " ", work.y[i]});
    }

    out << "SELECT THE MODEL:\n"
        << "   1 = MIN LENGTH MODEL\n"
        << "   2 = MOST SIMPLE MODEL\n"
        << "   3 = MAX SMOOTH MODEL" << std::endl;
    if (!T2Process(settings.offset ? T2Offset::With : T2Offset::Without, work.n, work.t.data(), work.y.data(),
                   settings.nt2, t2.data(), x.data(), settings.gama, settings.imodel)) {
        err << "T2 inversion failed on " << work.n << " samples; no result file written.\n";
        return kExitFailure;
    }

    float porosity = 0.0f;
    for (float amplitude : x) porosity += amplitude;
    if (!std::isfinite(porosity)) {
        err << "The total porosity lies beyond single precision; no result file written.\n";
        return kExitFailure;
    }

    const std::string name = std::to_string(iy) + "T2.txt";
    FortranDiagnosticFile result(name);
    if (!result.IsOpen()) {
        err << "Cannot write " << name << ".\n";
        return kExitFailure;
    }
    // The distribution as fractions of the total; a model without porosity
    // (every amplitude eliminated) has none to share out.
    for (std::size_t j = 0; j < x.size(); ++j) result.Record({t2[j], porosity != 0.0f ? x[j] / porosity : 0.0f});
    result.Record({"Total porosity is ", porosity, "p.u."});
    return 0;
}

}  // namespace

int RunLsSvd(std::istream& in, std::ostream& out, std::ostream& err, const LsSvdSettings& settings) noexcept {
    // Storage the driver's own steps cannot get ends the run with a message;
    // so does anything else that would leave it.
    try {
        try {
            return Run(in, out, err, settings);
        } catch (const std::bad_alloc&) {
            err << "Not enough memory for the run; it ends here.\n";
        } catch (const std::exception& e) {
            err << "The run ends with an error: " << e.what() << "\n";
        } catch (...) {
            err << "The run ends with an unknown error.\n";
        }
    } catch (...) {
        // Not even the message could be written.
    }
    return kExitFailure;
}

}  // namespace zelt::tools
