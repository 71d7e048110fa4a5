// The readers of test decay records and the synthetic record.
#include "ComClass/relaxation/TestRecords.h"

#include "support/TempDirTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace zelt::relaxation;

class TestRecordsTest : public zelt_test::TempDirTest {
protected:
    static void WriteFile(const std::string& name, const std::string& text) { std::ofstream(name) << text; }
};

// "2.DAT" with n lines "t y", t = i, y = 10 i.
std::string TimeAmplitudeLines(int n) {
    std::ostringstream out;
    for (int i = 1; i <= n; ++i) out << i << ".0  " << 10 * i << ".5\n";
    return out.str();
}

TEST_F(TestRecordsTest, GetYReadsUpToItsCapacityAmplitudesFirst) {
    WriteFile("2.DAT", TimeAmplitudeLines(10));
    struct Case {
        std::int32_t capacity, count;
    };
    for (const Case& c : {Case{500, 10}, Case{4, 4}, Case{0, 0}}) {
        std::vector<double> y(12, -1.0), t(12, -1.0);
        std::int32_t n = c.capacity;
        testing::internal::CaptureStdout();
        GET_Y(y.data(), t.data(), &n);
        const std::string console = testing::internal::GetCapturedStdout();
        ASSERT_EQ(n, c.count) << c.capacity;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(t[i], i + 1.0);
            EXPECT_EQ(y[i], 10.0 * (i + 1) + 0.5);
        }
        EXPECT_EQ(y[n], -1.0);
        // The notice: 12 lines of 53 characters, nothing else.
        std::istringstream lines(console);
        std::string line;
        int count = 0;
        while (std::getline(lines, line)) {
            EXPECT_EQ(line.size(), 53u) << line;
            ++count;
        }
        EXPECT_EQ(count, 12);
        EXPECT_NE(console.find("|                 t(ms)     FID(p.u.)               |\n"), std::string::npos);
    }
}

TEST_F(TestRecordsTest, GetYWithoutItsFileSaysSo) {
    std::vector<double> y(3), t(3);
    std::int32_t n = 3;
    testing::internal::CaptureStdout();
    GET_Y(y.data(), t.data(), &n);
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(n, 0);
    EXPECT_NE(console.find("\n FILE WAS NOT FOUND\n"), std::string::npos);
}

TEST_F(TestRecordsTest, ReadingStopsAtTheFirstStatementThatFails) {
    // The third statement meets a field that is no number: two samples stay.
    WriteFile("2.DAT", "1 2\n3 4 extra\n5 oops\n7 8\n");
    std::vector<double> y(10), t(10);
    std::int32_t n = 10;
    testing::internal::CaptureStdout();
    GET_Y(y.data(), t.data(), &n);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(n, 2);
    EXPECT_EQ(t[1], 3.0);
    EXPECT_EQ(y[1], 4.0);
    // An incomplete last sample is not counted.
    WriteFile("2.DAT", "1 2\n3\n");
    n = 10;
    testing::internal::CaptureStdout();
    GET_Y(y.data(), t.data(), &n);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(n, 1);
}

TEST_F(TestRecordsTest, GetAyFromYsKeepsTheSelectedSignalColumn) {
    // Record i: time i, then the signal values 100 i + 1 .. 100 i + 6, the
    // last one continued on the next line.
    std::ostringstream file;
    for (int i = 1; i <= 5; ++i)
        file << i << " " << 100 * i + 1 << " " << 100 * i + 2 << " " << 100 * i + 3 << " " << 100 * i + 4 << " "
             << 100 * i + 5 << "\n " << 100 * i + 6 << "\n";
    WriteFile("diseal5b.DAT", file.str());
    struct Case {
        std::int32_t iy;
        int column;
    };
    const Case cases[] = {{1, 1}, {3, 3}, {6, 6}, {0, 1}, {7, 1}, {9, 1}, {12, 1}, {-2, 1}};
    for (const Case& c : cases) {
        std::vector<double> y(5), t(5);
        std::int32_t n = 5;
        GetAyFromYs(y.data(), t.data(), n, c.iy);
        ASSERT_EQ(n, 5) << c.iy;
        for (int i = 1; i <= 5; ++i) {
            EXPECT_EQ(t[i - 1], i);
            EXPECT_EQ(y[i - 1], 100.0 * i + c.column) << c.iy;
        }
    }
    std::filesystem::remove("diseal5b.DAT");
    std::int32_t n = 5;
    double y[5], t[5];
    EXPECT_EQ(GetAyFromYs(y, t, n, 1).kind, RecordReadEnd::Kind::NoFile);
    EXPECT_EQ(n, 0);
}

