/*
 * Checks the shell's result writers against exact text: the E0 result table, the three inversion
 * exchange files, the matrix-to-grid conversion and the Hr/Hz loop-field table. Each test writes
 * through the zelt functions into the fixture's folder, reads the output back, and compares whole
 * lines or whole files. ShellRecorder captures what the shell would show. A failed save of the
 * result table or the loop-field table leaves exactly one "Can not save data!" message, while a
 * failed export or grid conversion leaves none. The in-memory Write functions serve as the
 * reference for what the Save functions put on disk.
 */
#include "shell/ResultFiles.h"

#include "FileFixtures.h"
#include "platform/core/Conversions.h"
#include "shell/Station.h"
#include "support/TempDirTest.h"
#include "testing/ShellRecorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using zelt::SoundingSetup;
using zelt_test::ShellRecorder;

using zelt_test::Fixture;
using zelt_test::kControlPurpose;
using zelt_test::kNmrPurpose;
using zelt_test::kResistivityPurpose;
using zelt_test::kTitle;
using zelt_test::TwoLayers;

// Splits on '\n' only, so a final newline adds no empty entry and a '\r' stays part of its line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The default sounding with E0 = 1e-7 V on the positive real axis: 100 nV at
// a phase of 360 degrees.
SoundingSetup DefaultWithE0() {
    SoundingSetup s;
    // Gives every pulse the same real E0 and no imaginary part, so each row differs only in its Q.
    s.ReE0.assign(s.PulseCount, 1e-7);
    return s;
}

class ResultFiles : public zelt_test::TempDirTest {};

// The result table and the Hr/Hz table take their extension only when the
// whole name, folders included, has no dot.
TEST_F(ResultFiles, ResultTableNames) {
    struct Case {
        const char* chosen;
        const char* written;
        const char* table;
    };
    // The last case shows that a dot anywhere in the path counts: "dir.x/run1" keeps its name for
    // both tables, although the file part has no dot.
    const Case cases[] = {{"run1", "run1.NMR", "run1.txt"},
                          {"run1.dat", "run1.dat", "run1.dat"},
                          {"a/b/run1", "a/b/run1.NMR", "a/b/run1.txt"},
                          {"dir.x/run1", "dir.x/run1", "dir.x/run1"}};
    for (const Case& c : cases) {
        EXPECT_EQ(zelt::ResultTableName(c.chosen), c.written);
        EXPECT_EQ(zelt::LoopFieldTableName(c.chosen), c.table);
    }
}

TEST_F(ResultFiles, ResultTableOfTheDefaultSounding) {
    ShellRecorder shell;
    ASSERT_TRUE(zelt::SaveResultTable("run1", DefaultWithE0()));
    const std::vector<std::string> lines = Lines(ReadFile("run1.NMR"));
    // One header line plus one row per pulse of the default sounding.
    ASSERT_EQ(lines.size(), 61u);
    EXPECT_EQ(lines[0], "   Q       Re[Eo]     Im[Eo]     ||Eo||     Phase[Eo]");
    // Q is current times pulse length in ms (3 A × 40 ms = 120). The magnitude is in nV (1e-7 V
    // gives 100).
    EXPECT_EQ(lines[1], "120 1e-07 0 100 360");
    EXPECT_EQ(lines[60], "7920 1e-07 0 100 360");
    EXPECT_TRUE(shell.Silent());

    // From the phase rule's stopping point (a real part of zero) the phase is 0.
    SoundingSetup s;
    s.ReplacePulseArrays(2);
    s.Current = {3, 6};
    s.PulseLength = {0.04, 0.04};
    s.ReE0 = {1e-7, 0};
    s.ImE0 = {1e-7, 2e-7};
    std::ostringstream out;
    zelt::WriteResultTable(out, s);
    // With Re = Im = 1e-7 V, the magnitude is √2·100 ≈ 141.421 nV and the phase is 45 degrees.
    EXPECT_EQ(Lines(out.str())[1], "120 1e-07 1e-07 141.421 45");
    EXPECT_EQ(Lines(out.str())[2], "240 0 2e-07 200 0");
}

