// Fortran edit descriptors: single fields, then whole output statements with
// groups, reversion and record continuation.
#include "ComClass/common/FortranFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using zelt::EditExponent;
using zelt::EditFixed;
using zelt::EditText;
using zelt::FormatItem;
using zelt::FortranFormat;

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(FortranFormat, ExponentFields) {
    struct Case {
        double value;
        int w, d;
        char letter;
        const char* expected;
    };
    const Case cases[] = {
        {123.456, 12, 5, 'E', " 0.12346E+03"},
        {-123.456, 12, 5, 'E', "-0.12346E+03"},
        {0.0, 12, 5, 'E', " 0.00000E+00"},
        {0.5, 12, 5, 'E', " 0.50000E+00"},
        {1.0, 12, 5, 'E', " 0.10000E+01"},
        {9.999996, 12, 5, 'E', " 0.10000E+02"},  // rounding carries into the exponent
        {0.000123456, 12, 5, 'E', " 0.12346E-03"},
        {1e-101, 11, 5, 'E', "0.10000-100"},  // three exponent digits take the letter's place
        {1e100, 12, 5, 'E', " 0.10000+101"},
        {-1e-101, 12, 5, 'E', "-0.10000-100"},
        {1e-100, 12, 5, 'E', " 0.10000E-99"},
        {123.456, 15, 6, 'D', "   0.123456D+03"},
        {-2.5, 15, 6, 'D', "  -0.250000D+01"},
        {123.456, 10, 5, 'E', ".12346E+03"},  // the leading 0 is dropped to fit
        {-123.456, 10, 5, 'E', "**********"},
        {123.456, 9, 5, 'E', "*********"},
        {kNaN, 12, 5, 'E', "         NaN"},
        {kInf, 12, 5, 'E', "    Infinity"},
        {-kInf, 12, 5, 'E', "   -Infinity"},
        {kInf, 5, 2, 'E', "  Inf"},
        {-kInf, 3, 1, 'E', "***"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditExponent(c.value, c.w, c.d, c.letter), c.expected) << c.value << " E" << c.w << "." << c.d;
}

TEST(FortranFormat, FixedAndTextFields) {
    struct Case {
        double value;
        int w, d;
        const char* expected;
    };
    const Case cases[] =
        {
            {3.14159, 7, 3, "  3.142"},  {-0.5, 7, 3, " -0.500"},    {0.0, 7, 3, "  0.000"},
            {-0.0, 7, 3, "  0.000"},     {-0.0004, 7, 3, " -0.000"}, {999.9994, 7, 3, "999.999"},
            {999.9996, 7, 3, "*******"},  // rounds to 1000.000, one character too many
            {12345.6, 7, 3, "*******"},  {0.5, 5, 2, " 0.50"},       {0.5, 4, 2, "0.50"},
            {0.5, 3, 2, ".50"},          {-0.5, 4, 2, "-.50"},       {-0.5, 3, 2, "***"},
            {2.0, 5, 2, " 2.00"},        {100.0, 5, 2, "*****"},     {3.7, 5, 0, "   4."},
            {kNaN, 7, 3, "    NaN"},
        };
    for (const Case& c : cases)
        EXPECT_EQ(EditFixed(c.value, c.w, c.d), c.expected) << c.value << " F" << c.w << "." << c.d;

    EXPECT_EQ(EditText("abc", 0), "abc");
    EXPECT_EQ(EditText("abc", 5), "  abc");
    EXPECT_EQ(EditText("abcdef", 4), "abcd");
}

std::vector<double> Ramp(int count) {
    std::vector<double> values;
    for (int i = 1; i <= count; ++i) values.push_back(i);
    return values;
}

TEST(FortranFormat, StatementsWithGroupsAndContinuation) {
    // 1 .. 15 in E12.5 followed by two blanks.
    std::string fifteen;
    for (int i = 1; i <= 15; ++i) fifteen += EditExponent(i, 12, 5) + "  ";
    std::string hundredD;
    std::string hundredF;
    for (int i = 1; i <= 100; ++i) {
        hundredD += EditExponent(i, 15, 6, 'D');
        hundredF += EditFixed(i, 5, 2);
    }

    struct Case {
        const char* format;
        std::vector<double> values;
        std::string expected;
    };
    const Case cases[] = {
        // Control stops at the first data descriptor without an item; the blanks before it are written.
        {"(1X,15(E12.5,2X))", {1, 2}, "  0.10000E+01   0.20000E+01  \n"},
        {"(1X,15(E12.5,2X))", Ramp(15), " " + fifteen + "\n"},
        // Reversion to the last group: the continued record has no leading blank.
        {"(1X,15(E12.5,2X))", Ramp(16), " " + fifteen + "\n 0.16000E+02  \n"},
        // No group: reversion to the beginning, the leading blank again.
        {"(1X,100D15.6)", Ramp(101), " " + hundredD + "\n    0.101000D+03\n"},
        {"(100F5.2,1X)", {0.5, 1.0}, " 0.50 1.00\n"},
        {"(100F5.2,1X)", Ramp(100), hundredF + " \n"},  // the blanks after the last value too
        {"(1X,100(F7.3,1X))", {1.5, -2.25}, "   1.500  -2.250 \n"},
        {"(1X,F7.3)", {}, " \n"},  // an empty list still writes its record
        {"(2(F4.1,1X),E9.2)", {1, 2, 3, 4, 5}, " 1.0  2.0  0.30E+01\n 4.0  5.0 \n"},
        {"( 1x , 2( f4.1 ) )", {1, 2, 3}, "  1.0 2.0\n 3.0\n"},
        {"(3F4.1)", {1, 2, 3, 4}, " 1.0 2.0 3.0\n 4.0\n"},
    };
    for (const Case& c : cases) {
        const FortranFormat format(c.format);
        EXPECT_EQ(format.WriteValues(c.values.data(), c.values.size()), c.expected) << c.format;
    }
}

TEST(FortranFormat, TextItemsAndStrides) {
    const FortranFormat labelled("(A,2X,F5.2,A3)");
    EXPECT_EQ(labelled.Write({std::string("x="), 1.5, std::string("cm")}), "x=   1.50 cm\n");
    EXPECT_EQ(FortranFormat("(A)").Write({std::string(" RNORM   XNORM")}), " RNORM   XNORM\n");
    EXPECT_THROW(labelled.Write({1.0}), std::invalid_argument);
    EXPECT_THROW(labelled.Write({std::string("x="), std::string("y")}), std::invalid_argument);

    // Row 2 of a column-major 2 x 3 matrix: stride 2.
    const double a[6] = {1, 4, 2, 5, 3, 6};
    EXPECT_EQ(FortranFormat("(3F4.1)").WriteValues(a + 1, 3, 2), " 4.0 5.0 6.0\n");
}

TEST(FortranFormat, MalformedFormatsAreRefused) {
    for (const char* text : {"1X,E12.5", "(1X,E12.5", "(E12)", "(E12.0)", "(F0.2)", "(Q5)", "(1X)", "(E12.5,2(1X))",
                             "(0E12.5)", "(E12.5)x", "()"})
        EXPECT_THROW(FortranFormat{text}, std::invalid_argument) << text;
}

}  // namespace
