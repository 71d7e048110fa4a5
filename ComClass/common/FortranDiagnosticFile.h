#pragma once
// A diagnostic text file of the library, written under a fixed name, in the
// library's free-format records and Fortran edit descriptors. (The engine has
// a printf-style file of its own; the two are different classes.)
//
// The file is opened for writing in the current working directory, replacing
// any file of that name. A file that cannot be opened is skipped: the writer
// stays closed and every write does nothing, so the computation goes on.
// Writing never throws (a record that cannot be formed is left out), and the
// file is closed by Close() or, on every other path, by the destructor.
//
//   FortranDiagnosticFile file("SVD_CHECK.DAT");
//   file.Line(" MATRIX A:");
//   file.MatrixRows(FortranFormat("(1X,100D15.6)"), a, m, n);
//   file.Record({"L=", l});
#include "ComClass/common/FortranFormat.h"
#include "ComClass/common/FreeFormat.h"

#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace zelt {

class FortranDiagnosticFile {
public:
    explicit FortranDiagnosticFile(const std::string& name) noexcept;
    ~FortranDiagnosticFile();
    FortranDiagnosticFile(FortranDiagnosticFile&& other) noexcept;
    FortranDiagnosticFile& operator=(FortranDiagnosticFile&& other) noexcept;
    FortranDiagnosticFile(const FortranDiagnosticFile&) = delete;
    FortranDiagnosticFile& operator=(const FortranDiagnosticFile&) = delete;

    bool IsOpen() const noexcept { return file_ != nullptr; }
    void Close() noexcept;

    // Text exactly as given (the caller supplies any line ends).
    void Raw(std::string_view text) noexcept;
    // A record holding exactly this text.
    void Line(std::string_view text) noexcept;

    // Free-format records (layout in FreeFormat.h).
    void Record(std::initializer_list<FreeItem> items) noexcept;
    void Values(const double* first, std::size_t count, std::size_t stride = 1) noexcept;
    void Values(const float* first, std::size_t count, std::size_t stride = 1) noexcept;

    // One formatted output statement: its items, continued over as many records
    // as the format needs.
    void Formatted(const FortranFormat& format, const std::vector<FormatItem>& items) noexcept;
    void FormattedValues(const FortranFormat& format, const double* first, std::size_t count,
                         std::size_t stride = 1) noexcept;
    // Row i = 1..rows of a column-major rows x cols matrix as one statement each,
    // listing elements (i, 1), (i, 2), ..., (i, cols).
    void MatrixRows(const FortranFormat& format, const double* a, std::size_t rows, std::size_t cols) noexcept;

private:
    template <class Make>
    void Put(Make&& make) noexcept;

    std::FILE* file_ = nullptr;
};

}  // namespace zelt
