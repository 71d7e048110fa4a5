#include "platform/core/Conversions.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <locale>
#include <random>
#include <string>
#include <vector>

namespace {

using platform::EConvertError;

// A text and what a conversion makes of it: refused, or exactly this value
// with this sign.
template <class T>
struct ConversionCase {
    const char* text;
    bool refused;
    T value;
};

template <class T, std::size_t n, class Convert>
void ExpectConversions(const ConversionCase<T> (&cases)[n], Convert convert) {
    for (const ConversionCase<T>& c : cases) {
        if (c.refused) {
            EXPECT_THROW(convert(c.text), EConvertError) << c.text;
            continue;
        }
        T value = std::numeric_limits<T>::quiet_NaN();
        EXPECT_NO_THROW(value = convert(c.text)) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << c.text;
    }
}

TEST(Conversions, FloatToStrGeneralFormat) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {50, "50"},
        {0.04, "0.04"},
        {100000, "100000"},
        {1.5, "1.5"},
        {-2.5, "-2.5"},
        {0, "0"},
        {-0.0, "0"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"},  // 0.30000000000000004 at 15 digits
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {0.00001, "0.00001"},  // smallest magnitude in fixed notation
        {0.0000099, "9.9E-6"},
        {1e-6, "1E-6"},
        {999999999999999, "999999999999999"},  // 15 digits before the point
        {1e15, "1E15"},
        {123456789012345678.0, "1.23456789012346E17"},
        {1e100, "1E100"},
        {-160027377.54399549961, "-160027377.543995"},  // not ...996: the binary value lies below the tie
        {-499226133738694.5, "-499226133738695"},       // an exact tie goes away from zero
        {std::numeric_limits<double>::max(), "1.79769313486231E308"},  // rounded up, it would not read back
        {-std::numeric_limits<double>::max(), "-1.79769313486231E308"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::FloatToStr(c.value), c.text) << c.value;
}

TEST(Conversions, FloatToStrRoundTripsToFifteenDigits) {
    // Written with 15 significant digits and read back, any double comes within
    // half a unit of the 15th digit.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-40, 40);
    for (int k = 0; k < 2000; ++k) {
        const double x = mantissa(random) * std::pow(10.0, exponent(random)) * (k % 2 ? -1 : 1);
        const std::string text = platform::FloatToStr(x);
        EXPECT_NEAR(platform::StrToFloat(text), x, 5.1e-15 * std::fabs(x)) << text;
        std::string digits;
        for (char c : text.substr(0, text.find('E')))
            if (c >= '0' && c <= '9' && !(digits.empty() && c == '0')) digits += c;
        EXPECT_LE(digits.size(), 15u) << text;
    }
}

// A number text as its sign, its significant digits and the power of ten of
// the first of them, whatever the notation: "-1.5E3", "-1500" and
// "-1.50000e+03" are the same number.
struct Significand {
    bool negative = false;
    std::string digits;
    long power = 0;
    bool operator==(const Significand& o) const {
        return negative == o.negative && digits == o.digits && power == o.power;
    }
};

Significand Canonical(const std::string& text) {
    Significand s;
    std::size_t p = 0;
    if (text[p] == '-') s.negative = true, ++p;
    const std::size_t e = text.find_first_of("eE");
    long intDigits = 0, leadingZeros = 0;
    bool point = false;
    for (std::size_t i = p; i < std::min(e, text.size()); ++i) {
        if (text[i] == '.') {
            point = true;
        } else {
            if (!point) ++intDigits;
            if (s.digits.empty() && text[i] == '0') ++leadingZeros;
            else s.digits += text[i];
        }
    }
    while (!s.digits.empty() && s.digits.back() == '0') s.digits.pop_back();
    if (s.digits.empty()) return {};
    s.power = intDigits - leadingZeros - 1 + (e == std::string::npos ? 0 : std::stol(text.substr(e + 1)));
    return s;
}

// FloatToStr's digits are those of the C library's "%.14e", which rounds the
// binary value correctly (to even on an exact tie), except that an exact tie
// goes away from zero. Rounding twice, first to 17 or 18 digits, goes wrong
// for about one value in 2000.
TEST(Conversions, FloatToStrRoundsTheBinaryValueOnce) {
    std::mt19937_64 random(25);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    int wrong = 0;
    std::string firstWrong;
    for (int k = 0; k < 200000; ++k) {
        double x;
        if (k % 2) {
            x = mantissa(random) * std::pow(10.0, exponent(random)) * (k % 4 == 1 ? -1 : 1);
        } else {  // any finite bit pattern, subnormals among them
            do {
                const std::uint64_t bits = random();
                std::memcpy(&x, &bits, sizeof x);
            } while (!std::isfinite(x));
        }
        const Significand got = Canonical(platform::FloatToStr(x));
        Significand expected = Canonical(platform::CFormat("%.14e", x));
        if (got == expected) continue;
        // An exact tie: the exact value has 16 significant digits, the last a 5;
        // the next double away from zero lies beyond it.
        const Significand exact = Canonical(platform::CFormat("%.800e", x));
        if (exact.digits.size() == 16 && exact.digits.back() == '5')
            expected = Canonical(platform::CFormat("%.14e", std::nextafter(x, std::copysign(INFINITY, x))));
        if (got == expected) continue;
        if (wrong++ == 0) firstWrong = platform::CFormat("%.17g", x) + " -> " + platform::FloatToStr(x);
    }
    EXPECT_EQ(wrong, 0) << "first: " << firstWrong;
}

// Whatever FloatToStr writes, StrToFloat reads back: within half a unit of the
// 15th digit (the largest doubles, written rounded down, within a unit), to a
// value that is written again as the same text, so that saving and opening
// again changes nothing more.
TEST(Conversions, FloatToStrReadsBack) {
    const double largest = std::numeric_limits<double>::max();
    const double smallest = std::numeric_limits<double>::min();
    const double tiny = std::numeric_limits<double>::denorm_min();
    std::vector<double> values = {smallest,
                                  std::nextafter(smallest, 0.0),  // the largest subnormal
                                  std::nextafter(smallest, 1.0),
                                  tiny,
                                  2 * tiny,
                                  3 * tiny,
                                  1e-310,
                                  0.1,
                                  1.0 / 3,
                                  50,
                                  0.00001,
                                  9.9999999999999995e-6,
                                  999999999999999,
                                  999999999999999.9,
                                  1e15,
                                  -160027377.54399549961,
                                  123456789012345678.0,
                                  1e300,
                                  1.7976931348623e308};
    for (double x = largest, k = 0; k < 6; ++k, x = std::nextafter(x, 0.0)) values.push_back(x);
    for (std::size_t i = 0, n = values.size(); i < n; ++i) values.push_back(-values[i]);
    for (double x : values) {
        const std::string text = platform::FloatToStr(x);
        double back = std::numeric_limits<double>::quiet_NaN();
        EXPECT_NO_THROW(back = platform::StrToFloat(text)) << text;
        EXPECT_LE(std::fabs(back - x), 5.1e-15 * std::fabs(x) + tiny) << text;
        EXPECT_EQ(std::signbit(back), std::signbit(x)) << text;
        EXPECT_EQ(platform::FloatToStr(back), text);
        EXPECT_LE(Canonical(text).digits.size(), 15u) << text;
    }
}

TEST(Conversions, FormatFloatPatterns) {
    struct Case {
        const char* pattern;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {"0", 2.5, "3"},  // an exact tie goes away from zero
        {"0", 2.4, "2"},
        {"0", -2.5, "-3"},
        {"0", 0.4, "0"},
        {"0", -0.4, "0"},
        {"0", 100000, "100000"},
        {"#0.000", 0.04, "0.040"},
        {"#0.000", 40.0, "40.000"},
        {"#0.000", 0.0005, "0.001"},
        {"#0.000", 1.0005, "1.000"},  // the binary value lies below the tie
        {"#0.000", 0.125, "0.125"},
        {"#0.00", 0.125, "0.13"},
        {"##0.0", 12.34, "12.3"},
        {"##0.0", 0.05, "0.1"},
        {"##0.0", 1234.56, "1234.6"},
        {"##0.0", 0.0, "0.0"},
        {"##.0", 0.5, ".5"},
        {"##.0", 100, "100.0"},
        {"##.0", 99.96, "100.0"},
        {"#0.0", -12.5, "-12.5"},
        {"0.0#", 1.5, "1.5"},
        {"0.0#", 1.254, "1.25"},
        {"0.000E+00", 1.234e-5, "1.234E-05"},
        {"0.000E+00", 0.0, "0.000E+00"},
        {"0.000E+00", -123456, "-1.235E+05"},
        {"0.000E+00", 9.9996, "1.000E+01"},
        {"0.000E+00", 1e100, "1.000E+100"},
        {"0.000E+00", 1.0325e-3, "1.032E-03"},                            // 1.03249999999999999764E-3 in binary
        {"0.000E+00", std::numeric_limits<double>::max(), "1.797E+308"},  // 1.798E+308 would not read back
        {"0.000E+00", -std::numeric_limits<double>::max(), "-1.797E+308"},
        {"#0.000", 339565481540961.5625, "339565481540961.563"},  // an exact tie beyond 18 digits
        {"0", 9702188169171720192.0, "9702188169171720192"},      // every digit of a large integer
        {"#0.0E+00", 0.00123, "1.2E-03"},
        {"#0.0E+00", 120, "1.2E+02"},
        {"0.0E-00", 120, "1.2E02"},
        {"0.0E-00", 0.012, "1.2E-02"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::FormatFloat(c.pattern, c.value), c.text) << c.pattern << " " << c.value;
}

TEST(Conversions, StrToFloatAcceptsDecimalForms) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"1.5", 1.5}, {"  2  ", 2.0}, {"-3e2", -300.0}, {"+4", 4.0},     {".5", 0.5},
        {"5.", 5.0},  {"1E-7", 1e-7}, {"0.1", 0.1},     {"1e-400", 0.0}, {"\t7\t", 7.0},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::StrToFloat(c.text), c.value) << c.text;
}

