/*
 * Reads a statement's numbers line by line into a local buffer and copies them out only when all
 * have been read, so a failed statement leaves the caller's array untouched. failed_ makes every
 * later statement fail as well.
 */
#include "ComClass/common/FreeFormatReader.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <system_error>
#include <vector>

namespace zelt {

std::optional<double> ParseFreeNumber(std::string_view field) {
    if (!field.empty() && field.front() == '+') field.remove_prefix(1);
    // from_chars does not accept '+', so one is stripped here; a second one, as in "++1", is
    // refused.
    if (field.empty() || field.front() == '+') return std::nullopt;
    // The exponent letter D (double precision in Fortran's notation) reads as E.
    std::string text(field);
    for (char& c : text)
        if (c == 'D' || c == 'd') c = 'E';
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::general);
    // The whole field must be a number, and a value out of double's range, such as 1E400, gives an
    // error and is refused.
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

bool FreeFormatReader::Read(double* values, std::size_t count) {
    if (failed_) return false;
    std::vector<double> got;
    got.reserve(count);
    std::string line;
    while (got.size() < count) {
        if (!std::getline(in_, line)) {
            failed_ = true;
            return false;
        }
        std::size_t pos = 0;
        while (got.size() < count) {
            while (pos < line.size() && IsSeparator(line[pos])) ++pos;
            // A line with no fields left, whether blank or used up, ends the inner loop so that
            // the next line is read.
            if (pos == line.size()) break;
            std::size_t end = pos;
            while (end < line.size() && !IsSeparator(line[end])) ++end;
            const std::optional<double> value = ParseFreeNumber(std::string_view(line).substr(pos, end - pos));
            if (!value) {
                failed_ = true;
                return false;
            }
            got.push_back(*value);
            pos = end;
        }
    }
    std::copy(got.begin(), got.end(), values);
    return true;
}

}  // namespace zelt
