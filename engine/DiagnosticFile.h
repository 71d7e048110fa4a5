#pragma once
// A diagnostic text file written with printf-style formats in the C locale
// (whatever locale the program runs in, numbers get a decimal point).
// A file that cannot be opened is skipped: every write is then a no-op.
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace zelt {

class DiagnosticFile {
public:
    // Opens (creates or replaces) the file with the given fopen mode.
    explicit DiagnosticFile(const std::string& name, const char* mode = "w");
    ~DiagnosticFile();
    DiagnosticFile(const DiagnosticFile&) = delete;
    DiagnosticFile& operator=(const DiagnosticFile&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Closes the file. Empty when it was opened and all of its text written,
    // else the system's reason ("Is a directory", "No space left on device").
    std::string Close();

private:
    void NoteFailure();  // keeps errno as the reason, unless a failure came first

    std::FILE* file_;
    int failure_ = 0;  // errno of the first failure to open or write, 0 while there is none
};

// The depths of the boundaries of the first nZ cells of thickness dz, as the
// depth files write them: summed from the surface in single precision. nZ + 1
// values, the first 0.
std::vector<float> CellBoundaries(const std::vector<double>& dz, int nZ);

// A staircase of a value against depth over the first nZ cells of thickness
// dz: two rows per cell, "%9.1f  %9.3f", at its top and at its bottom
// (CellBoundaries).
void WriteDepthStaircase(DiagnosticFile& out, const std::vector<double>& dz, int nZ, const double* value);

// A matrix of `rows` rows and `columns` columns, stored row by row: one row a
// line, every value "%.3E " (the kernel matrices "Re[A].TXT", "A.TXT", "AT.TXT").
template <class T>
void WriteMatrixRows(DiagnosticFile& out, const std::vector<T>& values, int rows, int columns) {
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            out.Printf("%.3E ", static_cast<double>(values[static_cast<std::size_t>(r) * columns + c]));
        out.Printf("\n");
    }
}

}  // namespace zelt