TEST_F(ResultFiles, ResultTableThatCannotBeWrittenIsReported) {
    ShellRecorder shell;
    // The folder does not exist, so the file cannot be opened. The call returns false and reports
    // the failure once.
    EXPECT_FALSE(zelt::SaveResultTable(Path("no/such/folder/run1").string(), SoundingSetup()));
    EXPECT_EQ(shell.messages, std::vector<std::string>{"Can not save data!"});
}

TEST_F(ResultFiles, ExchangeFilesOfTheDefaultSounding) {
    ShellRecorder shell;
    // From "test.mrs" the export derives "testRES.ves" and "testMRS.VES" and writes the control
    // file under the name as given.
    ASSERT_TRUE(zelt::ExportInversionFiles("test.mrs", DefaultWithE0()));
    EXPECT_EQ(ReadFile("testRES.ves"), kTitle + "\n" + kResistivityPurpose +
                                           "\n1\nSN001\n   0     0    0\n   WK\n   LN\n   OP\n   Ins\n"
                                           "2\n5   100\n15  100\n0\n1\n100  100000\nEND OF VES FILE\n");
    EXPECT_EQ(ReadFile("test.mrs"), kTitle + "\n" + kControlPurpose + "\n1\nW1 50000 0 40 1 50  0 0 0\n");
    const std::string nmr = ReadFile("testMRS.VES");
    EXPECT_EQ(nmr, Fixture("defaultMRS.VES"));
    // Pins the title and the NMR purpose at the head of the output independently of the fixture
    // file's content.
    EXPECT_EQ(nmr.substr(0, kTitle.size() + kNmrPurpose.size() + 2), kTitle + "\n" + kNmrPurpose + "\n");
    EXPECT_TRUE(shell.Silent());
}

TEST_F(ResultFiles, ExportStopsAtTheFirstFileThatCannotBeCreated) {
    ShellRecorder shell;
    // A folder named like the first file blocks its creation. No later file appears, which shows
    // that the resistivity file is written first.
    std::filesystem::create_directory(Path("firstRES.ves"));
    EXPECT_FALSE(zelt::ExportInversionFiles("first.mrs", SoundingSetup()));
    EXPECT_FALSE(Exists("first.mrs"));
    EXPECT_FALSE(Exists("firstMRS.VES"));
    std::filesystem::create_directory(Path("second.mrs"));
    // Blocking the control file leaves the resistivity file already on disk and the NMR file
    // unwritten. The order is therefore resistivity, control, NMR, and earlier files are not
    // removed on failure. Neither failure produces a message.
    EXPECT_FALSE(zelt::ExportInversionFiles("second.mrs", SoundingSetup()));
    EXPECT_TRUE(Exists("secondRES.ves"));
    EXPECT_FALSE(Exists("secondMRS.VES"));
    EXPECT_TRUE(shell.Silent());
}

TEST_F(ResultFiles, ExportedResistivityStationLoadsBackIntoTheLayerTable) {
    ShellRecorder shell;
    SoundingSetup s;
    s.Model.nRes = 3;
    // The values span magnitudes (0.5 to 1e10) so that the six-digit number form is exercised both
    // ways. The tolerance 5e-6 of each value is half a unit of the sixth digit.
    const double rho[] = {1e5, 25.5, 1234567}, h[] = {100, 0.5, 1e10};
    std::copy(rho, rho + 3, s.Model.rho);
    std::copy(h, h + 3, s.Model.h);
    ASSERT_TRUE(zelt::ExportInversionFiles("x.mrs", s));
    zelt::TStation station;
    ASSERT_TRUE(zelt::ReadResistivityStation(Path("xRES.ves").string(), station));
    EXPECT_EQ(station.Name, "SN001");
    EXPECT_EQ(station.Header.WK, "WK");
    // The two data points are the "5 100" and "15 100" lines that the exported station file
    // carries.
    EXPECT_EQ(station.DataList.x, (std::vector<float>{5, 15}));
    EXPECT_EQ(station.DataList.y, (std::vector<float>{100, 100}));
    EXPECT_EQ(station.ExtraList.count, 0);
    ASSERT_EQ(station.LayerList.count, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(station.LayerList.x[i], h[i], 5e-6 * h[i]);  // thickness first
        EXPECT_NEAR(station.LayerList.y[i], rho[i], 5e-6 * rho[i]);
    }
    EXPECT_TRUE(shell.Silent());
}

