/*
 * Tests how the shell reads and writes a sounding set-up as model files, control files and station
 * files, and how OpenSoundingData reads a control and station pair. Each test builds the file text
 * in memory or in TempDirTest's scratch folder, runs a zelt reader or writer, and compares the
 * resulting SoundingSetup with a copy through SameSetup or the six-digit comparisons. A
 * ShellRecorder made in each test collects the messages and boxes the shell shows, so a test can
 * demand silence or exactly one report. A failed read must leave the set-up as it was; conversion
 * errors reach the caller as EConvertError.
 */
#include "shell/ModelFiles.h"

#include "FileFixtures.h"
#include "SetupCompare.h"
#include "platform/core/Conversions.h"
#include "platform/core/Gbk.h"
#include "shell/ResultFiles.h"
#include "shell/SoundingLimits.h"
#include "support/TempDirTest.h"
#include "testing/ShellRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

using zelt::SoundingSetup;
using zelt_test::SameSetup;
using zelt_test::ShellRecorder;

using zelt_test::Fixture;
using zelt_test::kControlPurpose;
using zelt_test::kResistivityPurpose;
using zelt_test::kTitle;

// Binary mode keeps each "\n" as written, so CRLF appears only where a test puts it; the temporary
// stream closes at the end of the statement, before anything reads the file.
void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The reader checks the purpose marker on the second line (a resistivity purpose is refused). In
// the values line, "W1 50000 60 40 1 100" reads as a field of 50000 nT, 60 degrees, a 40 ms pulse
// and a 100 m loop.
std::string ControlFile(const std::string& values, const std::string& purpose = kControlPurpose) {
    return kTitle + "\n" + purpose + "\n1\n" + values + "\n";
}

// After the head come the lists: a pulse count with "moment amplitude" lines, a phase count with
// "moment phase" lines, then a water layer count with "thickness water" lines.
std::string NmrStation(const std::string& lists, const std::string& purpose = kControlPurpose) {
    return kTitle + "\n" + purpose + "\n1\nSN001\n   0     0    0\n   WK=KPT\n   LN=RMV\n   OP=TSR\n   Ins=NUMIS\n" +
           lists + "END OF VES FILE\n";
}

// Tests write by bare name and read back through Path, so both name the same file in the scratch
// folder.
class ModelFiles : public zelt_test::TempDirTest {};

// WriteModelFile takes the extension from the name it is given: "sounding.nmr" yields
// "sounding.mod", compared byte for byte with the hand-written default.
TEST_F(ModelFiles, DefaultModelFileBytes) {
    ShellRecorder shell;
    ASSERT_TRUE(zelt::WriteModelFile("sounding.nmr", SoundingSetup()));
    EXPECT_EQ(ReadFile("sounding.mod"), Fixture("default.mod"));
    EXPECT_TRUE(shell.Silent());
}

