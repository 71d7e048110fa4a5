#include "shell/LineSplitter.h"

#include "platform/core/Conversions.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using Fields = std::vector<std::string>;

TEST(LineSplitter, SplitFieldsSeparatorsAndTrimming) {
    struct Case {
        const char* what;
        std::string line;
        Fields fields;
    };
    const Case cases[] = {
        {"three commas", ",,,", {}},
        {"empty line", "", {}},
        {"blanks and a tab", "  a\tb  ", {"a", "b"}},
        {"full-width comma",
         "1\xa3\xac"
         "2",
         {"1", "2"}},
        {"three blanks", "5   100", {"5", "100"}},
        {"one comma", "5,100", {"5", "100"}},
        {"blank, comma and tab", "5 ,\t100", {"5", "100"}},
        {"carriage return and line feed inside", "5\r\n100\r", {"5", "100"}},
        // B0 A3 | AC A1 are two characters: the byte pair A3 AC between them is
        // no full-width comma.
        {"A3 AC across two characters", "\xb0\xa3\xac\xa1", {"\xb0\xa3\xac\xa1"}},
        // Bytes from 0x80 up are no blanks, whatever the sign of char.
        {"Chinese field kept whole", " \xb5\xd8\xc3\xe6 x", {"\xb5\xd8\xc3\xe6", "x"}},
        {"control character trimmed off a field",
         "\x01"
         "a\x02,b",
         {"a", "b"}},
    };
    for (const Case& c : cases) EXPECT_EQ(zelt::SplitFields(c.line), c.fields) << c.what;
}

TEST(LineSplitter, WideLinesKeepEveryField) {
    // 120 fields in 600+ characters: no cut at 255 characters or 100 fields.
    std::string line;
    Fields expected;
    for (int k = 0; k < 120; ++k) {
        expected.push_back(std::to_string(1000 + k));
        line += (k ? ",\t" : "") + expected.back();
    }
    ASSERT_GT(line.size(), 255u);
    std::istringstream in(line + "\r\nnext\n");
    std::string read;
    ASSERT_TRUE(zelt::ReadTextLine(in, read));
    EXPECT_EQ(zelt::SplitFields(read), expected);
    ASSERT_TRUE(zelt::ReadTextLine(in, read));
    EXPECT_EQ(read, "next");
    EXPECT_FALSE(zelt::ReadTextLine(in, read));
}

// A field of a GBK file that is no number: the conversion error quotes its
// first characters in UTF-8, as the exception box shows it; a number converts
// as the platform does.
TEST(LineSplitter, FieldsConvertWithTheirErrorInUtf8) {
    struct Case {
        std::string field;  // GBK bytes
        std::string error;  // UTF-8; empty for a number
    };
    // A long field is quoted by its first 40 characters, cut between GBK
    // characters: "1" and 五 (two bytes in GBK) twenty-five times over.
    std::string mixed, mixedShown;
    for (int i = 0; i < 25; ++i) mixed += "1\xce\xe5";
    for (int i = 0; i < 20; ++i) mixedShown += "1五";
    const Case cases[] = {
        {"2.5", ""},
        {"\xce\xe5", "'五' is not a valid floating point value"},
        {"1\xc3\xd7", "'1米' is not a valid floating point value"},
        {"abc", "'abc' is not a valid floating point value"},
        {mixed, "'" + mixedShown + "...' is not a valid floating point value"},
        {std::string(100000, '1'), "'" + std::string(40, '1') + "...' is not a valid floating point value"},
    };
    for (const Case& c : cases) {
        for (bool single : {false, true}) {
            try {
                const double value = single ? zelt::FieldToSingle(c.field) : zelt::FieldToFloat(c.field);
                EXPECT_TRUE(c.error.empty()) << c.error;
                EXPECT_EQ(value, single ? double(platform::StrToSingle(c.field)) : platform::StrToFloat(c.field));
            } catch (const platform::EConvertError& e) {
                EXPECT_EQ(e.what(), c.error);
            }
        }
    }
}

}  // namespace