TEST(Conversions, StrToFloatRejectsEverythingElse) {
    for (const char* text : {"abc", "", " ", "1,5", "inf", "nan", "0x10", "1e", "--1", "1 2", ".", "1e400", "5f"})
        EXPECT_THROW(platform::StrToFloat(text), EConvertError) << text;
    try {
        platform::StrToFloat("abc");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid floating point value");
    }
}

// A message quotes the first 40 characters of the text it refuses and marks
// the rest with "...", however long the text: a long text of digits, a UTF-8
// text cut between its characters, control characters shown as '?'.
TEST(Conversions, RefusalsQuoteTheFirstFortyCharacters) {
    std::string chinese;  // 五 (three bytes in UTF-8) fifty times
    for (int i = 0; i < 50; ++i) chinese += "\xe4\xba\x94";
    // Bytes that are no UTF-8 count one a character: a megabyte of
    // continuation bytes (0x80, 0xBF), alone or after a character whose own
    // continuation bytes they would extend, and leads without theirs.
    const std::string continuations(1000000, '\x80'), ends(1000000, '\xbf');
    const std::string afterE9 = "\xc3\xa9" + continuations;  // é, then the run
    std::string leads;
    for (int i = 0; i < 50; ++i) leads += "\xe4\xf0\xff";
    struct Case {
        std::string text;
        const char* kind;
        std::string quoted;
    };
    const Case cases[] = {
        {std::string(10000, '1'), "floating point", std::string(40, '1') + "..."},
        {std::string(40, '7') + "x", "floating point", std::string(40, '7') + "..."},
        {std::string(39, '7') + "x", "floating point", std::string(39, '7') + "x"},
        {chinese, "floating point", chinese.substr(0, 120) + "..."},
        {"1\t2\n3", "floating point", "1?2?3"},
        {std::string(10000, '9'), "integer", std::string(40, '9') + "..."},
        {"1" + continuations, "floating point", "1" + continuations.substr(0, 39) + "..."},
        {ends, "floating point", ends.substr(0, 40) + "..."},
        {afterE9, "floating point", afterE9.substr(0, 41) + "..."},
        {"\xf0\x9f\x98\x80" + ends, "floating point", "\xf0\x9f\x98\x80" + ends.substr(0, 39) + "..."},
        {leads, "floating point", leads.substr(0, 40) + "..."},
        {"1" + continuations, "integer", "1" + continuations.substr(0, 39) + "..."},
    };
    for (const Case& c : cases) {
        const bool integer = std::string(c.kind) == "integer";
        try {
            integer ? platform::StrToInt(c.text) : platform::StrToFloat(c.text);
            ADD_FAILURE() << c.text.substr(0, 50);
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.what(), "'" + c.quoted + "' is not a valid " + c.kind + " value") << c.text.substr(0, 50);
        }
    }
}