TEST_F(ModelFiles, ModelFileRoundTrips) {
    ShellRecorder shell;
    SoundingSetup original;
    original.Inclination = zelt::FromDegrees(60);
    original.B0 = 4.83e-5;
    original.LoopRadius = 37.5;
    original.ReplacePulseArrays(3);
    for (int i = 0; i < 3; ++i) {
        original.Current[i] = 1.234567 * (i + 1);
        original.PulseLength[i] = 0.02;
    }
    original.Model.nRes = 2;
    original.Model.rho[1] = 30;
    // A thickness of 1e10 m checks that large values survive the six digits the file keeps.
    original.Model.h[1] = 1e10;
    original.Model.nWater = 2;
    original.Model.water[1] = 0.05;
    original.Model.ztop[1] = 40;
    original.Model.thick[1] = 2.5;
    ASSERT_TRUE(zelt::WriteModelFile("m.mod", original));

    SoundingSetup read;
    // A stale amplitude checks that the read sizes the pulse arrays to the file's three pulses and
    // clears every amplitude.
    read.ReE0[0] = 1;
    ASSERT_TRUE(zelt::ReadModelFile(Path("m.mod").string(), read));
    EXPECT_TRUE(zelt_test::SameWithinSixDigits(read, original));
    EXPECT_EQ(read.ReE0, std::vector<double>(3, 0.0));
    EXPECT_TRUE(shell.Silent());

    // The default written by hand reads as the default, the field in tesla.
    std::istringstream fixture(Fixture("default.mod"));
    // The stream overload takes the display name used in any message.
    ASSERT_TRUE(zelt::ReadModelFile(fixture, read, platform::GbkText("default.mod")));
    EXPECT_TRUE(zelt_test::SameWithinSixDigits(read, SoundingSetup()));
    EXPECT_NEAR(read.B0, 5e-5, 1e-20);
    // The same with CRLF line ends.
    std::string crlf;
    // Turns each LF into CRLF so the reader must treat "\r\n" like "\n".
    for (char c : Fixture("default.mod")) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    SoundingSetup fromLf, fromCrlf;
    std::istringstream lfIn(Fixture("default.mod")), crlfIn(crlf);
    ASSERT_TRUE(zelt::ReadModelFile(lfIn, fromLf, platform::GbkText("lf.mod")));
    ASSERT_TRUE(zelt::ReadModelFile(crlfIn, fromCrlf, platform::GbkText("crlf.mod")));
    EXPECT_TRUE(SameSetup(fromCrlf, fromLf));
}

// Every angle typed with two decimals from 0.00 to 360.00 degrees: the model
// file and the control file write it with the digits it was typed with and
// give back the very radians it was read into, the configuration dialog shows
// it as typed, and the degrees come back within 2 ulps.
TEST_F(ModelFiles, TypedAnglesAreWrittenAsTypedAndReadBackUnchanged) {
    ShellRecorder shell;
    SoundingSetup s;
    s.ReplacePulseArrays(1);
    s.Current = {3};
    s.PulseLength = {0.04};
    for (int hundredths = 0; hundredths <= 36000; ++hundredths) {
        // Always two decimals: 4507 hundredths give "45.07", 5 give "0.05".
        const std::string typed = std::to_string(hundredths / 100) + "." + std::to_string(hundredths % 100 / 10) +
                                  std::to_string(hundredths % 10);
        const double degrees = platform::StrToFloat(typed);
        s.Inclination = zelt::FromDegrees(degrees);
        const double written = zelt::ToDegrees(s.Inclination);
        // The degree-to-radian-to-degree trip may cost up to two steps of the double spacing at
        // that angle.
        EXPECT_LE(std::fabs(written - degrees), 2 * (std::nextafter(degrees, 400.0) - degrees)) << typed;
        // Equal FloatToStr texts mean the dialog shows the angle exactly as it was typed.
        EXPECT_EQ(platform::FloatToStr(written), platform::FloatToStr(degrees)) << typed;

        std::ostringstream model;
        zelt::WriteModelFile(model, s);
        std::istringstream modelLines(model.str());
        std::string line;
        // The writer puts one value per line (radius, field, angle, pulse count), so the third
        // line is the angle.
        for (int i = 0; i < 3; ++i) std::getline(modelLines, line);
        EXPECT_EQ(line, platform::StreamNumber(degrees)) << typed;
        SoundingSetup read;
        std::istringstream modelIn(model.str());
        ASSERT_TRUE(zelt::ReadModelFile(modelIn, read, platform::GbkText("angle.mod"))) << typed;
        // Exact equality: the digits written must parse back to the very same radians.
        EXPECT_EQ(read.Inclination, s.Inclination) << typed;

        std::ostringstream control;
        zelt::WriteControlFile(control, s);
        std::istringstream controlIn(control.str());
        // Copying s keeps the pulse arrays the control reader rescales; zeroing the angle proves
        // the read sets it.
        read = s;
        read.Inclination = 0;
        ASSERT_TRUE(zelt::ReadControlFile(controlIn, read)) << typed;
        EXPECT_EQ(read.Inclination, s.Inclination) << typed;
    }
    EXPECT_TRUE(shell.Silent());
}

