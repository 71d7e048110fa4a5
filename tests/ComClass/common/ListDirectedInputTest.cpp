// List-directed reading: the field forms a Fortran READ(unit, *) accepts, and
// how statements walk over records.
#include "ComClass/common/ListDirectedInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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
        {"1.5", true, 1.5},       {"-2", true, -2.0},
        {"+.25", true, 0.25},     {"3.", true, 3.0},
        {"1.0D-3", true, 1.0e-3}, {"2.5d2", true, 250.0},
        {"1E+02", true, 100.0},   {"7q1", true, 70.0},
        {"1.5-3", true, 1.5e-3},  {"0.10000-100", true, 1e-101},
        {"6.25+1", true, 62.5},   {"", false, 0},
        {".", false, 0},          {"1.5E", false, 0},
        {"abc", false, 0},        {"1.5x", false, 0},
        {"--1", false, 0},        {"1e5e", false, 0},
        {"1.0D400", false, 0},    {"+-1", false, 0},
    };
    for (const Case& c : cases) {
        double value = -99.0;
        EXPECT_EQ(zelt::ParseListReal(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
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
