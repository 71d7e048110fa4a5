#pragma once
// The console test driver of the relaxation chain.
//
// Asks for the signal column IY (1 to 6), reads that column of the test record
// "diseal5b.DAT", optionally cleans it by robust estimation ("COM_RME.TXT")
// and smooths it ("FILTERFID.DAT" holds the record that is inverted), inverts
// it for its T2 distribution and writes the distribution normalised to the
// total porosity, with the porosity, to "<IY>T2.txt" (all in the working
// directory). Console input is read from `in`, prompts go to `out`, and
// errors to `err`.
#include <cstdint>
#include <istream>
#include <ostream>

namespace zelt::tools {

struct LsSvdSettings {
    std::int32_t capacity = 500;  // samples read at most
    std::int32_t nt2 = 64;        // points of the T2 grid
    float t2min = 10.0f;          // ms
    float t2max = 5000.0f;        // ms
    float gama = 1.0f;            // regularisation parameter
    bool robust = false;          // robust estimation before the inversion
    int filter = 0;               // 1 running mean, 2 running mean and decimation, other: none
    bool offset = false;          // fit a constant offset beside the amplitudes
    std::int32_t imodel = 0;      // 0 non-negative least squares, 1 minimum length, 2 flattest, 3 smoothest
};

// The test record is read up to the end of the file or the capacity, and no
// further: records after the capacity are never read. The console then says
// how many samples were read, when the file holds records after the capacity,
// that they are not read, and when the file ends inside a record, that this
// record is not read. A file that is missing or holds no record ends the
// run with a message before any file is written or replaced; so does a value
// anywhere in a record (the time or any of the six signals) that cannot be
// read as a number, and its message names the record and its line. A sample
// beyond single precision, a porosity beyond it and storage that cannot be
// had are each a message and a failure; no exception leaves the run.
//
// Exit status: 0 when the result file is written; 1 when a step fails; 2 when
// IY is not an integer from 1 to 6.
int RunLsSvd(std::istream& in, std::ostream& out, std::ostream& err, const LsSvdSettings& settings = {}) noexcept;

}  // namespace zelt::tools