// As many pulses and layers as the program computes: 100 pulses, 127
// resistivity layers, 9 water layers.
TEST_F(ModelFiles, ModelFileAtTheCountLimitsIsTaken) {
    std::ostringstream text;
    // Tokens may share a line: radius, field in nT, angle and pulse count all come first here.
    text << "50 50000 0 100\n";
    for (int i = 0; i < 100; ++i) text << "3 0.04\n";
    text << "127\n";
    for (int i = 0; i < 127; ++i) text << "100 10\n";
    text << "9\n";
    // Water layers are "water top thickness", with tops 0, 10, … 80 m.
    for (int i = 0; i < 9; ++i) text << "0.1 " << 10 * i << " 10\n";
    ShellRecorder shell;
    SoundingSetup s;
    std::istringstream in(text.str());
    ASSERT_TRUE(zelt::ReadModelFile(in, s, platform::GbkText("full.mod")));
    EXPECT_EQ(s.PulseCount, 100);
    EXPECT_EQ(s.Model.nRes, 127);
    EXPECT_EQ(s.Model.nWater, 9);
    EXPECT_EQ(s.Model.ztop[8], 80.0);
    EXPECT_TRUE(shell.Silent());
}

// A model file that cannot be read leaves the set-up as it was and says so,
// naming the file and the reason; the program goes on.
TEST_F(ModelFiles, BadModelFileLeavesTheSetUpAndSaysWhy) {
    struct Case {
        const char* text;
        const char* reason;
    };
    // Each case pairs the file text with the reason expected after the file name. The first
    // announces two pulses but holds only one.
    const Case cases[] = {
        {"50\n50000\n0\n2\n3  0.04\n", "The file ends before its last value."},
        {"50\n50000\n0\nabc\n", "'abc' is not a valid integer value."},
        {"50\nnan\n0\n0\n1\n100 100\n0\n", "'nan' is not a valid floating point value."},
        {"50\n50000\n0\n1\n3  0,04\n1\n100 100\n0\n", "'0,04' is not a valid floating point value."},
        {"50\n50000\n0\n1.0\n3  0.04\n1\n100 100\n0\n", "'1.0' is not a valid integer value."},
        {"50\n50000\n0\n101\n", "The number of pulses must be from 0 to 100 (it is 101)."},
        {"50\n50000\n0\n-1\n1\n100 100\n0\n", "The number of pulses must be from 0 to 100 (it is -1)."},
        {"50\n50000\n0\n1\n3  0.04\n128\n", "The number of resistivity layers must be from 1 to 127 (it is 128)."},
        {"50\n50000\n0\n1\n3  0.04\n0\n0\n", "The number of resistivity layers must be from 1 to 127 (it is 0)."},
        {"50\n50000\n0\n1\n3  0.04\n1\n100 100\n10\n", "The number of water layers must be from 0 to 9 (it is 10)."},
        {"50\n10e9223372036854775807\n0\n0\n1\n100 100\n0\n",
         "'10e9223372036854775807' is not a valid floating point value."},
        {"50\n50000\n-1.7e308\n0\n1\n100 100\n0\n",
         "The angle of the field must not exceed 5.72E307 degrees in magnitude."},
    };
    for (const Case& c : cases) {
        ShellRecorder shell;
        SoundingSetup s;
        // A non-default value makes the unchanged copy distinct from a fresh set-up, so a reset
        // would also fail the check.
        s.NoiseLevel = 7;
        const SoundingSetup before = s;
        std::istringstream in(c.text);
        EXPECT_FALSE(zelt::ReadModelFile(in, s, platform::GbkText("bad.mod"))) << c.text;
        EXPECT_TRUE(SameSetup(s, before)) << c.text;
        // A model file fails with exactly one message, the quoted name and a line break before the
        // reason, and with no box.
        EXPECT_EQ(shell.messages,
                  std::vector<std::string>{"Can not read model data from \"bad.mod\"!\n" + std::string(c.reason)})
            << c.text;
        EXPECT_TRUE(shell.boxes.empty()) << c.text;
    }
    ShellRecorder shell;
    SoundingSetup s;
    const std::string missing = Path("missing.mod").string();
    // The path overload names the full path and says the file cannot be opened.
    EXPECT_FALSE(zelt::ReadModelFile(missing, s));
    EXPECT_TRUE(SameSetup(s, SoundingSetup()));
    EXPECT_EQ(shell.messages, std::vector<std::string>{"Can not read model data from \"" + missing +
                                                       "\"!\nThe file cannot be opened."});
}

