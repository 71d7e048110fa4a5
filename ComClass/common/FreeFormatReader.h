#pragma once
// Reading free-format (list-directed) numbers from text, record by record.
//
// One read statement of n numbers starts on the next line, takes the fields of
// as many lines as it needs (a blank line gives none) and ignores whatever its
// last line holds beyond them. Fields are separated by blanks, tabs or commas;
// a field is a decimal number in the C locale, with an optional sign and an
// exponent written with E or D ("1.5", "+2", "3.0D-01"). A statement fails when
// the text ends before it has its n numbers or a field is not a number; the
// next statement then fails as well.
#include <cstddef>
#include <istream>
#include <optional>
#include <string_view>

namespace zelt {

// A field as a number, or nothing when it is not one.
std::optional<double> ParseFreeNumber(std::string_view field);

class FreeFormatReader {
public:
    explicit FreeFormatReader(std::istream& in) : in_(in) {}

    // Reads one statement of `count` numbers into values[0..count-1]. On
    // failure returns false and leaves values unwritten.
    bool Read(double* values, std::size_t count);

private:
    std::istream& in_;
    bool failed_ = false;
};

}  // namespace zelt
