#pragma once
// Number texts as the old platform wrote and read them, always in the C locale.
#include <stdexcept>
#include <string>

namespace platform {

// Raised when a text is not a number of the asked kind; its message is the
// platform's ("'abc' is not a valid floating point value", NotAValue).
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The error of a text that is no value of a kind ("floating point",
// "integer"): "'<text>' is not a valid <kind> value", the text quoted by its
// first few dozen characters only (zelt_base::Excerpt, read as UTF-8), so the
// message stays short and cheap however long the text is.
EConvertError NotAValue(const std::string& text, const char* kind);

// General format: at most 15 significant digits, no trailing zeros, no point
// when none is needed; fixed notation for magnitudes from 1e-5 up to 15 digits
// before the point, scientific otherwise (50, 0.04, 100000, 1.5, 1E-6).
// The digits are the binary value rounded once, an exact tie away from zero.
// Every text reads back with StrToFloat: the largest doubles, which would round
// up beyond the largest double, are rounded towards zero (1.79769313486231E308).
std::string FloatToStr(double value);

// Pattern formatting: "0" a digit always written, "#" a digit written only when
// significant, "." the decimal point, "E+00" an exponent with its sign and at
// least two digits; the value is rounded to the decimals the pattern shows
// ("##.0" writes 0.5 as ".5"; "0.000E+00", "#0.0E+00", "#0.000", "##0.0"),
// once from the binary value, as FloatToStr rounds.
std::string FormatFloat(const std::string& pattern, double value);

// Text to number; surrounding blanks are allowed, anything else raises EConvertError.
double StrToFloat(const std::string& text);
// StrToFloat rounded to single precision: a value whose rounding would
// overflow single precision raises EConvertError as one beyond double
// precision does; one below its range gives 0 (or the nearest subnormal).
float StrToSingle(const std::string& text);
// How StrToFloat and StrToSingle read a text, without raising: true with the
// value written, false (value untouched) where they raise. A caller that
// quotes the text in its own encoding builds its own message.
bool ReadFloat(const std::string& text, double& value);
bool ReadSingle(const std::string& text, float& value);
// Leading blanks and a sign, then decimal digits, or hexadecimal digits after a
// "$" or "0x" prefix, and nothing after them; raises EConvertError. Hexadecimal
// texts may use all 32 bits ("$FFFFFFFF" is -1).
int StrToInt(const std::string& text);
// How a text reads by StrToInt's rule: a value (written to `value`), an
// integer of that form too large for 32 bits, or no such integer at all;
// `value` is written only for a value.
enum class IntegerReading { Value, BeyondRange, NotAnInteger };
IntegerReading ReadInteger(const std::string& text, int& value);
// StrToInt, or `fallback` when the text is no such integer.
int StrToIntDef(const std::string& text, int fallback);

// The stream's default number form: like printf "%g" (6 significant digits,
// fixed or scientific whichever is shorter).
std::string StreamNumber(double value);

// printf-style formatting in the C locale, whatever the process locale is
// ("%12.5e" always writes a point).
std::string CFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform
