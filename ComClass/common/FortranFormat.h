#pragma once
// Fixed-format records written by Fortran edit descriptors.
//
// A format such as "(1X,15(E12.5,2X))" edits an output list into one or more
// records (lines):
//   nX     n blanks (also at the end of a record);
//   Ew.d   a value in exponent form 0.ddddE+ee, d digits after the point,
//          right-aligned in w characters; a three-digit exponent drops the
//          letter (0.10000-100); the leading 0 is left out when the field
//          would not hold it otherwise;
//   Dw.d   the same with the letter D;
//   Fw.d   a fixed-point value with d digits after the point in w characters
//          (leading 0 before the point left out when it would not fit);
//   A, Aw  a text unchanged; with a width, right-aligned in w characters or
//          cut to its first w characters;
//   k(...) a group repeated k times; kEw.d, kDw.d, kFw.d, kA repeat one descriptor.
// A value that does not fit its field is written as w asterisks. NaN and
// infinities are written as "NaN", "Inf"/"Infinity", right-aligned.
//
// Format control follows Fortran: it stops at the first data descriptor for
// which no item is left, or at the final parenthesis when the list is used up.
// When items are left at the final parenthesis the record ends and a new one
// begins at the last group of the outer level with its repeat count, or at the
// beginning when the format has no group: a row of 16 values written with
// (1X,15(E12.5,2X)) continues on a second line without the leading blank,
// with (1X,100D15.6) a row of 101 values continues on a line starting with a
// blank. Every record ends with '\n'. Number text is always in the C locale.
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zelt {

// One item of an output list: a number or a text.
using FormatItem = std::variant<double, std::string>;

class FortranFormat {
public:
    // Parses a format with its outer parentheses; throws std::invalid_argument
    // when it is malformed or has no data descriptor.
    explicit FortranFormat(std::string_view text);

    // Edits the items into records. Throws std::invalid_argument when an item
    // does not suit its descriptor (a number for A, a text for E, D or F).
    std::string Write(const std::vector<FormatItem>& items) const;
    // The values first[0], first[stride], ..., count of them, as one output list
    // (a row of a column-major matrix has the stride of its row count).
    std::string WriteValues(const double* first, std::size_t count, std::size_t stride = 1) const;

    struct Node {
        enum class Kind { Blanks, Exponent, Fixed, Text, Group };
        Kind kind = Kind::Blanks;
        int repeat = 1;
        int width = 0;  // X: count; E, D, F, A: field width (A: 0 = as the text is)
        int decimals = 0;
        char letter = 'E';
        std::vector<Node> children;
    };

private:
    std::vector<Node> nodes_;
    std::size_t reversion_ = 0;  // index in nodes_ where a continued record starts
};

// The single edits, for writers that need one field.
std::string EditExponent(double value, int width, int decimals, char letter = 'E');
std::string EditFixed(double value, int width, int decimals);
std::string EditText(std::string_view text, int width);  // width 0: unchanged

}  // namespace zelt
