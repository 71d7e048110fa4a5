// TEMPORARY stand-in for the number conversions, enough for the dialogs and
// their tests; the full implementation replaces this file.
#include "platform/core/Conversions.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <sstream>

namespace platform {
namespace {

// Strips every byte at or below 32 (space and control characters) from both ends, so an all-blank
// text becomes empty; the byte is read as unsigned so that bytes above 0x7F, such as those of
// UTF-8 or GBK characters, never count as blanks.
std::string Trimmed(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32) --e;
    return text.substr(b, e - b);
}

// Scientific text as "1.5E-6": no '+' and no leading zeros in the exponent.
std::string TidyExponent(const std::string& s) {
    // Only the first 'e' or 'E' counts; atoi takes the exponent's sign and digits, so "1.5E-06"
    // becomes "1.5E-6" and "1E+20" becomes "1E20", while a text without an exponent comes back
    // unchanged.
    size_t e = s.find_first_of("eE");
    if (e == std::string::npos) return s;
    std::string mant = s.substr(0, e);
    int exp = std::atoi(s.c_str() + e + 1);
    return mant + "E" + std::to_string(exp);
}

}  // namespace

std::string FloatToStr(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    char buf[64];
    double mag = std::fabs(value);
    // %G turns to scientific notation below 1e-4, so this band is written in fixed notation; 19
    // decimals put 15 significant digits after the four leading zeros, and trailing zeros are
    // dropped, so 5e-5 gives "0.00005".
    if (mag >= 1e-5 && mag < 1e-4) {
        // 15 significant digits in fixed notation: 19 decimals below 1e-4.
        std::snprintf(buf, sizeof buf, "%.19f", value);
        std::string s = buf;
        while (s.back() == '0') s.pop_back();
        return s;
    }
    // %.15G keeps at most 15 significant digits, drops trailing zeros and a bare point, and turns
    // scientific for exponents below -4 or from 15 up; for example, 1e-6 prints "1E-06", which
    // TidyExponent shortens to "1E-6".
    std::snprintf(buf, sizeof buf, "%.15G", value);
    return TidyExponent(buf);
}

std::string FormatFloat(const std::string& pattern, double value) {
    // Fixed patterns only ("##.0", "#0.000", "##0.0"): digits before the point
    // with at least as many as the pattern's '0's, decimals as the pattern shows.
    size_t point = pattern.find('.');
    std::string intPart = pattern.substr(0, point);
    std::string decPart = point == std::string::npos ? "" : pattern.substr(point + 1);
    int minInt = 0;
    // Only '0's before the point set the least number of integer digits; '#'s there add none.
    for (char c : intPart) minInt += c == '0';
    int required = 0, optional = 0;
    for (char c : decPart) {
        if (c == '0') ++required;
        if (c == '#') ++optional;
    }
    int decimals = required + optional;
    char buf[128];
    // The magnitude is rounded here, and the sign is added after the zero test below; every
    // decimal, required or optional, is rounded by printf.
    std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(value));
    std::string s = buf;
    std::string whole = s.substr(0, s.find('.'));
    std::string frac = decimals > 0 ? s.substr(s.find('.') + 1) : "";
    while (static_cast<int>(frac.size()) > required && frac.back() == '0') frac.pop_back();
    // With no '0' before the point, a zero integer part disappears: "##.0" with 0.5 gives ".5".
    if (whole == "0" && minInt == 0) whole.clear();
    while (static_cast<int>(whole.size()) < minInt) whole.insert(whole.begin(), '0');
    // The test uses the rounded text, so -0.04 with "#0.0" gives "0.0" without a minus sign.
    bool zero = std::stod(s) == 0.0;
    std::string out = (value < 0 && !zero ? "-" : "") + whole;
    if (!frac.empty()) out += "." + frac;
    // A pattern such as "##" with 0.3 rounds to "0", clears it and has no decimals; the empty
    // result is written as "0".
    return out.empty() ? "0" : out;
}

double StrToFloat(const std::string& text) {
    std::string t = Trimmed(text);
    bool ok = !t.empty();
    // Each byte must be a digit, point, 'e', 'E' or sign, which rejects words such as "inf" or
    // "nan", hexadecimal and inner blanks before the stream reads anything.
    for (char c : t) {
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == 'e' || c == 'E' ||
              c == '+' || c == '-')) {
            ok = false;
        }
    }
    double value = 0.0;
    if (ok) {
        std::istringstream in(t);
        // The classic locale makes '.' the decimal point whatever the global locale is.
        in.imbue(std::locale::classic());
        in >> value;
        // The whole text must be consumed: "1-2" passes the byte check, reads 1, then stops at
        // '-', so it is rejected.
        ok = !in.fail() && in.peek() == std::char_traits<char>::eof();
    }
    // The message quotes the text untrimmed and whole.
    if (!ok) throw EConvertError("'" + text + "' is not a valid floating point value");
    return value;
}

int StrToInt(const std::string& text) {
    std::string t = Trimmed(text);
    size_t i = 0;
    bool negative = false;
    // Only one sign is taken; a second one fails as a non-digit below.
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    int base = 10;
    if (i < t.size() && t[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Nothing left after the sign and prefix, as in "", "-" or "0x", raises.
    if (i >= t.size()) throw EConvertError("'" + text + "' is not a valid integer value");
    long long value = 0;
    for (; i < t.size(); ++i) {
        int digit = -1;
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(t[i])));
        if (c >= '0' && c <= '9') digit = c - '0';
        if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (digit < 0 || digit >= base) throw EConvertError("'" + text + "' is not a valid integer value");
        value = value * base + digit;
        // The cap of 2^31 during the loop keeps the long long from overflowing and lets
        // "-2147483648" through; the positive 2147483648 is refused after the sign is applied.
        if (value > 2147483648LL) throw EConvertError("'" + text + "' is not a valid integer value");
    }
    if (negative) value = -value;
    if (value > 2147483647LL) throw EConvertError("'" + text + "' is not a valid integer value");
    return static_cast<int>(value);
}

// The stream's default precision of 6 applies, so 1234567 gives "1.23457e+06" and 0.1 gives "0.1",
// always with '.' under the classic locale.
std::string StreamNumber(double value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

}  // namespace platform
