/*
 * Tests reading a station record with `>>`: a head (a name, a coordinates line, four text lines),
 * then three counted point lists in the order sounding curve, second curve, layers. Converting the
 * stream to bool tells whether the whole record was read. Each case has its own ShellRecorder,
 * which captures message boxes: a complete read shows none, and a format error shows exactly one
 * warning. A field that is no number throws instead of returning false. ReadResistivityStation
 * adds a title and a kind line in front of the record, and rejects a kind other than resistivity
 * with an error box.
 */
#include "shell/Station.h"

#include "FileFixtures.h"
#include "platform/core/Conversions.h"
#include "testing/ShellRecorder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using zelt::TStation;
using zelt_test::ShellRecorder;

// A valid head whose text lines carry leading blanks, which the reader trims. Each list case in
// PointListForms is appended after it.
constexpr char kHead[] = "S1\n10 20\n   WK\n   LN\n   OP\n   Ins\n";

// Pairs a list's x and y values, so that a whole list is compared in one expectation.
struct Points {
    std::vector<float> x, y;
};

// Leaves out the list's count, which each case checks on its own.
Points Of(const zelt::xy& list) { return {list.x, list.y}; }
bool operator==(const Points& a, const Points& b) { return a.x == b.x && a.y == b.y; }

// Builds lists at and just past the size limits that the cases probe: 200 data points and 1000
// second-curve points.
std::string Repeat(int n, const std::string& line) {
    std::string out;
    for (int k = 0; k < n; ++k) out += line;
    return out;
}

TEST(Station, DefaultRecord) {
    const TStation s;
    EXPECT_EQ(s.Name, "unknown");
    EXPECT_EQ(s.Header.x, 0.0f);
    EXPECT_EQ(s.Header.WK, "Unknown");
    EXPECT_EQ(s.Header.LN, "unknown");
    EXPECT_EQ(s.Header.OP, "Me");
    EXPECT_EQ(s.Header.Ins, "Tess");
    EXPECT_EQ(s.Header.Note, "");
    for (const zelt::xy* list : {&s.LayerList, &s.DataList, &s.ExtraList}) {
        EXPECT_EQ(list->count, 0);
        EXPECT_TRUE(list->x.empty() && list->y.empty());
    }
}

