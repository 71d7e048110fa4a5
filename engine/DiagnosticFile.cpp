#include "engine/DiagnosticFile.h"

#include <locale.h>
#include <cerrno>
#include <cstdarg>
#include <cstring>

namespace zelt {
namespace {

// The C locale, made once and kept for the program's life.
locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

}  // namespace

DiagnosticFile::DiagnosticFile(const std::string& name, const char* mode) : file_(std::fopen(name.c_str(), mode)) {
    if (!file_) NoteFailure();
}

DiagnosticFile::~DiagnosticFile() {
    if (file_) std::fclose(file_);
}

std::string DiagnosticFile::Close() {
    if (file_) {
        errno = 0;
        // A write that failed while its text was buffered fails the close.
        if (std::fclose(file_) != 0) NoteFailure();
        file_ = nullptr;
    }
    return failure_ == 0 ? std::string() : std::strerror(failure_);
}

void DiagnosticFile::NoteFailure() {
    // The first failure is the reason; a call that failed without saying why
    // counts as an input/output error.
    if (failure_ == 0) failure_ = errno != 0 ? errno : EIO;
}

void DiagnosticFile::Printf(const char* format, ...) {
    if (!file_) return;
    // The formatting of this thread runs in the C locale for the one call.
    const locale_t previous = uselocale(CLocale());
    va_list args;
    va_start(args, format);
    errno = 0;
    if (std::vfprintf(file_, format, args) < 0) NoteFailure();
    va_end(args);
    uselocale(previous);
}

std::vector<float> CellBoundaries(const std::vector<double>& dz, int nZ) {
    std::vector<float> depth(static_cast<std::size_t>(nZ) + 1, 0.0f);
    for (int j = 0; j < nZ; ++j) depth[j + 1] = static_cast<float>(depth[j] + dz[j]);
    return depth;
}

void WriteDepthStaircase(DiagnosticFile& out, const std::vector<double>& dz, int nZ, const double* value) {
    const std::vector<float> depth = CellBoundaries(dz, nZ);
    for (int j = 0; j < nZ; ++j) {
        out.Printf("%9.1f  %9.3f\n", static_cast<double>(depth[j]), value[j]);
        out.Printf("%9.1f  %9.3f\n", static_cast<double>(depth[j + 1]), value[j]);
    }
}

}  // namespace zelt
