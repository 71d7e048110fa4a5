// The console driver: end to end as a program in a temporary directory, its
// refusals of a bad signal number, and its optional steps run in-process.
#include "ComClass/tools/ls_svd/LsSvd.h"

#include "../AllocationFailure.h"
#include "../relaxation/DecaySupport.h"
#include "support/TempDirTest.h"
#include "support/TimeLimit.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zelt::tools::LsSvdSettings;
using zelt::tools::RunLsSvd;

class LsSvdTest : public zelt_test::TempDirTest {
protected:
    // The fields of a test record: the time, then six signals, the third the
    // two-component decay (13 p.u. in all), the others scaled copies of it.
    using Fields = std::vector<std::array<std::string, 7>>;
    static Fields DecayFields(const zelt_test::DecayRecord& decay) {
        Fields records(decay.t.size());
        char text[32];
        for (std::size_t i = 0; i < records.size(); ++i) {
            std::snprintf(text, sizeof text, "%.9g", decay.t[i]);
            records[i][0] = text;
            for (int column = 1; column <= 6; ++column) {
                std::snprintf(text, sizeof text, "%.9g", (column == 3 ? 1.0f : 0.1f * column) * decay.y[i]);
                records[i][column] = text;
            }
        }
        return records;
    }

    // "diseal5b.DAT" with one record a line, or each record split after its
    // third signal over two lines.
    static void WriteRecordFile(const Fields& records, bool split = false) {
        std::ofstream file("diseal5b.DAT");
        for (const auto& record : records)
            for (int column = 0; column < 7; ++column)
                file << record[column] << (column == 6 || (split && column == 3) ? '\n' : ' ');
    }

    zelt_test::DecayRecord WriteTestRecord(int n) {
        const zelt_test::DecayRecord decay = zelt_test::TwoComponentDecay(0.05, 0.0, n);
        WriteRecordFile(DecayFields(decay));
        return decay;
    }

    // Files of an earlier run, which a run that fails before its files must
    // leave as they are.
    static void WriteEarlierFiles(const std::string& result) {
        for (const std::string& name : {std::string("FILTERFID.DAT"), result}) std::ofstream(name) << "earlier\n";
    }
    void ExpectEarlierFiles(const std::string& result, const std::string& label) const {
        for (const std::string& name : {std::string("FILTERFID.DAT"), result})
            EXPECT_EQ(ReadFile(name), "earlier\n") << name << ", " << label;
    }

