#include "platform/core/Conversions.h"

#include "base/DecimalText.h"
#include "base/TextExcerpt.h"

#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string_view>
#include <vector>

namespace platform {
namespace {

// A finite value as decimal digits: |value| = 0.d1 d2 d3 ... × 10^exponent,
// d1 non-zero, no trailing zeros; zero has no digits.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

void StripTrailingZeros(Decimal& d) {
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) d.exponent = 0;
}

// The exact decimal value of a finite double. Every double is an integer times
// a power of two, whose decimal expansion ends: after at most 767 significant
// digits (the subnormals have the longest). Rounding these digits once, half
// away from zero, is correct rounding: an exact tie such as 0.125 to two
// decimals goes up (0.13), while 1.005, whose binary value lies below the tie,
// goes down (1.00). Rounding a rounded value again would not be: a value just
// below a tie that first rounded onto it would then go up.
Decimal ToDecimal(double value) {
    constexpr int kMaxSignificantDigits = 767;
    Decimal d;
    d.negative = std::signbit(value);
    if (value == 0.0) return d;
    char buffer[kMaxSignificantDigits + 16];  // d.ddd...de-XXX
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific,
                                   kMaxSignificantDigits - 1)
                         .ptr;
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    const std::size_t e = text.find('e');
    const std::size_t last = text.find_last_not_of('0', e - 1);  // the last non-zero digit, or the point
    d.digits = std::string(1, text[0]);
    if (last > 1) d.digits += text.substr(2, last - 1);
    std::size_t signPos = e + 1;
    const bool negativeExponent = text[signPos] == '-';
    if (text[signPos] == '+' || negativeExponent) ++signPos;
    int exp10 = 0;
    std::from_chars(text.data() + signPos, text.data() + text.size(), exp10);
    d.exponent = (negativeExponent ? -exp10 : exp10) + 1;
    return d;
}

// Whether a decimal lies beyond the largest double in magnitude. The digit
// strings compare as numbers when their exponents agree: neither has leading
// or trailing zeros, so a string that is a prefix of the other is the smaller.
bool BeyondLargestDouble(const Decimal& d) {
    static const Decimal largest = ToDecimal(std::numeric_limits<double>::max());
    return d.exponent > largest.exponent || (d.exponent == largest.exponent && d.digits > largest.digits);
}

// Keeps the first `count` digits, rounding half away from zero; a negative
// count rounds the value to zero. The largest doubles would round up beyond
// the largest double (1.79769313486232E308 at 15 digits), to a text no
// conversion reads back: they keep the digits rounded towards zero instead,
// the nearest decimal of that length that is still a finite value.
void RoundToDigits(Decimal& d, int count) {
    if (count < 0) {
        d.digits.clear();
        d.exponent = 0;
        return;
    }
    if (static_cast<int>(d.digits.size()) <= count) return;
    const bool up = d.digits[count] >= '5';
    d.digits.resize(count);
    if (up) {
        Decimal rounded = d;
        int i = count - 1;
        while (i >= 0 && rounded.digits[i] == '9') rounded.digits[i--] = '0';
        if (i < 0) {
            rounded.digits.insert(rounded.digits.begin(), '1');
            rounded.exponent += 1;
        } else {
            ++rounded.digits[i];
        }
        StripTrailingZeros(rounded);
        if (!BeyondLargestDouble(rounded)) d = rounded;
    }
    StripTrailingZeros(d);
}

// Digit k (0-based, k = 0 the first significant digit) or '0' beyond the digits.
char DigitAt(const Decimal& d, int k) { return k >= 0 && k < static_cast<int>(d.digits.size()) ? d.digits[k] : '0'; }

std::string NonFinite(double value) {
    if (std::isnan(value)) return "NAN";
    return value < 0 ? "-INF" : "INF";
}

std::string ExponentText(int exponent, bool alwaysSign, int minDigits) {
    std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
    if (static_cast<int>(digits.size()) < minDigits) digits.insert(0, minDigits - digits.size(), '0');
    if (exponent < 0) return "-" + digits;
    return alwaysSign ? "+" + digits : digits;
}