// An exponent converts as its value does, however many digits it has: beyond
// the largest double the text is refused, below the smallest subnormal it is
// zero with the text's sign, and everything between is the nearest double.
TEST(Conversions, StrToFloatExponentsOfAnyLength) {
    const std::string zeros400(400, '0');
    const std::string oneWith400Zeros = "1" + zeros400 + "e-400";
    const std::string tinyTimesHuge = "0." + zeros400 + "1e401";
    const std::string hugeTimesTiny = "1" + zeros400 + "e-9223372036854775807";
    const std::string manyExponentZeros = "1e-" + zeros400 + "5";
    const ConversionCase<double> cases[] = {
        // too large, the exponent alone or with the digits before the point
        {"10e9223372036854775807", true, 0},
        {"1e9223372036854775807", true, 0},
        {"1e9223372036854775808", true, 0},
        {"1e99999999999999999999999999999999999999", true, 0},
        {"-1e99999999999999999999", true, 0},
        {"+1E+99999999999999999999", true, 0},
        {"12345678901234567890e9223372036854775790", true, 0},
        {"0.5e9223372036854775807", true, 0},
        {"1.8e308", true, 0},
        {"1.79769313486232E308", true, 0},  // the largest double rounded up to 15 digits
        {"1e309", true, 0},
        // too small: zero, as for 1e-400
        {"0.01e-9223372036854775807", false, 0.0},
        {"-0.01e-9223372036854775807", false, -0.0},
        {"1e-9223372036854775808", false, 0.0},
        {"1e-99999999999999999999999999999999999999", false, 0.0},
        {"+1e-99999999999999999999", false, 0.0},
        {"-1E-99999999999999999999", false, -0.0},
        {"  7e-99999999999999999999\t", false, 0.0},
        {"1e-400", false, 0.0},
        {"-1e-400", false, -0.0},
        {"2e-324", false, 0.0},
        {hugeTimesTiny.c_str(), false, 0.0},
        // a zero stays zero whatever its exponent
        {"0e99999999999999999999", false, 0.0},
        {"0.000e+9223372036854775807", false, 0.0},
        {"-0e9223372036854775808", false, -0.0},
        {"0e-99999999999999999999", false, 0.0},
        // leading zeros in the exponent do not count
        {"1e0000000000000000000000000000000000000000300", false, 1e300},
        {"1E-0000000000000000000000000000000000000000300", false, 1e-300},
        {"1e+00000000000000000000000000000000000000000000000000308", false, 1e308},
        {manyExponentZeros.c_str(), false, 1e-5},
        {"1e-0000000000000000000000000000000000000000400", false, 0.0},
        {"1e00000000000000000000000000000000000000000400", true, 0},
        // digits and exponent together decide, not the exponent alone
        {"0.00000000000000000000000000000000000000001e349", false, 1e308},
        {oneWith400Zeros.c_str(), false, 1.0},
        {tinyTimesHuge.c_str(), false, 1.0},
        {"1.7976931348623157e308", false, std::numeric_limits<double>::max()},
        {"4.9406564584124654e-324", false, std::numeric_limits<double>::denorm_min()},
        {"2.2250738585072014E-308", false, std::numeric_limits<double>::min()},
        // still no hexadecimal or other forms, whatever follows them
        {"0x1e99999999999999999999", true, 0},
        {"0x1p-99999999999999999999", true, 0},
        {"$1e99999999999999999999", true, 0},
        {"1e+-99999999999999999999", true, 0},
        {"1e99999999999999999999x", true, 0},
        {"1e 99999999999999999999", true, 0},
        {"1e9.5", true, 0},
    };
    ExpectConversions(cases, [](const char* text) { return platform::StrToFloat(text); });
}

