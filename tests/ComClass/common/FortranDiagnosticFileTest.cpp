// The diagnostic file writer: replaces, skips what cannot be opened, closes.
#include "ComClass/common/FortranDiagnosticFile.h"

#include "support/TempDirTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <utility>

namespace {

using zelt::FortranDiagnosticFile;
using zelt::FortranFormat;

// Every test writes plain relative names such as LOG.DAT and reads them back with the base
// fixture's ReadFile.
class FortranDiagnosticFileTest : public zelt_test::TempDirTest {};

TEST_F(FortranDiagnosticFileTest, WritesRecordsAndReplacesAnOldFile) {
    {
        // An existing file with other content, so the check below shows the writer truncates it
        // rather than appending.
        std::ofstream old("LOG.DAT");
        old << "old content that must go\n";
    }
    {
        FortranDiagnosticFile file("LOG.DAT");
        ASSERT_TRUE(file.IsOpen());
        file.Line(" MATRIX A:");
        const double a[4] = {1, 3, 2, 4};  // [[1, 2], [3, 4]] column-major
        // Column-major data is written one record per row: row 1 takes a[0] and a[2], and 1X plus
        // F5.1 gives "   1.0  2.0".
        file.MatrixRows(FortranFormat("(1X,2F5.1)"), a, 2, 2);
        file.Record({"L=", 3});
        // Values uses the free-format real form, seventeen significant digits with a blank before
        // each field.
        file.Values(a, 2);
        file.Formatted(FortranFormat("(A)"), {std::string("end")});
        file.Formatted(FortranFormat("(A)"), {1.0});  // does not suit: left out, nothing thrown
    }                                                 // closed here
    // Read after the writer's scope has ended, so its destructor has closed and flushed the file.
    EXPECT_EQ(ReadFile("LOG.DAT"),
              " MATRIX A:\n"
              "   1.0  2.0\n"
              "   3.0  4.0\n"
              "L= 3\n"
              " 1.0000000000000000E+00  3.0000000000000000E+00\n"
              "end\n");
}

TEST_F(FortranDiagnosticFileTest, AFileThatCannotBeOpenedIsSkipped) {
    std::filesystem::create_directory("BLOCKED.DAT");  // a directory cannot be opened for writing
    FortranDiagnosticFile file("BLOCKED.DAT");
    EXPECT_FALSE(file.IsOpen());
    // Writes on a file that never opened do nothing and throw nothing, and Close on it is harmless
    // too.
    file.Line("nothing");
    file.Record({1.0, 2});
    file.Close();
    EXPECT_TRUE(std::filesystem::is_directory("BLOCKED.DAT"));
}

TEST_F(FortranDiagnosticFileTest, CloseAndMoveHandOverTheOneOpenFile) {
    FortranDiagnosticFile first("A.txt");
    first.Line("one");
    // The move leaves first closed while second keeps the same open file, so "one" and "two" land
    // in A.txt in order.
    FortranDiagnosticFile second = std::move(first);
    EXPECT_FALSE(first.IsOpen());
    second.Line("two");
    second.Close();
    EXPECT_FALSE(second.IsOpen());
    // After Close nothing more is written, which is why the file ends with "two".
    second.Line("ignored after close");
    EXPECT_EQ(ReadFile("A.txt"), "one\ntwo\n");
}

}  // namespace
