#pragma once
// The library's free-format records: blank-separated values, one record per line.
//
// The layout, fixed for every file of the library (in the manner of Fortran's
// list-directed output, with enough digits to read every value back exactly):
//   - items are separated by one blank and the record ends with '\n';
//   - a double is written in exponent form with 17 significant digits,
//     "1.2345678901234567E+02", a float with 9, "1.23456791E+02"; the exponent
//     has a sign and at least two digits; a non-negative value is preceded by
//     one blank in place of the sign, so the columns of a table line up;
//     NaN and infinities are written "NaN", "Infinity", "-Infinity";
//   - an integer is written in decimal without padding ("12", "-3");
//   - a text is written unchanged, so a record of one text is exactly that
//     text (labels such as "Y" or " MATRIX A:").
// Number text is always in the C locale.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace zelt {

// One item of a free-format record. Texts are viewed, not copied: build the
// record in the expression that names them.
class FreeItem {
public:
    template <class Int, std::enable_if_t<std::is_integral_v<Int>, int> = 0>
    FreeItem(Int value) : kind_(Kind::Integer), integer_(static_cast<long long>(value)) {}
    FreeItem(double value) : kind_(Kind::Double), real_(value) {}
    FreeItem(float value) : kind_(Kind::Float), real_(value) {}
    FreeItem(std::string_view text) : kind_(Kind::Text), text_(text) {}
    FreeItem(const char* text) : FreeItem(std::string_view(text)) {}
    FreeItem(const std::string& text) : FreeItem(std::string_view(text)) {}

    void AppendTo(std::string& record) const;

private:
    enum class Kind { Integer, Double, Float, Text };
    Kind kind_;
    long long integer_ = 0;
    double real_ = 0;
    std::string_view text_;
};

// One value in the free-format layout (with its sign column).
std::string FreeNumber(double value);
std::string FreeNumber(float value);

// A record of the items, with its line end.
std::string FreeRecord(std::initializer_list<FreeItem> items);
// A record of the values first[0], first[stride], ..., count of them.
std::string FreeValues(const double* first, std::size_t count, std::size_t stride = 1);
std::string FreeValues(const float* first, std::size_t count, std::size_t stride = 1);

}  // namespace zelt