// Single precision: the rounding of the decimal value, refused where that
// rounding would overflow, zero or subnormal below the normal range.
TEST(Conversions, StrToSingleRefusesWhatSinglePrecisionCannotHold) {
    const float largest = std::numeric_limits<float>::max();
    const ConversionCase<float> cases[] = {
        {"1.5", false, 1.5f},
        {" -0.04 ", false, -0.04f},
        {"0.1", false, 0.1f},
        {"3.4028234663852886e38", false, largest},
        // just below half a unit above the largest float, which still rounds down
        {"3.40282356779733e38", false, largest},
        {"-3.40282356779733e38", false, -largest},
        // half a unit above and beyond: infinity when rounded
        {"3.4028235677973366e38", true, 0},
        {"1e39", true, 0},
        {"-1e39", true, 0},
        {"1e300", true, 0},
        {"10e9223372036854775807", true, 0},
        {"1e400", true, 0},
        {"1.1754943508222875e-38", false, std::numeric_limits<float>::min()},
        {"1.401298464324817e-45", false, std::numeric_limits<float>::denorm_min()},
        {"1e-50", false, 0.0f},
        {"-1e-50", false, -0.0f},
        {"0.01e-9223372036854775807", false, 0.0f},
        {"abc", true, 0},
        {"0x10", true, 0},
    };
    ExpectConversions(cases, [](const char* text) { return platform::StrToSingle(text); });
    try {
        platform::StrToSingle("1e39");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'1e39' is not a valid floating point value");
    }
}