TEST_F(ResultFiles, GridConversion) {
    struct Case {
        const char* what;
        std::string input;
        std::string grid;
    };
    // The first line of the input is always taken as the header and dropped. Data rows are
    // numbered from 0, and each value is written as "row column value" with five decimals in
    // exponent form.
    const Case cases[] = {
        {"blanks, commas, tabs and an empty line", "c1 c2\n1 2\n3,4\n\n5\t6\n",
         "     0        0      1.00000e+00\n"
         "     0        1      2.00000e+00\n"
         "     1        0      3.00000e+00\n"
         "     1        1      4.00000e+00\n"
         "     2        0      5.00000e+00\n"
         "     2        1      6.00000e+00\n"},
        {"CRLF lines; the first row fixes the columns only", "7 8\r\n-2.5e-12 , 1e5\r\n\r\n",
         "     0        0     -2.50000e-12\n"
         "     0        1      1.00000e+05\n"},
        // 1.234565 prints as 1.23456e+00 in double precision, 1.23457e+00 in single.
        {"values rounded to single precision", "v\n1.234565\n", "     0        0      1.23457e+00\n"},
    };
    for (const Case& c : cases) {
        // Binary mode writes the "\r\n" bytes unchanged, so the CRLF case reaches the converter as
        // typed.
        std::ofstream(Path("m.txt"), std::ios::binary) << c.input;
        EXPECT_TRUE(zelt::ConvertMatrixToGrid(Path("m.txt").string())) << c.what;
        EXPECT_EQ(ReadFile("m.xyz"), c.grid) << c.what;
    }
}

TEST_F(ResultFiles, GridOfAWideMatrix) {
    // 120 columns: lines far beyond 255 characters and 100 fields.
    std::string input;
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 120; ++k) input += (k ? "\t" : "") + std::to_string(r * 1000 + k) + ".25";
        input += "\n";
    }
    std::ofstream(Path("wide.txt"), std::ios::binary) << input;
    ASSERT_TRUE(zelt::ConvertMatrixToGrid(Path("wide.txt").string()));
    const std::vector<std::string> lines = Lines(ReadFile("wide.xyz"));
    ASSERT_EQ(lines.size(), 240u);
    EXPECT_EQ(lines[119], "     0      119      1.11925e+03");
    EXPECT_EQ(lines[239], "     1      119      2.11925e+03");
}

TEST_F(ResultFiles, GridConversionWritesNothingForABadMatrix) {
    ShellRecorder shell;
    // Three fields after two makes the matrix uneven. The call returns false and no grid file is
    // created.
    std::ofstream(Path("uneven.txt"), std::ios::binary) << "a b\n1 2\n1 2 3\n";
    EXPECT_FALSE(zelt::ConvertMatrixToGrid(Path("uneven.txt").string()));
    EXPECT_FALSE(Exists("uneven.xyz"));
    // A blank line is a row without fields.
    std::ofstream(Path("blank.txt"), std::ios::binary) << "a b\n1 2\n   \n";
    EXPECT_FALSE(zelt::ConvertMatrixToGrid(Path("blank.txt").string()));
    EXPECT_FALSE(Exists("blank.xyz"));
    // A field that is no number, or that the grid's single precision cannot
    // hold, raises the conversion error before any output.
    for (const char* matrix : {"a b\n1 2\n3 x\n", "a b\n1 2\n3 1e39\n", "a b\n10e9223372036854775807 2\n"}) {
        std::ofstream(Path("word.txt"), std::ios::binary) << matrix;
        EXPECT_THROW(zelt::ConvertMatrixToGrid(Path("word.txt").string()), platform::EConvertError) << matrix;
        EXPECT_FALSE(Exists("word.xyz")) << matrix;
    }
    // A missing input file gives false without an exception or a message.
    EXPECT_FALSE(zelt::ConvertMatrixToGrid(Path("missing.txt").string()));
    EXPECT_TRUE(shell.Silent());
}