TEST(Station, PointListForms) {
    // Each case: the three lists as the file gives them (sounding curve,
    // second curve, layers) after a fixed head.
    struct Case {
        const char* what;
        std::string lists;
        bool complete;
        // Whichever list fails reports the count 65536, and the lists after it are never read. For
        // example, a failing data list leaves the second curve and the layers at 9.
        int data, extra, layers;  // counts after reading
        // The data points that are still held after a failure. In the three-number case this is
        // only (15, 100), and in the too-large-value cases it is the points read before the bad
        // one.
        Points dataPoints, layerPoints;
    };
    const Points two{{5, 15}, {100, 100}};
    const Points none{};
    const Case cases[] = {
        {"all points on one line", "2\n5 100 15 100\n0\n0\n", true, 2, 0, 0, two, none},
        {"one point a line, empty line between", "2\n5 100\n\n15 100\n0\n0\n", true, 2, 0, 0, two, none},
        {"commas, tabs and CRLF", "2\r\n5,100\r\n\r\n15\t,100\r\n0\r\n1\r\n10 0.3\r\n", true, 2, 0, 1, two,
         Points{{10}, {0.3f}}},
        {"empty lines before a count line", "\n\n2\n5 100 15 100\n0\n0\n", true, 2, 0, 0, two, none},
        {"hexadecimal count", "$2\n5 100\n15 100\n0\n0\n", true, 2, 0, 0, two, none},
        {"line of three numbers takes a point's place", "2\n5 100 7\n15 100\n0\n0\n", false, 65536, 9, 9,
         Points{{15}, {100}}, none},
        {"negative count matches no points", "-3\n0\n0\n", false, 65536, 9, 9, none, none},
        {"count 12.0 is no integer", "12.0\n", false, 65536, 9, 9, none, none},
        {"count with a trailing blank is no integer", "12 \n", false, 65536, 9, 9, none, none},
        {"count line of blanks is no integer", "   \n", false, 65536, 9, 9, none, none},
        {"failing layer list gets (100, 100) appended", "0\n0\n2\n10 0.3\n", false, 0, 0, 65536, none,
         Points{{10, 100}, {0.3f, 100}}},
        {"input ends inside a list", "3\n5 100\n", false, 65536, 9, 9, Points{{5}, {100}}, none},
        {"input ends before a count line", "0\n0\n", false, 0, 0, 65536, none, Points{{100}, {100}}},
        {"data list of 200 points", "200\n" + Repeat(200, "1 2\n") + "0\n0\n", true, 200, 0, 0,
         Points{std::vector<float>(200, 1), std::vector<float>(200, 2)}, none},
        {"data list of 201 points", "201\n", false, 65536, 9, 9, none, none},
        {"second curve of 1000 points", "0\n1000\n" + Repeat(1000, "1 2\n") + "0\n", true, 0, 1000, 0, none, none},
        {"second curve of 1001 points", "0\n1001\n", false, 0, 65536, 9, none, none},
        // Values are held in single precision: its largest are taken, what it
        // cannot hold is a format error, never an infinity.
        {"largest single-precision values", "1\n3.4e38 -3.4e38\n0\n0\n", true, 1, 0, 0, Points{{3.4e38f}, {-3.4e38f}},
         none},
        {"value beyond single precision", "2\n5 100\n15 1e39\n0\n0\n", false, 65536, 9, 9, Points{{5}, {100}}, none},
        {"value beyond single precision on one line", "2\n5 100 -1e39 100\n0\n0\n", false, 65536, 9, 9,
         Points{{5}, {100}}, none},
        {"layer beyond single precision", "0\n0\n1\n3.5e38 0.3\n", false, 0, 0, 65536, none, Points{{100}, {100}}},
    };
    // Each case gets a fresh recorder and station, so boxes and counts from one case never carry
    // into the next.
    for (const Case& c : cases) {
        ShellRecorder shell;
        TStation s;
        s.ExtraList.count = 9;  // counts of unread lists keep their old values
        s.LayerList.count = 9;
        std::istringstream in(kHead + c.lists);
        // The stream is true only when the head and all three lists were read without a format
        // error.
        const bool complete = static_cast<bool>(in >> s);
        EXPECT_EQ(complete, c.complete) << c.what;
        EXPECT_EQ(s.DataList.count, c.data) << c.what;
        EXPECT_EQ(s.ExtraList.count, c.extra) << c.what;
        EXPECT_EQ(s.LayerList.count, c.layers) << c.what;
        EXPECT_TRUE(Of(s.DataList) == c.dataPoints) << c.what;
        EXPECT_TRUE(Of(s.LayerList) == c.layerPoints) << c.what;
        // A failed read is reported once, as a warning with the format error text, and a complete
        // one shows nothing.
        if (c.complete) {
            EXPECT_TRUE(shell.Silent()) << c.what;
        } else {
            ASSERT_EQ(shell.boxes.size(), 1u) << c.what;
            EXPECT_EQ(shell.boxes[0].text, zelt_test::kFormatErrorText);
            EXPECT_EQ(shell.boxes[0].caption, "Tessaro \xcc\xe1\xca\xbe...");  // Tessaro 提示...
            EXPECT_EQ(shell.boxes[0].icon, zelt::MessageIcon::Warning);
        }
    }
}

// The coordinates line yields x and y, and z when there are exactly three numbers. With four
// numbers only the first two are taken and z stays 0, and an empty line leaves all three at 0.
TEST(Station, HeadLines) {
    struct Case {
        const char* what;
        std::string head;
        float x, y, z;
        std::string wk;
    };
    const Case cases[] = {
        {"two coordinates", "S\n10 20\nWK\nLN\nOP\nIns\n", 10, 20, 0, "WK"},
        {"three coordinates", "S\n10 20 30\nWK\nLN\nOP\nIns\n", 10, 20, 30, "WK"},
        {"four coordinates", "S\n10,20,30,40\nWK\nLN\nOP\nIns\n", 10, 20, 0, "WK"},
        {"empty lines before the name and between texts", "\n \nS\n10 20\n\nWK\n\n\nLN\nOP\n  \nIns\n", 10, 20, 0,
         "WK"},
        // The coordinates line is the very next line, even when empty.
        {"empty coordinates line", "S\n\nWK\nLN\nOP\nIns\n", 0, 0, 0, "WK"},
        {"Chinese header text trimmed", "S\n1 2\n   WK=\xb5\xd8\xc3\xe6  \nLN\nOP\nIns\n", 1, 2, 0,
         "WK=\xb5\xd8\xc3\xe6"},
    };
    for (const Case& c : cases) {
        ShellRecorder shell;
        TStation s;
        // Three empty lists follow each head, so the head alone decides whether the read
        // completes.
        std::istringstream in(c.head + "0\n0\n0\n");
        EXPECT_TRUE(in >> s) << c.what;
        EXPECT_EQ(s.Name, "S") << c.what;
        EXPECT_EQ(s.Header.x, c.x) << c.what;
        EXPECT_EQ(s.Header.y, c.y) << c.what;
        EXPECT_EQ(s.Header.z, c.z) << c.what;
        EXPECT_EQ(s.Header.WK, c.wk) << c.what;
        EXPECT_TRUE(shell.Silent()) << c.what;
    }
}