TEST(Conversions, StrToIntDecimalAndHexadecimal) {
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {
        {"12", 12},
        {"  -7", -7},
        {"+5", 5},
        {"$1F", 31},
        {"0x1f", 31},
        {"-$10", -16},
        {"$FFFFFFFF", -1},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"007", 7},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::StrToInt(c.text), c.value) << c.text;
    for (const char* text : {"abc", "", "12 ", "12.0", "0x", "$", "1e3", "2147483648", "$100000000", "- 1", "+-1"})
        EXPECT_THROW(platform::StrToInt(text), EConvertError) << text;
    try {
        platform::StrToInt("abc");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
    }
    EXPECT_EQ(platform::StrToIntDef("12.0", 65536), 65536);
    EXPECT_EQ(platform::StrToIntDef("$10", 65536), 16);
}

// The refusals of StrToInt split into integers of its form that 32 bits cannot
// hold and texts of no such form; only a value is written.
TEST(Conversions, ReadIntegerTellsARangeFromAForm) {
    using platform::IntegerReading;
    struct Case {
        const char* text;
        IntegerReading reading;
    };
    const Case cases[] = {
        {"2147483648", IntegerReading::BeyondRange},
        {"-2147483649", IntegerReading::BeyondRange},
        {"$100000000", IntegerReading::BeyondRange},
        {"0x1FFFFFFFFFFFFFFFFFFFF", IntegerReading::BeyondRange},
        {"  99999999999999999999999999999999", IntegerReading::BeyondRange},
        {"abc", IntegerReading::NotAnInteger},
        {"", IntegerReading::NotAnInteger},
        {"12 ", IntegerReading::NotAnInteger},
        {"1e3", IntegerReading::NotAnInteger},
        {"99999999999999999999x", IntegerReading::NotAnInteger},
        {"+-1", IntegerReading::NotAnInteger},
    };
    for (const Case& c : cases) {
        int value = 42;
        EXPECT_EQ(platform::ReadInteger(c.text, value), c.reading) << c.text;
        EXPECT_EQ(value, 42) << c.text;
    }
    int value = 0;
    EXPECT_EQ(platform::ReadInteger("-$10", value), IntegerReading::Value);
    EXPECT_EQ(value, -16);
}

TEST(Conversions, StreamNumberIsPercentG) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {5e-5 * 1e9, "50000"},
        {0.04, "0.04"},
        {1e6, "1e+06"},
        {100000, "100000"},
        {2.5e-7, "2.5e-07"},
        {123456.7, "123457"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {-1.5, "-1.5"},
        {2 * 3.141592653589793 * 180 * (1 / 3.141592653589793), "360"},
        {0, "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::StreamNumber(c.value), c.text) << c.value;
    EXPECT_EQ(platform::CFormat("%6d   %6d     %12.5e", 3, 12, 0.5), "     3       12      5.00000e-01");
}

// Number texts do not follow the process locale.
class CommaPoint : public std::numpunct<char> {
protected:
    char do_decimal_point() const override { return ','; }
};

TEST(Conversions, IndependentOfTheProcessLocale) {
    // A C++ global locale with a decimal comma, and a C locale with one where
    // the machine has such a locale installed.
    const std::locale previousGlobal = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    const std::string previousC = std::setlocale(LC_ALL, nullptr);
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
        if (std::setlocale(LC_ALL, name)) break;
    EXPECT_EQ(platform::StreamNumber(1.5), "1.5");
    EXPECT_EQ(platform::FloatToStr(1.5), "1.5");
    EXPECT_EQ(platform::FormatFloat("#0.000", 1.5), "1.500");
    EXPECT_EQ(platform::StrToFloat("1.5"), 1.5);
    EXPECT_THROW(platform::StrToFloat("1,5"), EConvertError);
    EXPECT_EQ(platform::CFormat("%.2f", 1.5), "1.50");
    std::setlocale(LC_ALL, previousC.c_str());
    std::locale::global(previousGlobal);
}

}  // namespace