// The Hr/Hz table: the component, the loop, the start of the line as typed
// (in GBK in the file), the resistivity layers, the column header of the line
// and the rows; columns of different lengths give no rows.
TEST_F(ResultFiles, LoopFieldTableHoldsTheSettingsTheLayersAndTheRows) {
    zelt::LoopFieldTable radial;
    radial.loopRadius = 50;
    radial.loopCurrent = 3;
    radial.frequency = 2128.5;
    // r0 and z0 are written as typed text, so the leading blank of " 0.1" survives into the file.
    radial.r0 = platform::Utf8Text("0");
    radial.z0 = platform::Utf8Text(" 0.1");
    radial.position = {0, 1.5, 148.5};
    radial.re = {0, 1.5, 148.5};
    radial.im = {0.1, 0.1, 1e-9};
    std::ostringstream out;
    // TwoLayers supplies the two "Res[i] … H[i]" lines. The column header is "R" because alongZ is
    // false.
    zelt::WriteLoopFieldTable(out, radial, TwoLayers());
    EXPECT_EQ(Lines(out.str()), (std::vector<std::string>{
                                    "  Radial component (Hr) of magnetic field of loop source",
                                    "LoopSize=50m   Current=3A    Frequency=2128.5Hz",
                                    "r0=0m  z0= 0.1m",
                                    "Res[0]=100Ohm.m   H[0]=20m",
                                    "Res[1]=100000Ohm.m   H[1]=0m",
                                    "  R          Re           Im",
                                    "0 0 0.1",
                                    "1.5 1.5 0.1",
                                    "148.5 148.5 1e-09",
                                }));

    zelt::LoopFieldTable vertical = radial;
    // vertical selects the Hz title, and alongZ turns the column header into "Z".
    vertical.vertical = true;
    vertical.alongZ = true;
    vertical.r0 = platform::Utf8Text("1米");
    // re now has two entries against three positions, so no rows are written at all, not even the
    // first two.
    vertical.re.pop_back();
    std::ostringstream outZ;
    // A default KorBase writes a single layer of 100 Ohm.m and 100 m.
    zelt::WriteLoopFieldTable(outZ, vertical, zelt::KorBase());
    EXPECT_EQ(Lines(outZ.str()), (std::vector<std::string>{
                                     "  vertical component (Hz) of magnetic field of loop source",
                                     "LoopSize=50m   Current=3A    Frequency=2128.5Hz",
                                     "r0=1\xc3\xd7m  z0= 0.1m",
                                     "Res[0]=100Ohm.m   H[0]=100m",
                                     "  Z          Re           Im",
                                 }));
}

TEST_F(ResultFiles, LoopFieldTableIsSavedOrReportedAsNotSaved) {
    ShellRecorder shell;
    zelt::LoopFieldTable table;
    // Chained assignment sets all three columns to {1, 2}. The rest of the table keeps its
    // defaults.
    table.position = table.re = table.im = {1, 2};
    // The name "hz" has no dot, so ".txt" is added.
    ASSERT_TRUE(zelt::SaveLoopFieldTable("hz", table, TwoLayers()));
    std::ostringstream expected;
    zelt::WriteLoopFieldTable(expected, table, TwoLayers());
    EXPECT_EQ(ReadFile("hz.txt"), expected.str());
    EXPECT_TRUE(shell.Silent());
    EXPECT_FALSE(zelt::SaveLoopFieldTable(Path("no/such/folder/hz").string(), table, TwoLayers()));
    // The messages hold exactly one entry, which confirms that the successful save before this
    // call reported nothing.
    EXPECT_EQ(shell.messages, std::vector<std::string>{"Can not save data!"});
}

}  // namespace