// The digits of a rounded value written with `intDigits` digits at least before
// the point (leading zeros as needed) and exactly `fracDigits` after it.
std::string FixedText(const Decimal& d, int minIntDigits, int fracDigits) {
    std::string out;
    for (int k = 0; k < d.exponent; ++k) out += DigitAt(d, k);
    if (static_cast<int>(out.size()) < minIntDigits) out.insert(0, minIntDigits - out.size(), '0');
    if (fracDigits > 0) {
        out += '.';
        for (int k = 0; k < fracDigits; ++k) out += DigitAt(d, d.exponent + k);
    }
    return out;
}

[[noreturn]] void ThrowConvert(const std::string& text, const char* kind) { throw NotAValue(text, kind); }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

EConvertError NotAValue(const std::string& text, const char* kind) {
    return EConvertError("'" + zelt_base::Excerpt(text) + "' is not a valid " + kind + " value");
}

std::string FloatToStr(double value) {
    if (!std::isfinite(value)) return NonFinite(value);
    Decimal d = ToDecimal(value);
    RoundToDigits(d, 15);
    if (d.digits.empty()) return "0";
    const std::string sign = d.negative ? "-" : "";
    // Fixed for 1e-5 <= |value| < 1e15 (at most 15 digits before the point).
    if (d.exponent >= -4 && d.exponent <= 15) {
        const int frac = std::max(0, static_cast<int>(d.digits.size()) - d.exponent);
        return sign + FixedText(d, 1, frac);
    }
    std::string mantissa = d.digits.substr(0, 1);
    if (d.digits.size() > 1) mantissa += "." + d.digits.substr(1);
    return sign + mantissa + "E" + ExponentText(d.exponent - 1, false, 1);
}

std::string FormatFloat(const std::string& pattern, double value) {
    if (!std::isfinite(value)) return NonFinite(value);
    // Pattern: prefix, digit placeholders with an optional point, an optional
    // exponent part E+0.. / E-0.., suffix.
    std::string prefix, suffix;
    int intZeros = 0, fracZeros = 0, fracPlaces = 0;
    bool seenPoint = false, seenPlace = false, scientific = false, expAlwaysSign = false;
    int expDigits = 0;
    bool leadingZeroSeen = false;
    std::size_t i = 0;
    for (; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '0' || c == '#') {
            seenPlace = true;
            if (seenPoint) {
                ++fracPlaces;
                if (c == '0') fracZeros = fracPlaces;  // last forced decimal
            } else {
                if (c == '0') leadingZeroSeen = true;
                if (leadingZeroSeen) ++intZeros;
            }
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
            seenPlace = true;
        } else if ((c == 'E' || c == 'e') && seenPlace && i + 1 < pattern.size() &&
                   (pattern[i + 1] == '+' || pattern[i + 1] == '-')) {
            scientific = true;
            expAlwaysSign = pattern[i + 1] == '+';
            i += 2;
            while (i < pattern.size() && pattern[i] == '0') {
                ++expDigits;
                ++i;
            }
            break;
        } else if (!seenPlace) {
            prefix += c;
        } else {
            break;
        }
    }
    suffix = pattern.substr(std::min(i, pattern.size()));

    Decimal d = ToDecimal(value);
    std::string body;
    if (scientific) {
        // The mantissa carries as many digits before the point as the pattern
        // forces with '0' (at least one).
        const int lead = std::max(1, intZeros);
        RoundToDigits(d, lead + fracPlaces);
        const int exponent = d.digits.empty() ? 0 : d.exponent - lead;
        Decimal m = d;
        m.exponent = lead;
        int frac = fracPlaces;
        while (frac > fracZeros && DigitAt(m, lead + frac - 1) == '0') --frac;
        body = FixedText(m, lead, frac) + "E" + ExponentText(exponent, expAlwaysSign, expDigits);
    } else {
        RoundToDigits(d, d.exponent + fracPlaces);
        int frac = fracPlaces;
        while (frac > fracZeros && DigitAt(d, d.exponent + frac - 1) == '0') --frac;
        body = FixedText(d, intZeros, frac);
        if (body.empty()) body = "0";
    }
    const bool negative = d.negative && !d.digits.empty();
    return (negative ? "-" : "") + prefix + body + suffix;
}