// The reader says why it stopped: the capacity (and whether more than blanks
// follows the records read), the end of the file (at a record's start or
// inside one) or a field that is no number, named with its line, in whichever
// of the seven values of a record it stands.
TEST(ReadSignalColumn, SaysWhyTheReadingStopped) {
    using Kind = RecordReadEnd::Kind;
    struct Case {
        const char* text;
        std::int32_t capacity;
        Kind kind;
        std::int32_t ndata;
        std::int64_t line;  // BadValue only
        const char* field;  // BadValue only
        bool inside;        // EndOfFile only: inside a record
        bool further;       // Capacity only: a further record follows
    };
    const Case cases[] = {
        {"1 1 2 3 4 5 6\n2 1 2 3 4 5 6\n", 5, Kind::EndOfFile, 2, 0, "", false, false},
        {"1 1 2 3 4 5 6\n2 1 2 3 4 5 6\n", 2, Kind::Capacity, 2, 0, "", false, false},
        {"1 1 2 3 4 5 6\n2 1 2 3 4 5 6\n", 1, Kind::Capacity, 1, 0, "", false, true},
        // what stands on the last record's line beyond it, and blank records
        {"1 1 2 3 4 5 6\n2 1 2 3 4 5 6 7 8\n\n \t\r\n\n", 2, Kind::Capacity, 2, 0, "", false, false},
        {"1 1 2 3 4 5 6\n\n  3 1 2\n", 1, Kind::Capacity, 1, 0, "", false, true},  // a record cut short
        {"1 1 2 3 4 5 6\n,\n", 1, Kind::Capacity, 1, 0, "", false, true},          // a null value
        {"1 1 2 3 4 5 6\n2 1 2\n", 5, Kind::EndOfFile, 1, 0, "", true, false},
        {"1 1 2 3 4 5 6\n2 1 2 3 4 5 6\n3 ,\n", 5, Kind::EndOfFile, 2, 0, "", true, false},
        {"1 1 2 3 4 5 6\n2 1 /\n", 5, Kind::EndOfFile, 2, 0, "", false, false},  // the slash completes it
        {"", 5, Kind::EndOfFile, 0, 0, "", false, false},
        {"\n  \n", 5, Kind::EndOfFile, 0, 0, "", false, false},
        {"nan 1 2 3 4 5 6\n", 5, Kind::BadValue, 0, 1, "nan", false, false},
        {"1 1 2 3 4 5 6\n2 1 inf 3 4 5 6\n", 5, Kind::BadValue, 1, 2, "inf", false, false},
        {"1 1 2 3 4 5 6\n2 1 2 3 4 5 1e400\n", 5, Kind::BadValue, 1, 2, "1e400", false, false},
        {"1 1 2 3 4 5 6\r\n2 1 2 3 4\r\n\r\n5 abc\r\n", 5, Kind::BadValue, 1, 4, "abc", false, false},
        // a bad record beyond the capacity is never read, only seen to be there
        {"1 1 2 3 4 5 6\nabc\n", 1, Kind::Capacity, 1, 0, "", false, true},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        std::vector<double> y(5, -1.0), t(5, -1.0);
        std::int32_t ndata = c.capacity;
        const RecordReadEnd end = ReadSignalColumn(in, y.data(), t.data(), ndata, 2);
        EXPECT_EQ(end.kind, c.kind) << c.text;
        EXPECT_EQ(ndata, c.ndata) << c.text;
        for (int i = 0; i < ndata; ++i) {
            EXPECT_EQ(t[i], i + 1.0) << c.text;
            EXPECT_EQ(y[i], 2.0) << c.text;
        }
        EXPECT_EQ(end.insideRecord, c.inside) << c.text;
        EXPECT_EQ(end.furtherRecord, c.further) << c.text;
        if (c.kind != Kind::BadValue) continue;
        EXPECT_EQ(end.line, c.line) << c.text;
        EXPECT_EQ(end.field, c.field) << c.text;
    }
}

TEST(Synchronize, TwoComponentDecayWithOffset) {
    const float t[4] = {0.0f, 10.0f, 50.0f, 200.0f};
    float y[4];
    Synchronize(4, t, y, 0.0f);
    EXPECT_EQ(y[0], 7.5f);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(y[i], static_cast<float>(5.0 * std::exp(-t[i] / 50.0) + 2.5 * std::exp(-t[i] / 10.0)));
    Synchronize(4, t, y, 2.0f);
    EXPECT_EQ(y[0], 9.5f);
}

}  // namespace
