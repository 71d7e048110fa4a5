/*
 * Owns one C stream that is opened at construction and closed at most once. A move hands the
 * stream over and leaves the source closed, and Close and the destructor both release it. Every
 * formatted writer builds its whole text through Put before anything reaches the file, so a record
 * that cannot be formed writes nothing of itself.
 */
#include "ComClass/common/FortranDiagnosticFile.h"

#include <utility>

namespace zelt {

// fopen returns null when the file cannot be created, which leaves the writer closed.
FortranDiagnosticFile::FortranDiagnosticFile(const std::string& name) noexcept : file_(std::fopen(name.c_str(), "w")) {}

FortranDiagnosticFile::~FortranDiagnosticFile() { Close(); }

FortranDiagnosticFile::FortranDiagnosticFile(FortranDiagnosticFile&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)) {}

FortranDiagnosticFile& FortranDiagnosticFile::operator=(FortranDiagnosticFile&& other) noexcept {
    if (this != &other) {
        // Closing its own stream first keeps it from leaking when another is moved in; the
        // self-check keeps a self-move from closing the stream it would keep.
        Close();
        file_ = std::exchange(other.file_, nullptr);
    }
    return *this;
}

void FortranDiagnosticFile::Close() noexcept {
    // Clearing the pointer as it is handed to fclose makes a second Close, or the destructor after
    // it, do nothing.
    if (file_) std::fclose(std::exchange(file_, nullptr));
}

// Forms the text only when the file is open; a text that cannot be formed
// (no memory, an item that does not suit its format) is left out.
template <class Make>
void FortranDiagnosticFile::Put(Make&& make) noexcept {
    if (!file_) return;
    try {
        const std::string text = make();
        std::fwrite(text.data(), 1, text.size(), file_);
    } catch (...) {
    }
}

void FortranDiagnosticFile::Raw(std::string_view text) noexcept {
    if (file_) std::fwrite(text.data(), 1, text.size(), file_);
}

void FortranDiagnosticFile::Line(std::string_view text) noexcept {
    Raw(text);
    Raw("\n");
}

void FortranDiagnosticFile::Record(std::initializer_list<FreeItem> items) noexcept {
    Put([&] { return FreeRecord(items); });
}

void FortranDiagnosticFile::Values(const double* first, std::size_t count, std::size_t stride) noexcept {
    Put([&] { return FreeValues(first, count, stride); });
}

void FortranDiagnosticFile::Values(const float* first, std::size_t count, std::size_t stride) noexcept {
    Put([&] { return FreeValues(first, count, stride); });
}

void FortranDiagnosticFile::Formatted(const FortranFormat& format, const std::vector<FormatItem>& items) noexcept {
    Put([&] { return format.Write(items); });
}

void FortranDiagnosticFile::FormattedValues(const FortranFormat& format, const double* first, std::size_t count,
                                            std::size_t stride) noexcept {
    Put([&] { return format.WriteValues(first, count, stride); });
}

void FortranDiagnosticFile::MatrixRows(const FortranFormat& format, const double* a, std::size_t rows,
                                       std::size_t cols) noexcept {
    // Row i starts at a[i] and its elements lie rows apart: with 3 rows and 3 columns, the first
    // row is a[0], a[3], a[6].
    for (std::size_t i = 0; i < rows; ++i) FormattedValues(format, a + i, cols, rows);
}

}  // namespace zelt