    // Runs the program with the console input; returns its exit status.
    int RunProgram(const std::string& input) {
        const std::string command = std::string("'") + ZELT_LS_SVD_FILE + "' > console.txt 2> errors.txt";
        FILE* pipe = popen(command.c_str(), "w");
        if (!pipe) return -1;
        std::fputs(input.c_str(), pipe);
        const int status = pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The records of a free-format file, split into fields.
    std::vector<std::vector<std::string>> Records(const std::string& name) const {
        std::vector<std::vector<std::string>> records;
        std::istringstream file(ReadFile(name));
        std::string line;
        while (std::getline(file, line)) {
            std::istringstream fields(line);
            records.emplace_back();
            for (std::string field; fields >> field;) records.back().push_back(field);
        }
        return records;
    }

    // Checks the result file: nt2 fractions that sum to 1, then the porosity.
    void ExpectResult(const std::string& name, double porosity, double tolerance, int nt2 = 64) const {
        const auto records = Records(name);
        ASSERT_EQ(records.size(), nt2 + 1u) << name;
        double sum = 0.0;
        for (int j = 0; j < nt2; ++j) {
            ASSERT_EQ(records[j].size(), 2u);
            const double fraction = std::stod(records[j][1]);
            EXPECT_GE(fraction, 0.0);
            sum += fraction;
        }
        EXPECT_NEAR(sum, 1.0, 1e-5);
        EXPECT_EQ(std::stod(records[0][0]), 10.0);
        const auto& last = records[nt2];
        ASSERT_EQ(last.size(), 5u);
        EXPECT_EQ(last[0] + " " + last[1] + " " + last[2], "Total porosity is");
        EXPECT_EQ(last[4], "p.u.");
        EXPECT_NEAR(std::stod(last[3]), porosity, tolerance);
    }
};

TEST_F(LsSvdTest, RunsTheChainAsAProgram) {
    // More records than the driver holds: the first 500 are inverted.
    const zelt_test::DecayRecord decay = WriteTestRecord(520);
    ASSERT_EQ(RunProgram("3\n"), 0) << ReadFile("errors.txt");
    EXPECT_EQ(ReadFile("console.txt"),
              "input iy\n"
              "Read 500 samples of diseal5b.DAT, the most the driver holds; any records after them are not read.\n"
              "SELECT THE MODEL:\n   1 = MIN LENGTH MODEL\n   2 = MOST SIMPLE MODEL\n   3 = MAX SMOOTH MODEL\n");
    EXPECT_EQ(ReadFile("errors.txt"), "");
    // The record as read, in single precision: time, a blank item, amplitude.
    const auto fid = Records("FILTERFID.DAT");
    ASSERT_EQ(fid.size(), 500u);
    for (int i = 0; i < 500; i += 37) {
        EXPECT_EQ(std::stof(fid[i][0]), decay.t[i]);
        EXPECT_EQ(std::stof(fid[i][1]), decay.y[i]);
    }
    ExpectResult("3T2.txt", 13.0, 0.5);
    EXPECT_FALSE(Exists("COM_RME.TXT"));
    EXPECT_FALSE(Exists("T2.DAT"));
}

// A file of exactly as many records as the driver holds (what
// scripts/decay-record.sh writes) is read to its end: the console says that
// records are left unread only when a further one is there.
TEST_F(LsSvdTest, SaysRecordsAreLeftUnreadOnlyWhenThereAreAny) {
    struct Case {
        const char* after;  // what the file holds after its 500 records
        bool unread;
    };
    const Case cases[] = {
        {"", false}, {"\n \r\n\t\n", false}, {"1002 1 2 3 4 5 6\n", true}, {"1002 1 2\n", true}, {"abc\n", true},
    };
    LsSvdSettings settings;
    settings.nt2 = 16;
    for (const Case& c : cases) {
        WriteTestRecord(500);
        std::ofstream("diseal5b.DAT", std::ios::app) << c.after;
        std::istringstream in("3\n");
        std::ostringstream out, err;
        ASSERT_EQ(RunLsSvd(in, out, err, settings), 0) << err.str();
        const std::string read = "input iy\nRead 500 samples of diseal5b.DAT";
        const std::string expected =
            read + (c.unread ? ", the most the driver holds; any records after them are not read" : "") + ".\n";
        EXPECT_EQ(out.str().substr(0, expected.size()), expected) << "after: \"" << c.after << "\"";
        EXPECT_EQ(Records("FILTERFID.DAT").size(), 500u);
    }
}

TEST_F(LsSvdTest, ABadSignalNumberEndsTheProgram) {
    WriteTestRecord(50);
    struct Case {
        std::string input;
        std::string message;
    };
    const Case cases[] = {
        {"abc\n", "\"abc\" is not one"},
        {"2.5\n", "\"2.5\" is not one"},
        {"0\n", "0 selects no signal column"},
        {"7\n", "7 selects no signal column"},
        {"", "no input was given"},
        // A long answer is quoted by its first 40 characters.
        {std::string(10000, '9') + "x\n", "; \"" + std::string(40, '9') + "...\" is not one.\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunProgram(c.input), 2) << c.input.substr(0, 50);
        EXPECT_NE(ReadFile("errors.txt").find(c.message), std::string::npos) << ReadFile("errors.txt").substr(0, 200);
        EXPECT_FALSE(Exists("FILTERFID.DAT")) << c.input.substr(0, 50);
    }
}

// A file that ends before its first record is complete: a message that says
// so, exit status 1 and no file written or replaced. A shorter file than the
// capacity is read to its end, and the console says how much it held and
// whether the file ended inside a record.
TEST_F(LsSvdTest, WithoutARecordNoFileIsWritten) {
    struct Case {
        const char* text;  // nullptr: no file
        const char* message;
    };
    const Case cases[] = {
        {nullptr, "diseal5b.DAT is missing or cannot be opened; no file written.\n"},
        {"", "diseal5b.DAT holds no record of a time and six signal values; no file written.\n"},
        {"\n \r\n\n", "diseal5b.DAT holds no record of a time and six signal values; no file written.\n"},
        {"2.0 1 2 3 4 5\n", "diseal5b.DAT holds no record of a time and six signal values; no file written.\n"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove("diseal5b.DAT");
        if (c.text) std::ofstream("diseal5b.DAT") << c.text;
        WriteEarlierFiles("1T2.txt");
        EXPECT_EQ(RunProgram("1\n"), 1) << c.message;
        EXPECT_EQ(ReadFile("errors.txt"), c.message);
        EXPECT_EQ(ReadFile("console.txt"), "input iy\n");
        ExpectEarlierFiles("1T2.txt", c.message);
    }

    // A file cut short inside its last record: the complete ones are read.
    WriteTestRecord(80);
    std::ofstream("diseal5b.DAT", std::ios::app) << "403 0.1 0.2\n";
    std::istringstream in("1\n");
    std::ostringstream out, err;
    ASSERT_EQ(RunLsSvd(in, out, err), 0) << err.str();
    EXPECT_EQ(out.str().rfind("input iy\nRead 80 samples of diseal5b.DAT; the file ends inside record 81, which is "
                              "not read.\nSELECT THE MODEL:\n",
                              0),
              0u)
        << out.str();
    EXPECT_EQ(Records("FILTERFID.DAT").size(), 80u);
}

// Reading stops at the first value that cannot be read, wherever in a record
// it stands (the time or any signal, inverted or not): the run names the
// record and its line and ends with status 1 before it writes or replaces a
// file; the samples before it are not inverted as if they were the record.
TEST_F(LsSvdTest, AValueThatCannotBeReadEndsTheRunWithNoFileWritten) {
    const Fields records = DecayFields(zelt_test::TwoComponentDecay(0.05, 0.0, 500));
    // A million bytes 0x80 are no UTF-8: each counts as a character of its
    // own, and the message quotes forty of them.
    const std::string notText(1000000, '\x80');
    struct Case {
        std::string value;
        bool split;         // each record over two lines, the last three signals on the second
        std::string shown;  // as the message quotes it
    };
    const Case cases[] = {{"nan", false, "nan"},
                          {"inf", false, "inf"},
                          {"abc", false, "abc"},
                          {"1e400", false, "1e400"},
                          {"-1.8D308", true, "-1.8D308"},
                          {"2*x", true, "x"},
                          {notText, false, notText.substr(0, 40) + "..."}};
    for (const Case& c : cases) {
        for (int column = 0; column < 7; ++column) {
            Fields edited = records;
            edited[2][column] = c.value;
            WriteRecordFile(edited, c.split);
            WriteEarlierFiles("3T2.txt");
            std::istringstream in("3\n");
            std::ostringstream out, err;
            const std::string label = c.shown + " in column " + std::to_string(column);
            EXPECT_EQ(RunLsSvd(in, out, err), 1) << label;
            const int line = c.split ? (column <= 3 ? 5 : 6) : 3;
            EXPECT_EQ(err.str(), "Record 3 of diseal5b.DAT (line " + std::to_string(line) + ") holds \"" + c.shown +
                                     "\", which cannot be read as a number; no file written.\n")
                << label;
            EXPECT_EQ(out.str(), "input iy\n") << label;
            ExpectEarlierFiles("3T2.txt", label);
        }
    }
}

// A value below the smallest double is read as 0, in the inverted column as
// in any other: the run goes on with all its samples.
TEST_F(LsSvdTest, AValueBelowTheSmallestDoubleReadsAsZero) {
    const zelt_test::DecayRecord decay = zelt_test::TwoComponentDecay(0.05, 0.0, 120);
    Fields records = DecayFields(decay);
    records[2][3] = "1e-400";
    records[4][3] = "-2.5D-999";
    records[6][5] = "1.5-400";
    WriteRecordFile(records);
    std::istringstream in("3\n");
    std::ostringstream out, err;
    ASSERT_EQ(RunLsSvd(in, out, err), 0) << err.str();
    const auto fid = Records("FILTERFID.DAT");
    ASSERT_EQ(fid.size(), 120u);
    EXPECT_EQ(std::stof(fid[2][0]), decay.t[2]);
    EXPECT_EQ(std::stof(fid[2][1]), 0.0f);
    EXPECT_EQ(std::stof(fid[4][1]), 0.0f);
    EXPECT_EQ(std::stof(fid[6][1]), decay.y[6]);
    // Two early samples of 0 are outliers the least-squares fit follows, so
    // the porosity is only near the decay's 13 p.u.; the run is the one on
    // the same record with those values written as 0.
    ExpectResult("3T2.txt", 13.0, 1.0);
    const std::string result = ReadFile("3T2.txt");
    records[2][3] = "0";
    records[4][3] = "-0";
    records[6][5] = "0";
    WriteRecordFile(records);
    std::istringstream again("3\n");
    ASSERT_EQ(RunLsSvd(again, out, err), 0) << err.str();
    EXPECT_EQ(ReadFile("3T2.txt"), result);
}

TEST_F(LsSvdTest, OptionalStepsCleanSmoothAndFitTheOffset) {
    const zelt_test::DecayRecord decay = WriteTestRecord(200);
    LsSvdSettings settings;
    settings.robust = true;
    settings.filter = 2;
    settings.offset = true;
    settings.imodel = 2;
    std::istringstream in(" 6\n");
    std::ostringstream out, err;
    ASSERT_EQ(RunLsSvd(in, out, err, settings), 0) << err.str();
    EXPECT_EQ(
        out.str().rfind("input iy\nRead 200 samples of diseal5b.DAT.\nDATA PROCESS WITH RME.\nSELECT THE MODEL:\n", 0),
        0u)
        << out.str();
    // The cleaned record beside the record as read.
    const auto rme = Records("COM_RME.TXT");
    ASSERT_EQ(rme.size(), 201u);
    const std::string header = "t          y(t)         y_cal(t)         DEL_Y(t)\n";
    EXPECT_EQ(ReadFile("COM_RME.TXT").substr(0, header.size()), header);
    EXPECT_EQ(static_cast<float>(std::stod(rme[1][1])), (0.1f * 6) * decay.y[0]);
    // 200 samples thinned to 15 + 6 + 4 + 3 + 2 + 2 + 2 + 2 + 1 + 1 + 1 + 1 + 1 points.
    EXPECT_EQ(Records("FILTERFID.DAT").size(), 41u);
    EXPECT_TRUE(Exists("T2.DAT"));
    ExpectResult("6T2.txt", 0.6 * 13.0, 0.6 * 0.5);

    // The running mean alone keeps every sample.
    settings = LsSvdSettings{};
    settings.filter = 1;
    std::istringstream again("3");
    ASSERT_EQ(RunLsSvd(again, out, err, settings), 0) << err.str();
    EXPECT_EQ(Records("FILTERFID.DAT").size(), 200u);
}

TEST_F(LsSvdTest, ASampleBeyondSinglePrecisionEndsTheProgramWithNoResult) {
    // 1e39 is a double but no float: the record worked on in single
    // precision cannot hold it.
    WriteTestRecord(60);
    std::vector<std::string> lines;
    {
        std::istringstream file(ReadFile("diseal5b.DAT"));
        for (std::string line; std::getline(file, line);) lines.push_back(line);
    }
    lines[6] = "7.5 0 0 1e39 0 0 0";
    {
        std::ofstream file("diseal5b.DAT");
        for (const std::string& line : lines) file << line << '\n';
    }
    EXPECT_EQ(RunProgram("3\n"), 1);
    EXPECT_NE(ReadFile("errors.txt").find("Record 7 of diseal5b.DAT"), std::string::npos) << ReadFile("errors.txt");
    EXPECT_NE(ReadFile("errors.txt").find("beyond single precision"), std::string::npos);
    EXPECT_FALSE(Exists("3T2.txt"));
    EXPECT_FALSE(Exists("FILTERFID.DAT"));
    // Another column of the same record is an ordinary sample.
    EXPECT_EQ(RunProgram("2\n"), 0) << ReadFile("errors.txt");
    EXPECT_TRUE(Exists("2T2.txt"));
}

// The test record is a pipe whose writer never closes it: a driver that read
// the whole file would wait for its end for ever. It reads its 500 records
// and finishes while more wait in the pipe. The test holds the writing end
// itself, with all 520 records already in the pipe, so no thread of its own
// runs while the driver's copy is forked. A short T2 grid keeps the
// inversion, which is not what is tried here, quick.
TEST_F(LsSvdTest, ReadsOnlyTheRecordsItNeeds) {
    ASSERT_EQ(mkfifo("diseal5b.DAT", 0600), 0);
    const zelt_test::DecayRecord decay = zelt_test::TwoComponentDecay(0.05, 0.0, 520);
    std::string records;
    for (int i = 0; i < 520; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "%.9g 0 0 %.9g 0 0 0\n", decay.t[i], decay.y[i]);
        records += line;
    }
    // Opened for reading and writing, the pipe opens at once without a
    // partner; its buffer takes every record without a reader.
    const int writer = open("diseal5b.DAT", O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, records.data(), records.size()), static_cast<ssize_t>(records.size()));
    const zelt_test::LimitedRun run = zelt_test::RunWithTimeLimit(
        [] {
            std::istringstream in("3\n");
            std::ostringstream out, err;
            LsSvdSettings settings;
            settings.nt2 = 16;
            const int status = RunLsSvd(in, out, err, settings);
            return status == 0 ? std::string() : "exit " + std::to_string(status) + ": " + err.str();
        },
        zelt_test::kHangLimit);
    close(writer);
    ASSERT_EQ(run.end, zelt_test::LimitedRun::End::Returned) << "the driver waited for the end of the file";
    EXPECT_EQ(run.verdict, "");
    EXPECT_EQ(Records("FILTERFID.DAT").size(), 500u);
    ExpectResult("3T2.txt", 13.0, 0.5, 16);
}

// Storage that cannot be had anywhere in a run (the reader, the robust
// estimation, the smoothing, the inversion, the files): a message and exit
// status 1, or a diagnostic record left out; nothing escapes the driver.
TEST_F(LsSvdTest, StorageThatCannotBeHadEndsTheRunWithAMessage) {
    WriteTestRecord(40);
    LsSvdSettings settings;
    settings.capacity = 40;
    settings.nt2 = 12;
    settings.robust = true;
    settings.filter = 2;
    std::ostringstream out, err;
    const auto run = [&] {
        std::istringstream in("3\n");
        return RunLsSvd(in, out, err, settings);
    };
    ASSERT_EQ(run(), 0) << err.str();
    std::istringstream probeIn("3\n");
    const zelt_test::AllocationSites sites =
        zelt_test::RecordAllocationSites([&] { RunLsSvd(probeIn, out, err, settings); });
    for (int nth : sites.nths) {
        std::istringstream in("3\n");
        std::ostringstream failureOut, failureErr;
        int status;
        {
            zelt_test::AllocationFailure failure(nth);
            status = RunLsSvd(in, failureOut, failureErr, settings);
        }
        if (status == 0) continue;  // a diagnostic record that could not be formed
        EXPECT_EQ(status, 1) << nth;
        EXPECT_FALSE(failureErr.str().empty()) << nth;
    }
}

}  // namespace