// A value of a file that is no number is quoted by its first 40 characters,
// cut between GBK characters, in every reader: a model file whose first token
// is a million digits is refused with a message of one short line; the
// control, station and grid readers raise the conversion error with the same
// quote.
TEST_F(ModelFiles, EveryReaderQuotesALongValueByItsFirstCharacters) {
    // A million digits, enough that quoting the whole value would give a message of that size.
    const std::string digits(1000000, '1');
    std::string chinese;  // 五 fifty times, in GBK
    for (int i = 0; i < 50; ++i) chinese += "\xce\xe5";
    std::string chineseShown;  // forty times, in UTF-8
    for (int i = 0; i < 40; ++i) chineseShown += "\xe4\xba\x94";
    struct Case {
        const char* reader;
        std::string value;
        std::string quoted;  // UTF-8
    };
    // Each case names the reader and the value, with the quote expected in UTF-8: forty characters
    // and "...".
    const Case cases[] = {
        {"model", digits, std::string(40, '1') + "..."},   {"model", chinese, chineseShown + "..."},
        {"control", digits, std::string(40, '1') + "..."}, {"control", chinese, chineseShown + "..."},
        {"station", digits, std::string(40, '1') + "..."}, {"grid", chinese, chineseShown + "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.reader) + " " + std::to_string(c.value.size()));
        const std::string refusal = "'" + c.quoted + "' is not a valid floating point value";
        ShellRecorder shell;
        SoundingSetup s;
        const SoundingSetup before = s;
        const std::string reader = c.reader;
        if (reader == "model") {
            std::istringstream in(c.value + "\n50000\n0\n0\n1\n100 100\n0\n");
            EXPECT_FALSE(zelt::ReadModelFile(in, s, platform::GbkText("big.mod")));
            ASSERT_EQ(shell.messages.size(), 1u);
            // The model reader's message is GBK, so it is turned into UTF-8 before the comparison;
            // unlike the exception text, the message ends with a period.
            EXPECT_EQ(platform::ToUtf8(platform::GbkText(shell.messages[0])).Bytes(),
                      "Can not read model data from \"big.mod\"!\n" + refusal + ".");
        } else {
            // The value goes into a numeric field of each format: a control field, a pulse
            // amplitude, or the second cell of the grid's first data row.
            std::istringstream in(reader == "control"   ? ControlFile("W1 " + c.value + " 0 40 1 50 0 0 0")
                                  : reader == "station" ? NmrStation("1\n" + c.value + "  250\n0\n1\n10  0.3\n")
                                                        : "c0 c1\n1 " + c.value + "\n");
            try {
                if (reader == "control") zelt::ReadControlFile(in, s);
                if (reader == "station") zelt::ReadSoundingFile(in, s);
                if (reader == "grid") zelt::ReadGridMatrix(in);
                // Reached only if the reader returns instead of throwing.
                ADD_FAILURE() << "no refusal";
            } catch (const platform::EConvertError& e) {
                EXPECT_EQ(e.what(), refusal);
            }
            // These readers let the conversion error propagate and show nothing themselves.
            EXPECT_TRUE(shell.messages.empty());
        }
        EXPECT_TRUE(SameSetup(s, before));
    }
}

TEST_F(ModelFiles, ControlFileKeepsEveryPulseMoment) {
    ShellRecorder shell;
    SoundingSetup s;
    s.ReplacePulseArrays(2);
    s.Current = {3, 3};
    s.PulseLength = {0.04, 0.02};
    // Two pulses of 40 and 20 ms, each at 3 A, meet a control file with a 40 ms pulse.
    std::istringstream in(ControlFile("W1 50000 60 40 1 100 0 0 0"));
    ASSERT_TRUE(zelt::ReadControlFile(in, s));
    EXPECT_NEAR(s.B0, 5e-5, 1e-20);
    EXPECT_NEAR(s.Inclination, zelt::kPi / 3, 1e-15);
    EXPECT_EQ(s.LoopRadius, 100.0);
    // Every pulse takes the control file's length; the currents are rescaled so that each moment
    // I·τ is kept: 3·0.04/0.04 gives 3 A and 3·0.02/0.04 gives 1.5 A.
    const double tau = static_cast<float>(0.04);  // the pulse length is held in single precision
    EXPECT_EQ(s.PulseLength, (std::vector<double>{tau, tau}));
    // The tolerance covers τ being the float nearest 0.04, not 0.04 itself.
    EXPECT_NEAR(s.Current[0], 3.0, 3e-7);
    EXPECT_NEAR(s.Current[1], 1.5, 2e-7);
    EXPECT_DOUBLE_EQ(s.Current[0] * s.PulseLength[0], 3 * 0.04);
    EXPECT_DOUBLE_EQ(s.Current[1] * s.PulseLength[1], 3 * 0.02);
    EXPECT_TRUE(shell.Silent());

    // Any mix of separators and CRLF line ends.
    SoundingSetup t;
    // Commas, tabs and blanks mixed, with CRLF line ends, split into the same six fields.
    std::istringstream crlf(kTitle + "\r\n" + kControlPurpose + "\r\n1\r\nW1,\t50000 , 60,40,1,100\r\n");
    ASSERT_TRUE(zelt::ReadControlFile(crlf, t));
    EXPECT_EQ(t.LoopRadius, 100.0);
}

TEST_F(ModelFiles, BadControlFileChangesNothing) {
    struct Case {
        const char* what;
        std::string text;
        bool message;
    };
    // Every case must be refused before any change, with exactly one error box, the open-failed
    // text and the program's caption.
    const Case cases[] = {
        {"no marker in line 2", ControlFile("W1 50000 60 40 1 100 0 0 0", kResistivityPurpose), true},
        {"five fields", ControlFile("W1 50000 60 40 1"), true},
        {"no fourth line", kTitle + "\n" + kControlPurpose + "\n1\n", true},
        {"pulse length zero", ControlFile("W1 50000 60 0 1 100 0 0 0"), true},
        {"negative pulse length", ControlFile("W1 50000 60 -40 1 100 0 0 0"), true},
        {"pulse length below single precision", ControlFile("W1 50000 60 1e-44 1 100 0 0 0"), true},
        {"pulse length beyond single precision", ControlFile("W1 50000 60 1e39 1 100 0 0 0"), true},
        {"pulse length just beyond single precision", ControlFile("W1 50000 60 3.5e38 1 100 0 0 0"), true},
        {"currents that would overflow", ControlFile("W1 50000 60 1e-40 1 100 0 0 0"), true},
        {"an angle the model file could not write back", ControlFile("W1 50000 1.7e308 40 1 100 0 0 0"), true},
    };
    for (const Case& c : cases) {
        ShellRecorder shell;
        SoundingSetup s;
        s.Current[0] = 1e300;  // with a pulse of 1e-43 s, q/τ overflows
        std::istringstream in(c.text);
        const SoundingSetup before = s;
        EXPECT_FALSE(zelt::ReadControlFile(in, s)) << c.what;
        EXPECT_TRUE(SameSetup(s, before)) << c.what;
        ASSERT_EQ(shell.boxes.size(), 1u) << c.what;
        EXPECT_EQ(shell.boxes[0].text, zelt_test::kOpenFailedText);
        EXPECT_EQ(shell.boxes[0].caption, "Tessaro\xcc\xe1\xca\xbe...");
        EXPECT_EQ(shell.boxes[0].icon, zelt::MessageIcon::Error);
    }
    // A field that is no number raises the conversion error, still before any
    // change; so does a loop radius beyond any double.
    ShellRecorder shell;
    SoundingSetup s;
    // A word in a numeric field, or a radius whose exponent overflows a double, throws rather than
    // reporting a box.
    for (const char* line : {"W1 50000 sixty 40 1 100 0 0 0", "W1 50000 60 40 1 10e9223372036854775807 0 0 0"}) {
        std::istringstream in(ControlFile(line));
        EXPECT_THROW(zelt::ReadControlFile(in, s), platform::EConvertError) << line;
        EXPECT_TRUE(SameSetup(s, SoundingSetup())) << line;
    }
    // A missing file is skipped without a word.
    EXPECT_FALSE(zelt::ReadControlFile(Path("missing.mrs").string(), s));
    EXPECT_TRUE(shell.Silent());
}

TEST_F(ModelFiles, SoundingFileReplacesPulsesAndWaterLayers) {
    ShellRecorder shell;
    SoundingSetup s;
    // A field differing from the default shows that the station file leaves B0 alone.
    s.B0 = 4e-5;
    std::istringstream in(NmrStation("1\n120  250\n1\n120  360\n1\n10  0.3\n"));
    ASSERT_TRUE(zelt::ReadSoundingFile(in, s));
    ASSERT_EQ(s.PulseCount, 1);
    // A moment of 120 A·ms over the fixed 0.04 s pulse gives 3 A.
    EXPECT_NEAR(s.Current[0], 3.0, 1e-14);
    EXPECT_EQ(s.PulseLength[0], 0.04);
    // The amplitude of 250 nV is stored in volts.
    EXPECT_NEAR(s.ReE0[0], 2.5e-7, 1e-21);
    EXPECT_EQ(s.ImE0[0], 0.0);
    const zelt::KorBase& m = s.Model;
    EXPECT_EQ(m.nWater, 1);
    EXPECT_NEAR(m.water[0], 0.3, 1e-7);
    EXPECT_EQ(m.ztop[0], 0.0);
    EXPECT_EQ(m.thick[0], 10.0);
    // The entry after the last water layer holds the bottom of the column: top 0 plus thickness
    // 10.
    EXPECT_EQ(m.ztop[1], 10.0);
    EXPECT_EQ(m.nRes, 1);
    // The resistivity model is replaced by one layer of 1e6 ohm·m and 100 m.
    EXPECT_EQ(m.rho[0], 1e6);
    EXPECT_EQ(m.h[0], 100.0);
    EXPECT_EQ(s.B0, 4e-5);  // the field, the angle and the loop stay
    EXPECT_EQ(s.LoopRadius, 50.0);
    EXPECT_TRUE(shell.Silent());
}

TEST_F(ModelFiles, SoundingFileLayersStackFromTheSurface) {
    // As many layers of 2 m as the forward model takes; the entry after the
    // last holds the bottom of the column.
    std::ostringstream layers;
    // No pulses, no phases, then layers up to the forward model's limit.
    layers << "0\n0\n" << MaxWaterLayers << "\n";
    for (int i = 0; i < MaxWaterLayers; ++i) layers << "2 0.1\n";
    ShellRecorder shell;
    SoundingSetup s;
    std::istringstream in(NmrStation(layers.str()));
    ASSERT_TRUE(zelt::ReadSoundingFile(in, s));
    EXPECT_EQ(s.PulseCount, 0);
    EXPECT_EQ(s.Model.nWater, MaxWaterLayers);
    EXPECT_EQ(s.Model.ztop[MaxWaterLayers - 1], 2.0 * (MaxWaterLayers - 1));
    // The tops add up the 2 m layers, so ztop needs room for one entry more than the layer count.
    EXPECT_EQ(s.Model.ztop[MaxWaterLayers], 2.0 * MaxWaterLayers);
    EXPECT_TRUE(shell.Silent());
}

TEST_F(ModelFiles, BadSoundingFileChangesNothing) {
    const std::string& openFailed = zelt_test::kOpenFailedText;
    const std::string& formatError = zelt_test::kFormatErrorText;
    // 101 pulses exceed the set-up's 100, and 10 water layers exceed what the forward model takes.
    std::string manyPulses = "101\n", manyLayers = "0\n0\n10\n";
    for (int i = 0; i < 101; ++i) manyPulses += "120 250\n";
    for (int i = 0; i < 10; ++i) manyLayers += "1 0.1\n";
    struct Case {
        const char* what;
        std::string text;
        std::string message;
    };
    // Structural faults give the open-failed text; faults inside the record give the format-error
    // text.
    const Case cases[] = {
        {"no marker", NmrStation("1\n120 250\n0\n0\n", kResistivityPurpose), openFailed},
        {"format error in the record", NmrStation("2\n120 250\n0\n0\n"), formatError},
        {"record ends in its head", kTitle + "\n" + kControlPurpose + "\n1\nSN001\n0 0\nWK\n", openFailed},
        {"more pulses than the set-up holds", NmrStation(manyPulses + "0\n0\n"), openFailed},
        {"more water layers than the forward model takes", NmrStation(manyLayers), openFailed},
        {"layers as three values a line", NmrStation("0\n0\n1\n0.3  20  10\n"), formatError},
        // Single precision holds the record: what it cannot hold is refused.
        {"amplitude beyond single precision", NmrStation("1\n120 1e39\n0\n0\n"), formatError},
        {"pulse moment beyond single precision", NmrStation("1\n-1e39 250\n0\n0\n"), formatError},
        {"phase beyond single precision", NmrStation("1\n120 250\n1\n120 1e39\n0\n"), formatError},
        {"layer thickness beyond single precision", NmrStation("0\n0\n1\n3.5e38 0.3\n"), formatError},
        {"coordinate beyond single precision",
         kTitle + "\n" + kControlPurpose + "\n1\nSN001\n0 1e39\nWK\nLN\nOP\nIns\n0\n0\n0\n", formatError},
    };
    for (const Case& c : cases) {
        ShellRecorder shell;
        SoundingSetup s;
        std::istringstream in(c.text);
        EXPECT_FALSE(zelt::ReadSoundingFile(in, s)) << c.what;
        EXPECT_TRUE(SameSetup(s, SoundingSetup())) << c.what;
        ASSERT_EQ(shell.boxes.size(), 1u) << c.what;
        EXPECT_EQ(shell.boxes[0].text, c.message) << c.what;
    }
    ShellRecorder shell;
    SoundingSetup s;
    // A word where the amplitude belongs throws, and the set-up is still the default.
    std::istringstream in(NmrStation("1\n120 x\n0\n0\n"));
    EXPECT_THROW(zelt::ReadSoundingFile(in, s), platform::EConvertError);
    EXPECT_TRUE(SameSetup(s, SoundingSetup()));
}

// Values at the set-up's limits, from the station and control files and from
// a model file, are saved as a model file and as a control file, and both
// read back to the same values (within the files' six digits).
TEST_F(ModelFiles, ValuesAtTheLimitsSaveAndOpenAgain) {
    ShellRecorder shell;
    SoundingSetup fromFiles;
    // Values near the float limits, up to 3.4e38 and down to 1e-38, which the station reader holds
    // in single precision.
    std::istringstream station(NmrStation("2\n3.4e38 1e-38\n1e-30 3.4e38\n0\n2\n3.4e38 0.3\n1e-3 -3.4e38\n"));
    ASSERT_TRUE(zelt::ReadSoundingFile(station, fromFiles));
    // A negative field, the largest angle accepted, and a pulse length and radius of 3.4e38.
    std::istringstream control(ControlFile("W1 -4.57e15 -5.72e307 3.4e38 1 3.4e38 0 0 0"));
    ASSERT_TRUE(zelt::ReadControlFile(control, fromFiles));
    std::istringstream model(
        "-3.4e38 4.57e15 5.72e307 2\n-8.5e36 0.04\n3e40 1e-42\n1\n3.4e38 -3.4e38\n1\n3.4e38 3.4e38 3.4e38\n");
    SoundingSetup fromModel;
    ASSERT_TRUE(zelt::ReadModelFile(model, fromModel, platform::GbkText("limits.mod")));
    EXPECT_TRUE(shell.Silent());

    // Both set-ups must survive a model file round trip and a control file round trip.
    for (const SoundingSetup* original : {&fromFiles, &fromModel}) {
        ASSERT_TRUE(zelt::WriteModelFile("limits.mod", *original));
        SoundingSetup read;
        ASSERT_TRUE(zelt::ReadModelFile(Path("limits.mod").string(), read));
        EXPECT_TRUE(zelt_test::SameWithinSixDigits(read, *original));
        // Written again, the file is the same.
        std::ostringstream first, second;
        zelt::WriteModelFile(first, *original);
        zelt::WriteModelFile(second, read);
        // Six digits are a fixed point: a file read back and written again gives the same text.
        EXPECT_EQ(second.str(), first.str());

        std::ostringstream exported;
        zelt::WriteControlFile(exported, *original);
        SoundingSetup controlled = *original;
        std::istringstream back(exported.str());
        ASSERT_TRUE(zelt::ReadControlFile(back, controlled)) << exported.str();
        using zelt_test::CloseWithinSixDigits;
        EXPECT_TRUE(CloseWithinSixDigits(controlled.B0, original->B0));
        EXPECT_TRUE(CloseWithinSixDigits(controlled.Inclination, original->Inclination));
        EXPECT_TRUE(CloseWithinSixDigits(controlled.LoopRadius, original->LoopRadius));
        for (int i = 0; i < original->PulseCount; ++i) {
            // The control file holds a single pulse length, so every pulse is compared with the
            // first original length.
            EXPECT_TRUE(CloseWithinSixDigits(controlled.PulseLength[i], original->PulseLength[0]));
            // Moments must match to 1e-15 relative even where lengths differ, because the currents
            // are rescaled to keep them.
            EXPECT_NEAR(controlled.PulseMoment(i), original->PulseMoment(i),
                        1e-15 * std::fabs(original->PulseMoment(i)));
        }
    }
    EXPECT_TRUE(shell.Silent());
    // The control file's pulse length of 3.4e38 ms, held in single precision.
    EXPECT_EQ(fromFiles.PulseLength[0], double(static_cast<float>(double(3.4e38f) * 0.001)));
    EXPECT_EQ(fromFiles.Model.thick[0], double(3.4e38f));
}

TEST_F(ModelFiles, OpeningSoundingDataReadsBothFiles) {
    {
        // The control file's field, angle and loop stay; the station file sets
        // every pulse length back to 0.04 s.
        ShellRecorder shell;
        WriteText(Path("run.mrs"), ControlFile("W1 48000 30 20 1 75 0 0 0"));
        WriteText(Path("run.ves"), NmrStation("1\n120  250\n0\n1\n10  0.3\n"));
        SoundingSetup s;
        // Opening "run.txt" reads "run.mrs" and "run.ves", which share its stem.
        zelt::OpenSoundingData(Path("run.txt").string(), s);
        EXPECT_NEAR(s.B0, 4.8e-5, 1e-20);
        EXPECT_EQ(s.LoopRadius, 75.0);
        ASSERT_EQ(s.PulseCount, 1);
        EXPECT_EQ(s.PulseLength[0], 0.04);
        EXPECT_TRUE(shell.Silent());
    }
    {
        // A control file of the wrong kind is reported; the station file is still read.
        ShellRecorder shell;
        WriteText(Path("bad.mrs"), ControlFile("W1 48000 30 20 1 75 0 0 0", kResistivityPurpose));
        WriteText(Path("bad.ves"), NmrStation("1\n120  250\n0\n1\n10  0.3\n"));
        SoundingSetup s;
        // Naming the control file itself also reaches the station file beside it.
        zelt::OpenSoundingData(Path("bad.mrs").string(), s);
        EXPECT_EQ(shell.boxes.size(), 1u);
        // The refused control file leaves the default 50 m loop; the station file's single pulse
        // still arrives.
        EXPECT_EQ(s.LoopRadius, 50.0);
        EXPECT_EQ(s.PulseCount, 1);
    }
    {
        ShellRecorder shell;
        SoundingSetup s;
        // With neither file present nothing changes and nothing is shown.
        zelt::OpenSoundingData(Path("none.ves").string(), s);
        EXPECT_TRUE(SameSetup(s, SoundingSetup()));
        EXPECT_TRUE(shell.Silent());
    }
}

}  // namespace
