// The free-format layout: fixed number forms that read back exactly.
#include "ComClass/common/FreeFormat.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>

namespace {

using zelt::FreeNumber;
using zelt::FreeRecord;
using zelt::FreeValues;

// Doubles take one digit before the point and sixteen after, with a blank in the sign's place for
// non-negative values; the exponent widens to three digits for 1e-300, and non-finite values are
// written as words.
TEST(FreeFormat, NumberForms) {
    struct Case {
        double value;
        const char* expected;
    };
    const Case cases[] = {
        {1.0, " 1.0000000000000000E+00"},
        {-0.25, "-2.5000000000000000E-01"},
        {0.0, " 0.0000000000000000E+00"},
        {123.456, " 1.2345600000000000E+02"},
        {1e-300, " 1.0000000000000000E-300"},
        {std::numeric_limits<double>::infinity(), " Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
        {std::numeric_limits<double>::quiet_NaN(), " NaN"},
    };
    for (const Case& c : cases) EXPECT_EQ(FreeNumber(c.value), c.expected) << c.value;
    // Floats take nine significant digits; 0.1f is not exactly 0.1, so its digits show 1.00000001.
    EXPECT_EQ(FreeNumber(0.1f), " 1.00000001E-01");
    EXPECT_EQ(FreeNumber(-3.5f), "-3.50000000E+00");
}

TEST(FreeFormat, RecordsOfMixedItems) {
    const std::int32_t status = 0;
    EXPECT_EQ(FreeRecord({"L=", status}), "L= 0\n");
    EXPECT_EQ(FreeRecord({"Y"}), "Y\n");
    // Items are joined by one blank; a real keeps its own sign blank besides, giving two blanks
    // before 1.5 and one before -2.0.
    EXPECT_EQ(FreeRecord({std::size_t{12}, 1.5, -2.0f}), "12  1.5000000000000000E+00 -2.00000000E+00\n");
    EXPECT_EQ(FreeRecord({"Total porosity is ", 3.0f, "p.u."}), "Total porosity is   3.00000000E+00 p.u.\n");
    // An empty record still ends with its newline.
    EXPECT_EQ(FreeRecord({}), "\n");
    const double row[] = {1, 9, 2, 9};
    // Stride 2 picks row[0] and row[2] and skips both 9s.
    EXPECT_EQ(FreeValues(row, 2, 2), " 1.0000000000000000E+00  2.0000000000000000E+00\n");
}

// Every value written reads back to the same double (or float).
template <class Real, std::size_t count>
void ExpectReadBack(const Real (&values)[count]) {
    // Splitting the record on whitespace works because no written field holds a blank.
    std::istringstream record(FreeValues(values, count));
    for (Real expected : values) {
        std::string field;
        record >> field;
        Real back = 0;
        std::from_chars(field.data(), field.data() + field.size(), back);
        EXPECT_EQ(back, expected) << field;
    }
}

TEST(FreeFormat, ValuesReadBackExactly) {
    // Seventeen significant digits suffice for any double and nine for any float; the values
    // include the smallest subnormal and the largest magnitudes.
    const double doubles[] = {0.1, -1.0 / 3.0, 6.02214076e23, 4.9e-324, -1.7976931348623157e308, 2.0 / 7.0};
    ExpectReadBack(doubles);
    const float floats[] = {0.1f, -1.0f / 3.0f, 3.4028235e38f, 1.17549435e-38f};
    ExpectReadBack(floats);
}

}  // namespace
