// List-directed reading: the field forms a Fortran READ(unit, *) accepts, and
// how statements walk over records.
#include "ComClass/common/ListDirectedInput.h"

#include "platform/core/Conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

using zelt::ListDirectedInput;
using zelt::ListReadStatus;

TEST(ListDirectedInput, RealFieldForms) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"1.5", true, 1.5},
        {"-2", true, -2.0},
        {"+.25", true, 0.25},
        {"3.", true, 3.0},
        {"1.0D-3", true, 1.0e-3},
        {"2.5d2", true, 250.0},
        {"1E+02", true, 100.0},
        {"7q1", true, 70.0},
        {"1.5-3", true, 1.5e-3},
        {"0.10000-100", true, 1e-101},
        {"6.25+1", true, 62.5},
        {"", false, 0},
        {".", false, 0},
        {"1.5E", false, 0},
        {"abc", false, 0},
        {"1.5x", false, 0},
        {"--1", false, 0},
        {"1e5e", false, 0},
        {"1.0D400", false, 0},
        {"+-1", false, 0},
        // below the smallest subnormal: zero with the text's sign; beyond the
        // largest double: refused, whatever the exponent's form
        {"1e-400", true, 0.0},
        {"-1.0D-400", true, -0.0},
        {"2.5-400", true, 0.0},
        {"-3q-99999999999999999999", true, -0.0},
        {"2e-324", true, 0.0},
        {"4.9406564584124654d-324", true, std::numeric_limits<double>::denorm_min()},
        {"1e+400", false, 0},
        {"-1.8D308", false, 0},
        {"1.5+400", false, 0},
        {"0.0000001q99999999999999999999", false, 0},
        {"0e99999", true, 0.0},
        {"0.01e310", true, 1e308},
    };
    for (const Case& c : cases) {
        double value = -99.0;
        EXPECT_EQ(zelt::ParseListReal(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
            EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << c.text;
        } else {
            EXPECT_EQ(value, -99.0) << c.text;
        }
    }
}

// The list-directed reader and the program's own conversion read a number
// text alike, wherever it lies beside the range of a double: the same value
// with the same sign, or refused by both. The list-directed exponent letters
// D and Q read as E does.
TEST(ListDirectedInput, ReadsNumbersAsTheProgramsConversionsDo) {
    const std::string zeros400(400, '0');
    const std::string texts[] = {
        "1.5",
        "-0",
        ".5",
        "5.",
        "1E-7",
        "0.1",
        "123456789012345678901234567890",
        // the edges of the double range
        "1.7976931348623157e308",
        "1.7976931348623159e308",
        "1.8e308",
        "1e309",
        "-1e309",
        "2.2250738585072014E-308",
        "4.9406564584124654e-324",
        "3e-324",
        "2.4703282292062328e-324",
        "2e-324",
        "1e-400",
        "-1e-400",
        "1e-99999999999999999999",
        "-1E-99999999999999999999",
        "1e99999999999999999999",
        // digits and exponent together decide
        "0.00000000000000000000000000000000000000001e349",
        "1" + zeros400 + "e-400",
        "0." + zeros400 + "1e401",
        "1" + zeros400 + "e-9223372036854775807",
        "1" + zeros400,
        "0." + zeros400 + "1",
        "0e99999999999999999999",
        "-0.000e+9223372036854775807",
        "1e-" + zeros400 + "5",
        "1e+" + zeros400 + "400",
        // no number to either
        "",
        ".",
        "e5",
        "1e",
        "1e+",
        "abc",
        "inf",
        "nan",
        "0x10",
        "--1",
    };
    for (const std::string& text : texts) {
        std::optional<double> program;
        try {
            program = platform::StrToFloat(text);
        } catch (const platform::EConvertError&) {
        }
        std::string fortran = text;
        for (char& c : fortran)
            if (c == 'e' || c == 'E') c = 'D';
        for (const std::string& form : {text, fortran}) {
            double value = -99.0;
            const bool read = zelt::ParseListReal(form, value);
            ASSERT_EQ(read, program.has_value()) << form;
            if (read) {
                EXPECT_EQ(value, *program) << form;
                EXPECT_EQ(std::signbit(value), std::signbit(*program)) << form;
            }
        }
    }
}

