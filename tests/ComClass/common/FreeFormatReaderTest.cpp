// Free-format reading: statements over lines, the rest of a line ignored, the
// number forms of list-directed input, and the first failure ending the reads.
#include "ComClass/common/FreeFormatReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

using zelt::FreeFormatReader;
using zelt::ParseFreeNumber;

TEST(FreeFormatReader, NumberForms) {
    struct Case {
        const char* field;
        bool valid;
        double value;
    };
    const Case cases[] = {
        {"1.5", true, 1.5},     {"+2", true, 2.0},      {"-3", true, -3.0},        {"3.0D-01", true, 0.3},
        {"2.5d2", true, 250.0}, {"1E3", true, 1000.0},  {".5", true, 0.5},         {"7.", true, 7.0},
        {"", false, 0},         {"abc", false, 0},      {"1.5x", false, 0},        {"++1", false, 0},
        {"1,5", false, 0},      {"--1", false, 0},
    };
    for (const Case& c : cases) {
        const auto value = ParseFreeNumber(c.field);
        EXPECT_EQ(value.has_value(), c.valid) << c.field;
        if (c.valid && value) {
            EXPECT_EQ(*value, c.value) << c.field;
        }
    }
}

TEST(FreeFormatReader, StatementsStartOnANewLineAndSpanLines) {
    // Statement 1 takes "1 2" and ignores "99"; statement 2 needs a second line;
    // blank lines give nothing; commas and tabs separate; CR line ends are blanks.
    std::istringstream in("1 2 99\n3\n\n4\r\n5,\t6\n7 8\n");
    FreeFormatReader reader(in);
    double v[2] = {0, 0};
    ASSERT_TRUE(reader.Read(v, 2));
    EXPECT_EQ(v[0], 1.0);
    EXPECT_EQ(v[1], 2.0);
    ASSERT_TRUE(reader.Read(v, 2));
    EXPECT_EQ(v[0], 3.0);
    EXPECT_EQ(v[1], 4.0);
    ASSERT_TRUE(reader.Read(v, 2));
    EXPECT_EQ(v[0], 5.0);
    EXPECT_EQ(v[1], 6.0);
    double three[3] = {-1, -1, -1};
    EXPECT_FALSE(reader.Read(three, 3));  // "7 8" then the end of the text
    EXPECT_EQ(three[0], -1.0);            // a failed statement writes nothing
}

TEST(FreeFormatReader, AFieldThatIsNoNumberEndsEveryLaterRead) {
    std::istringstream in("1 2\n3 x\n5 6\n");
    FreeFormatReader reader(in);
    double v[2];
    EXPECT_TRUE(reader.Read(v, 2));
    EXPECT_FALSE(reader.Read(v, 2));
    EXPECT_FALSE(reader.Read(v, 2));
}

}  // namespace
