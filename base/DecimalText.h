#pragma once
// Decimal number text to a double, the one rule every reader of numbers
// shares: the nearest double. A value that rounds to 0 (below half the
// smallest subnormal) is 0, as a computation that underflows gives; a value
// that rounds beyond the largest double is refused, since no finite double
// stands for it.
//
// Header-only and on the C++ library alone, so that the platform's
// conversions and the numerical library, which depend on nothing of each
// other, read numbers alike.
#include <charconv>
#include <cstddef>
#include <limits>
#include <string_view>
#include <system_error>

namespace zelt_base {

namespace detail {

inline bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// Passes over the digits at text[i...]; returns how many there were.
inline std::size_t SkipDigits(std::string_view text, std::size_t& i) {
    const std::size_t start = i;
    while (i < text.size() && IsDecimalDigit(text[i])) ++i;
    return i - start;
}

// Power of ten of the leading non-zero digit of a well-formed number text
// (digits with an optional point, then an optional exponent). The exponent's
// digits saturate far beyond any double's range but far below the bounds of a
// long, so adding the digit count can never overflow; only the sign of the
// result matters to the caller.
inline long LeadingPower(std::string_view text) {
    constexpr long kSaturated = std::numeric_limits<long>::max() / 4;
    long intDigits = 0, fracZeros = 0;
    bool pastPoint = false, found = false;
    std::size_t p = 0;
    for (; p < text.size() && text[p] != 'e' && text[p] != 'E'; ++p) {
        if (text[p] == '.') {
            pastPoint = true;
        } else if (!pastPoint) {
            if (found || text[p] != '0') {
                found = true;
                ++intDigits;
            }
        } else if (!found) {
            if (text[p] == '0') ++fracZeros;
            else found = true;
        }
    }
    long power = intDigits > 0 ? intDigits - 1 : -(fracZeros + 1);
    if (p < text.size()) {
        ++p;
        const bool negative = p < text.size() && text[p] == '-';
        if (p < text.size() && (text[p] == '+' || text[p] == '-')) ++p;
        long exponent = 0;
        for (; p < text.size(); ++p) {
            const int digit = text[p] - '0';
            exponent = exponent > (kSaturated - digit) / 10 ? kSaturated : exponent * 10 + digit;
        }
        power += negative ? -exponent : exponent;
    }
    return power;
}

}  // namespace detail

// Reads the whole text as an unsigned decimal number: digits with an optional
// point (at least one digit in all), then optionally an exponent, the letter
// e or E, an optional sign and digits of any number. Gives the nearest
// double, 0 for a value that rounds to 0; false, with value unchanged, for
// any other text and for a value that rounds beyond the largest double.
inline bool ReadUnsignedDecimal(std::string_view text, double& value) {
    std::size_t p = 0;
    std::size_t digits = detail::SkipDigits(text, p);
    if (p < text.size() && text[p] == '.') digits += detail::SkipDigits(text, ++p);
    if (digits == 0) return false;
    if (p < text.size() && (text[p] == 'e' || text[p] == 'E')) {
        ++p;
        if (p < text.size() && (text[p] == '+' || text[p] == '-')) ++p;
        if (detail::SkipDigits(text, p) == 0) return false;
    }
    if (p != text.size()) return false;

    // The form is checked above, so from_chars meets no "inf", "nan" or
    // hexadecimal text; out of range it says only "beyond", not which side.
    double magnitude = 0.0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, magnitude, std::chars_format::general);
    if (result.ptr != end) return false;
    if (result.ec == std::errc::result_out_of_range) {
        if (detail::LeadingPower(text) > 0) return false;
        magnitude = 0.0;
    } else if (result.ec != std::errc()) {
        return false;
    }
    value = magnitude;
    return true;
}

}  // namespace zelt_base