bool ReadFloat(const std::string& text, double& value) {
    std::size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    bool negative = false;
    if (b < e && (text[b] == '+' || text[b] == '-')) negative = text[b++] == '-';
    // [sign] digits [. digits] | [sign] . digits, then [E [sign] digits]; too
    // large is no value, too small is zero.
    double magnitude = 0.0;
    if (!zelt_base::ReadUnsignedDecimal(std::string_view(text).substr(b, e - b), magnitude)) return false;
    value = negative ? -magnitude : magnitude;
    return true;
}

bool ReadSingle(const std::string& text, float& value) {
    // Half a unit in the last place above the largest float: from here on the
    // rounding to single precision gives infinity.
    constexpr double kSingleOverflow = 0x1.ffffffp+127;
    double read = 0.0;
    if (!ReadFloat(text, read) || std::fabs(read) >= kSingleOverflow) return false;
    value = static_cast<float>(read);
    return true;
}

double StrToFloat(const std::string& text) {
    double value = 0.0;
    if (!ReadFloat(text, value)) ThrowConvert(text, "floating point");
    return value;
}

float StrToSingle(const std::string& text) {
    float value = 0.0f;
    if (!ReadSingle(text, value)) ThrowConvert(text, "floating point");
    return value;
}

IntegerReading ReadInteger(const std::string& text, int& value) {
    std::size_t p = 0;
    while (p < text.size() && IsBlank(text[p])) ++p;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
    int base = 10;
    if (p < text.size() && text[p] == '$') {
        base = 16;
        ++p;
    } else if (p + 1 < text.size() && text[p] == '0' && (text[p + 1] == 'x' || text[p + 1] == 'X')) {
        base = 16;
        p += 2;
    }
    if (p >= text.size() || text[p] == '+' || text[p] == '-') return IntegerReading::NotAnInteger;
    unsigned long long magnitude = 0;
    const auto result = std::from_chars(text.data() + p, text.data() + text.size(), magnitude, base);
    // Digits to the end of the text that no 64-bit number holds are an
    // integer of the form, beyond the range.
    if (result.ptr != text.data() + text.size()) return IntegerReading::NotAnInteger;
    if (result.ec == std::errc::result_out_of_range) return IntegerReading::BeyondRange;
    if (result.ec != std::errc()) return IntegerReading::NotAnInteger;
    // Decimal texts must fit a 32-bit integer; hexadecimal ones may use all 32
    // bits and are read as their two's complement.
    long long read;
    if (base == 16) {
        if (magnitude > 0xFFFFFFFFull) return IntegerReading::BeyondRange;
        read = static_cast<long long>(static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude)));
    } else {
        if (magnitude > 2147483648ull) return IntegerReading::BeyondRange;
        read = static_cast<long long>(magnitude);
    }
    if (negative) read = -read;
    if (read < std::numeric_limits<int>::min() || read > std::numeric_limits<int>::max())
        return IntegerReading::BeyondRange;
    value = static_cast<int>(read);
    return IntegerReading::Value;
}

int StrToInt(const std::string& text) {
    int value = 0;
    if (ReadInteger(text, value) != IntegerReading::Value) ThrowConvert(text, "integer");
    return value;
}

int StrToIntDef(const std::string& text, int fallback) {
    try {
        return StrToInt(text);
    } catch (const EConvertError&) {
        return fallback;
    }
}

std::string StreamNumber(double value) {
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6).ptr;
    return std::string(buffer, end);
}

std::string CFormat(const char* format, ...) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const locale_t previous = uselocale(cLocale);
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (length > 0) {
        std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        out.assign(buffer.data(), static_cast<std::size_t>(length));
    }
    va_end(args);
    uselocale(previous);
    return out;
}

}  // namespace platform