// A coordinate single precision cannot hold: the format error, reported for
// the first list, none of the lists read, the coordinates left alone.
TEST(Station, CoordinateBeyondSinglePrecisionIsAFormatError) {
    // Of four coordinates the first two are taken.
    for (const char* coordinates : {"1e39 20", "10 20 -1e39", "10 1e39 30 40"}) {
        // The same reader rules apply to the head as to the lists: the coordinates stay 0, the
        // data list takes the failed count with no points, and the layer list, never reached,
        // keeps its 9.
        ShellRecorder shell;
        TStation s;
        s.LayerList.count = 9;
        std::istringstream in(std::string("S\n") + coordinates + "\nWK\nLN\nOP\nIns\n1\n5 100\n0\n0\n");
        const bool complete = static_cast<bool>(in >> s);
        EXPECT_FALSE(complete) << coordinates;
        EXPECT_EQ(s.Header.x, 0.0f) << coordinates;
        EXPECT_EQ(s.Header.y, 0.0f) << coordinates;
        EXPECT_EQ(s.DataList.count, zelt::kFailedListCount) << coordinates;
        EXPECT_TRUE(s.DataList.x.empty()) << coordinates;
        EXPECT_EQ(s.LayerList.count, 9) << coordinates;
        ASSERT_EQ(shell.boxes.size(), 1u) << coordinates;
        EXPECT_EQ(shell.boxes[0].text, zelt_test::kFormatErrorText);
    }
}

// Input ending inside the head is no format error and shows no box. The fields read so far stay:
// the name, trimmed of its blanks, and LN. OP keeps its default, because the input ends before it
// is read.
TEST(Station, InputEndingInTheHeadEndsWithoutAMessage) {
    ShellRecorder shell;
    TStation s;
    std::istringstream in("\n  Name  \n1 2\nWK\nLN\n\n");
    EXPECT_FALSE(in >> s);
    EXPECT_EQ(s.Name, "Name");
    EXPECT_EQ(s.Header.LN, "LN");
    EXPECT_EQ(s.Header.OP, "Me");
    EXPECT_TRUE(shell.Silent());
}

// A field that is not a number is not turned into a format error box but throws the platform's
// conversion error out of `>>`.
TEST(Station, FieldThatIsNoNumberRaisesTheConversionError) {
    ShellRecorder shell;
    TStation s;
    std::istringstream in(std::string(kHead) + "1\n5 abc\n");
    EXPECT_THROW(in >> s, platform::EConvertError);
}

// Both inputs share a title line and a record count of 1, and differ only in the kind line.
TEST(Station, ResistivityStationLoaderChecksTheKind) {
    const std::string title = zelt_test::kTitle + "\n";
    const std::string resistivity =
        "x\xb5\xe7\xb2\xe2\xc9\xee"
        "x\n";                                                                     // 电测深
    const std::string nmr = "\xb5\xd8\xc3\xe6\xba\xcb\xb4\xc5\xb9\xb2\xd5\xf1\n";  // 地面核磁共振
    {
        ShellRecorder shell;
        TStation s;
        std::istringstream in(title + resistivity + "1\n" + kHead +
                              "2\n5 100 15 100\n0\n1\n100  100000\nEND OF VES FILE\n");
        // The resistivity record is read up to its end line, and the layer list holds its one
        // point.
        ASSERT_TRUE(zelt::ReadResistivityStation(in, s));
        EXPECT_TRUE(Of(s.LayerList) == (Points{{100}, {100000}}));
        EXPECT_TRUE(shell.Silent());
    }
    {
        ShellRecorder shell;
        TStation s;
        std::istringstream in(title + nmr + "1\n" + kHead + "0\n0\n0\n");
        // Another kind is rejected before any of the record is read: one error box with the
        // open-failed text, and the station keeps its default name.
        EXPECT_FALSE(zelt::ReadResistivityStation(in, s));
        ASSERT_EQ(shell.boxes.size(), 1u);
        EXPECT_EQ(shell.boxes[0].text, zelt_test::kOpenFailedText);
        EXPECT_EQ(shell.boxes[0].caption, "Tessaro\xcc\xe1\xca\xbe...");  // Tessaro提示...
        EXPECT_EQ(shell.boxes[0].icon, zelt::MessageIcon::Error);
        EXPECT_EQ(s.Name, "unknown");
    }
}

}  // namespace
