/*
 * Reads test decay records from two fixed files and builds a synthetic decay. ReadSamples holds
 * the shared loop: it reads one list-directed statement per sample and records why it stopped. The
 * two readers supply only the per-sample statement, and the file functions open a
 * working-directory file and hand the stream over. GET_Y exports GetY.
 */
#include "ComClass/relaxation/TestRecords.h"

#include "ComClass/common/Boundary.h"
#include "ComClass/common/Console.h"
#include "ComClass/common/ListDirectedInput.h"

#include <cmath>
#include <fstream>
#include <string_view>

namespace zelt::relaxation {

namespace {

// Reads the samples from the stream, one list-directed statement each, until
// ndata are read or a statement for sample i (0-based) fails. Only the records
// the samples need are read; at the capacity, only as far as the first
// character of a further record. ndata counts the complete samples so far, so
// it is right on every way out.
template <class ReadSample>
RecordReadEnd ReadSamples(std::istream& in, std::int32_t& ndata, ReadSample&& readSample) {
    // ndata is the capacity on entry and the running count afterwards. For example, capacity 3 and
    // a five-record file: slots 0 to 2 are read, then ndata 3 ends at Capacity with furtherRecord
    // true.
    const std::int32_t capacity = ndata;
    ndata = 0;
    ListDirectedInput input(in);
    RecordReadEnd end;
    for (;; ++ndata) {
        // The test comes before any read, so a capacity of 0 or below reads no statement and only
        // peeks ahead.
        if (ndata >= capacity) {
            end.kind = RecordReadEnd::Kind::Capacity;
            end.furtherRecord = input.AnotherRecordFollows();
            return end;
        }
        // readSample receives the slot to fill; on Ok the loop increments ndata and moves to the
        // next slot.
        switch (readSample(input, ndata)) {
        case ListReadStatus::Ok:
            break;
        // ndata is not incremented on failure, so the sample whose statement broke off is not
        // counted.
        case ListReadStatus::EndOfFile:
            end.kind = RecordReadEnd::Kind::EndOfFile;
            end.insideRecord = input.EndedInsideStatement();
            return end;
        case ListReadStatus::BadValue:
            end.kind = RecordReadEnd::Kind::BadValue;
            end.line = input.Line();
            end.field = input.RefusedField();
            return end;
        }
    }
}

// clang-format off
constexpr std::string_view kDataFileNotice[] = {
    "|---------------------------------------------------|",
    "|                                                   |",
    "|               Notice in Data File                 |",
    "|                    *   *   *                      |",
    "|                                                   |",
    "|    Data File Format:                              |",
    "|                                                   |",
    "|                 t(ms)     FID(p.u.)               |",
    "|                                                   |",
    "|    Is your file format correct?                   |",
    "|                                                   |",
    "|---------------------------------------------------|",
};
// clang-format on

}  // namespace

RecordReadEnd ReadTimeAmplitude(std::istream& in, double* y, double* t, std::int32_t& ndata) {
    // Time is read first, then amplitude, matching the order in the file.
    return ReadSamples(in, ndata, [&](ListDirectedInput& input, std::int32_t i) { return input.Read({&t[i], &y[i]}); });
}

RecordReadEnd ReadSignalColumn(std::istream& in, double* y, double* t, std::int32_t& ndata, std::int32_t iy) {
    // For example, iy 3 selects s[2]; iy 0 or 7 falls back to s[0].
    const int column = iy >= 1 && iy <= kSignalColumns ? iy - 1 : 0;
    // Zero-initialised, so a null value in the first statement yields 0.0.
    double s[kSignalColumns] = {};  // a null value keeps the previous statement's
    return ReadSamples(in, ndata, [&](ListDirectedInput& input, std::int32_t i) {
        const ListReadStatus status = input.Read({&t[i], &s[0], &s[1], &s[2], &s[3], &s[4], &s[5]});
        // The selected column is copied only for a complete statement.
        if (status == ListReadStatus::Ok) y[i] = s[column];
        return status;
    });
}

void GetY(double* y, double* t, std::int32_t& ndata) {
    // The notice is printed before the file is opened, so it appears even when the file is
    // missing.
    for (std::string_view line : kDataFileNotice) ConsoleLine(line);
    std::ifstream in("2.DAT");
    if (!in) {
        ndata = 0;
        ConsoleLine(" FILE WAS NOT FOUND");
        return;
    }
    // The reading result is discarded here; callers of GetY learn only the count.
    ReadTimeAmplitude(in, y, t, ndata);
}

RecordReadEnd GetAyFromYs(double* y, double* t, std::int32_t& ndata, std::int32_t iy) {
    std::ifstream in("diseal5b.DAT");
    if (!in) {
        ndata = 0;
        RecordReadEnd end;
        end.kind = RecordReadEnd::Kind::NoFile;
        return end;
    }
    return ReadSignalColumn(in, y, t, ndata, iy);
}

void Synchronize(std::int32_t ndata, const float* t, float* y, float d) {
    for (std::int32_t i = 0; i < ndata; ++i) {
        const double ti = t[i];
        // The arithmetic runs in double on the widened time. The fast term is rounded to float,
        // the sum is rounded again, and the offset is then added in float; at t = 0 this gives 7.5
        // + d.
        const float fast = static_cast<float>(2.5f * std::exp(-ti / 10.0f));
        y[i] = static_cast<float>(5.0f * std::exp(-ti / 50.0f) + fast);
        y[i] = y[i] + d;
    }
}

}  // namespace zelt::relaxation

ZELT_EXPORT void GET_Y(double* Y, double* T, std::int32_t* NDATA) {
    zelt::RunAtBoundary([&] { zelt::relaxation::GetY(Y, T, *NDATA); });
}
ZELT_DECORATED(GET_Y, 12)