TEST(ListDirectedInput, IntegerFieldForms) {
    struct Case {
        const char* text;
        bool ok;
        std::int32_t value;
    };
    const Case cases[] = {
        {"12", true, 12},         {"+7", true, 7},   {"-3", true, -3},  {"2147483647", true, 2147483647},
        {"2147483648", false, 0}, {"1.0", false, 0}, {"+-1", false, 0}, {"", false, 0},
        {"1e3", false, 0},
    };
    for (const Case& c : cases) {
        std::int32_t value = -99;
        EXPECT_EQ(zelt::ParseListInteger(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// A statement may take its values from several records; the next statement
// starts on the record after the one where the last ended, so the rest of a
// line is skipped. CRLF line ends read like LF.
TEST(ListDirectedInput, StatementsSpanAndSkipRecords) {
    ListDirectedInput in("  3\r\n\r\n  4 99 junk\r\n1.5 2.5\r\n-2D0,\r\n");
    std::int32_t n = 0, m = 0;
    double a = 0, b = 0;
    EXPECT_EQ(in.Read({&n, &m}), ListReadStatus::Ok);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(m, 4);
    EXPECT_EQ(in.Read({&a}), ListReadStatus::Ok);  // "1.5 2.5": only the first
    EXPECT_EQ(a, 1.5);
    EXPECT_EQ(in.Read({&b}), ListReadStatus::Ok);
    EXPECT_EQ(b, -2.0);
    EXPECT_EQ(in.Read({&a}), ListReadStatus::EndOfFile);
    EXPECT_EQ(a, 1.5);
    EXPECT_FALSE(in.EndedInsideStatement());

    // The text ends inside a statement: its items before the end keep the
    // values read, and the reader says where it ended.
    ListDirectedInput cut("1 2\n3\n");
    EXPECT_EQ(cut.Read({&a, &b}), ListReadStatus::Ok);
    EXPECT_EQ(cut.Read({&a, &b}), ListReadStatus::EndOfFile);
    EXPECT_EQ(a, 3.0);
    EXPECT_EQ(b, 2.0);
    EXPECT_TRUE(cut.EndedInsideStatement());
}

// A field that is no number is named with the line that holds it, however
// many records the statements before it took and wherever in its own
// statement it stands.
TEST(ListDirectedInput, ARefusedFieldIsNamedWithItsLine) {
    struct Case {
        const char* text;  // read two reals a statement until one fails
        std::int64_t line;
        const char* field;
    };
    const Case cases[] = {
        {"nan 2\n", 1, "nan"},
        {"1 2\n3 x\n", 2, "x"},
        {"1 2 junk\r\n3\n\n 4 5\n6 abc 7\n", 5, "abc"},
        {"1\n\n\n2*1e400\n", 4, "1e400"},
        {"1 2\n0*1 2\n", 2, "0*1"},
        {"1 ,, 8\n 2,inf\n", 2, "inf"},
    };
    for (const Case& c : cases) {
        ListDirectedInput in(c.text);
        double a = 0, b = 0;
        ListReadStatus status;
        while ((status = in.Read({&a, &b})) == ListReadStatus::Ok) {
        }
        ASSERT_EQ(status, ListReadStatus::BadValue) << c.text;
        EXPECT_EQ(in.Line(), c.line) << c.text;
        EXPECT_EQ(in.RefusedField(), c.field) << c.text;
    }
}

// Commas, null values, repeat counts and the slash.
TEST(ListDirectedInput, SeparatorsNullsRepeatsAndSlash) {
    double v[6] = {0, 0, 0, 0, 0, 0};
    {
        // Blanks and a record end before a comma belong to one separator.
        ListDirectedInput in("1.0,,3.0 , 4.0\n, 6\n");
        for (double& x : v) x = -1;
        EXPECT_EQ(in.Read({&v[0], &v[1], &v[2], &v[3], &v[4]}), ListReadStatus::Ok);
        EXPECT_EQ(v[0], 1.0);
        EXPECT_EQ(v[1], -1.0);  // null: unchanged
        EXPECT_EQ(v[2], 3.0);
        EXPECT_EQ(v[3], 4.0);
        EXPECT_EQ(v[4], 6.0);
        ListDirectedInput opening(",2\n");
        EXPECT_EQ(opening.Read({&v[0], &v[1]}), ListReadStatus::Ok);
        EXPECT_EQ(v[0], 1.0);
        EXPECT_EQ(v[1], 2.0);
    }
    {
        ListDirectedInput in("3*2.5 2* 7\n");
        for (double& x : v) x = -1;
        EXPECT_EQ(in.Read({&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]}), ListReadStatus::Ok);
        EXPECT_EQ(v[0], 2.5);
        EXPECT_EQ(v[2], 2.5);
        EXPECT_EQ(v[3], -1.0);
        EXPECT_EQ(v[4], -1.0);
        EXPECT_EQ(v[5], 7.0);
    }
    {
        ListDirectedInput in("8 / 9\n10\n");
        for (double& x : v) x = -1;
        EXPECT_EQ(in.Read({&v[0], &v[1], &v[2]}), ListReadStatus::Ok);
        EXPECT_EQ(v[0], 8.0);
        EXPECT_EQ(v[1], -1.0);
        EXPECT_EQ(v[2], -1.0);
        EXPECT_EQ(in.Read({&v[0]}), ListReadStatus::Ok);
        EXPECT_EQ(v[0], 10.0);
    }
    {
        ListDirectedInput in("1 x 3\n");
        for (double& x : v) x = -1;
        EXPECT_EQ(in.Read({&v[0], &v[1], &v[2]}), ListReadStatus::BadValue);
        EXPECT_EQ(v[0], 1.0);
        EXPECT_EQ(v[1], -1.0);
        ListDirectedInput repeat("0*1\n");
        EXPECT_EQ(repeat.Read({&v[0]}), ListReadStatus::BadValue);
        ListDirectedInput real("2.0\n");
        std::int32_t n = 5;
        EXPECT_EQ(real.Read({&n}), ListReadStatus::BadValue);
        EXPECT_EQ(n, 5);
    }
}

}  // namespace
