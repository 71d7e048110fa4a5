#pragma once
// Test decay records: the readers of the two test files and a synthetic record.
//
// The files hold one sample per statement, the time (ms) first; the readers
// take their arguments in the order amplitudes, times, count. ndata goes in as
// the capacity of both arrays and comes back as the number of samples read
// completely; reading stops at the first statement that fails (end of file or
// a field that is not a number) and keeps the samples before it. At the
// capacity the readers look no further than the first character of a further
// record, to tell whether there is one.
#include "ComClass/common/Export.h"

#include <cstdint>
#include <istream>
#include <string>

namespace zelt::relaxation {

// Number of signal columns of a record of "diseal5b.DAT".
inline constexpr int kSignalColumns = 6;

// Why reading a test record stopped, for a caller that must tell a file read
// to its end from one whose reading broke off.
struct RecordReadEnd {
    enum class Kind {
        Capacity,   // ndata samples were read; the rest of the file was not
        EndOfFile,  // the file ended, at a record's start or inside one
        BadValue,   // a field that is not a number, or beyond the range of a double
        NoFile,     // the file could not be opened
    } kind = Kind::EndOfFile;
    std::int64_t line = 0;       // BadValue: the line (from 1) that holds the field
    std::string field;           // BadValue: its text
    bool insideRecord = false;   // EndOfFile: the file ended inside a record, which is not counted
    bool furtherRecord = false;  // Capacity: more than blanks follows the records read
};

// Reads samples of (time, amplitude) from the stream.
RecordReadEnd ReadTimeAmplitude(std::istream& in, double* y, double* t, std::int32_t& ndata);
// Reads samples of (time, six signal values) and keeps the signal column iy
// (1..6; any other number selects the first). Every value of a record is
// read, so a field that is no number stops the reading in whichever column
// it stands.
RecordReadEnd ReadSignalColumn(std::istream& in, double* y, double* t, std::int32_t& ndata, std::int32_t iy);

// Prints the data-file notice, then reads "2.DAT" of the working directory;
// a missing file gives ndata = 0 and the console line " FILE WAS NOT FOUND".
void GetY(double* y, double* t, std::int32_t& ndata);
// Reads "diseal5b.DAT" of the working directory; a missing file gives
// ndata = 0 silently (and NoFile to a caller that asks).
RecordReadEnd GetAyFromYs(double* y, double* t, std::int32_t& ndata, std::int32_t iy);

// A synthetic two-component decay 5 exp(-t/50) + 2.5 exp(-t/10) (p.u., t in
// ms) plus a constant offset d, in single precision.
void Synchronize(std::int32_t ndata, const float* t, float* y, float d);

}  // namespace zelt::relaxation

ZELT_EXPORT void GET_Y(double* Y, double* T, std::int32_t* NDATA);
