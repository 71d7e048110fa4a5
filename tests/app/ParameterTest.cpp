/*
 * Tests the layer table dialog TParameterForm: its designed state, how a new layer count resizes
 * and renumbers the grid, how bad counts are refused, and how Load fills the table from a
 * resistivity station file. FillTable first puts the table in the state the main window gives it.
 * Runs go through ModalDriver callbacks that edit the form while it is modal and close it with
 * Accept (mrOk) or BitBtn2 (mrAbort). DialogRecorder and ShellRecorder capture the dialog's own
 * messages and the file reader's message boxes. The Load tests write station files into the
 * temporary directory with CR LF line ends.
 */
#include "app/Parameter.h"

#include "GridTexts.h"
#include "platform/core/Conversions.h"
#include "platform/qt/TestDriver.h"
#include "shell/FileFixtures.h"
#include "support/TempDirTest.h"
#include "testing/ShellRecorder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using Kind = platform::DialogRecorder::Kind;
using zelt_test::ColumnTexts;

// The table as the main window fills it for the resistivity layers.
void FillTable(TParameterForm& form, int layers) {
    // Row 0 is the header and each layer row i holds its number, a resistivity of 10*i and a
    // thickness of i; for 3 layers the rows read 1,10,1 then 2,20,2 then 3,30,3.
    form.Edit1->setText(QString::number(layers));
    form.StringGrid1->SetRowCount(layers + 1);
    form.StringGrid1->SetRowTexts(0, {"", "Res", "Thick"});
    for (int i = 1; i <= layers; ++i) {
        form.StringGrid1->SetRowTexts(i, {QString::number(i), QString::number(10 * i), QString::number(i)});
    }
}

TEST(ParameterFormTest, OpensWithTheDesignedTexts) {
    TParameterForm form(nullptr);
    EXPECT_EQ(form.windowTitle(), "Model");
    EXPECT_EQ(form.size(), QSize(258, 289));
    EXPECT_EQ(form.Caption->text(), "Model Parameters");
    EXPECT_EQ(form.ResOrWater->text(), "ResistLayerNumber:");
    EXPECT_EQ(form.Edit1->text(), "1");
    EXPECT_EQ(form.StringGrid1->ColCount(), 3);
    EXPECT_EQ(form.StringGrid1->RowCount(), 10);
    EXPECT_EQ(form.StringGrid1->DefaultColWidth(), 62);
    EXPECT_TRUE(form.StringGrid1->Options().columnMoving);
    EXPECT_EQ(form.BitBtn1->text(), "Accept");
    EXPECT_EQ(form.BitBtn1->ModalResult, platform::mrOk);
    // Accept closes with mrOk, while the second button closes with mrAbort rather than Cancel.
    EXPECT_EQ(form.BitBtn2->ModalResult, platform::mrAbort);
    // Load is hidden in the design; the Load tests show it before running the dialog.
    EXPECT_FALSE(form.Load->isVisibleTo(&form));
    EXPECT_EQ(form.OpenDialog1.Filter, "VES Files(*.ves)|*.ves");
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

// Each case fills a table, picks a current row and types a new count. Shrinking deletes rows
// starting at the current row: with 10 layers, row 2 and count 7, rows 2 to 4 (20, 30, 40) go and
// 10, 50 to 100 stay. When fewer rows lie below the current one than must go, the last rows are
// taken instead: row 9 with count 7 keeps 10 to 70. Growing appends empty rows, and an unchanged
// count only renumbers column 0.
TEST(ParameterFormTest, CountChangesFitTheRows) {
    struct Case {
        const char* name;
        int layers;  // rows filled before showing
        int currentRow;
        QString typed;
        QStringList res;  // column 1 afterwards
    };
    const Case cases[] = {
        {"shrink from the current row", 10, 2, "7", {"10", "50", "60", "70", "80", "90", "100"}},
        {"shrink near the end takes the last rows", 10, 9, "7", {"10", "20", "30", "40", "50", "60", "70"}},
        {"grow adds empty rows", 3, 1, "5", {"10", "20", "30", "", ""}},
        {"unchanged only renumbers", 3, 1, "3", {"10", "20", "30"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ModalDriver driver;
        driver.ThenAs<TParameterForm>([&](TParameterForm& f) {
            // LayerCount already equals the filled layer count by the time the form is modal.
            EXPECT_EQ(f.LayerCount, c.layers);
            f.StringGrid1->SetCurrent(1, c.currentRow);
            platform::Fill(f.Edit1, c.typed);
            platform::Press(f.BitBtn1);
        });
        TParameterForm form(nullptr);
        FillTable(form, c.layers);
        form.StringGrid1->SetCell(0, 2, "x");  // a number the renumbering rewrites
        EXPECT_EQ(form.ShowModal(), platform::mrOk);
        EXPECT_EQ(form.LayerCount, c.typed.toInt());
        // One row per layer plus the header row.
        EXPECT_EQ(form.StringGrid1->RowCount(), c.typed.toInt() + 1);
        EXPECT_EQ(ColumnTexts(form.StringGrid1, 1), c.res);
        QStringList numbers;
        for (int i = 1; i <= c.typed.toInt(); ++i) numbers << QString::number(i);
        EXPECT_EQ(ColumnTexts(form.StringGrid1, 0), numbers);
    }
}

// The count is typed and the dialog closed with BitBtn2, and exactly one record is expected. A
// text that is no integer comes up as a conversion exception and stays in the box. An out-of-range
// number shows the range message and Edit1 goes back to "3". In every case LayerCount and the grid
// stay as filled. The case's limit, set through SetLayerLimit, is the bound the message names: 127
// under MaxResistivityLayers, MaxWaterLayers in the last case.
TEST(ParameterFormTest, BadCountsLeaveTheGridAsItWas) {
    struct Case {
        QString typed;
        int limit;
        Kind kind;
        QString message;
        QString textAfter;
    };
    const Case cases[] = {
        {"abc", MaxResistivityLayers, Kind::Exception, "'abc' is not a valid integer value.", "abc"},
        {"128", MaxResistivityLayers, Kind::Message, "The layer count must be from 1 to 127!", "3"},
        {"0", MaxResistivityLayers, Kind::Message, "The layer count must be from 1 to 127!", "3"},
        {QString::number(MaxWaterLayers + 1), MaxWaterLayers, Kind::Message,
         QString("The layer count must be from 1 to %1!").arg(MaxWaterLayers), "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        platform::DialogRecorder dialogs;
        platform::ModalDriver driver;
        driver.ThenAs<TParameterForm>([&](TParameterForm& f) {
            platform::Fill(f.Edit1, c.typed);
            platform::Press(f.BitBtn2);
        });
        TParameterForm form(nullptr);
        form.SetLayerLimit(c.limit);
        FillTable(form, 3);
        EXPECT_EQ(form.ShowModal(), platform::mrAbort);
        ASSERT_EQ(dialogs.records.size(), 1u);
        EXPECT_EQ(dialogs.records[0].kind, c.kind);
        EXPECT_EQ(dialogs.records[0].text, c.message);
        EXPECT_EQ(form.Edit1->text(), c.textAfter);
        EXPECT_EQ(form.LayerCount, 3);
        EXPECT_EQ(ColumnTexts(form.StringGrid1, 1), (QStringList{"10", "20", "30"}));
    }
}

// Resistivity station files for Load: the record as the export writes it.
class ParameterLoadTest : public zelt_test::TempDirTest {
protected:
    // Writes a station file whose layer list is given as its lines (count line
    // first) and returns its path.
    QString WriteStation(const std::string& name, const std::string& purpose, const std::string& layerLines) {
        // Binary mode writes the CR LF endings exactly as given on every platform.
        std::ofstream out(Path(name), std::ios::binary);
        // Title and purpose lines come first, then the station header and two zero lines, then the
        // caller's layer lines, and the END OF VES FILE line closes the record.
        out << zelt_test::kTitle << "\r\n"
            << purpose << "\r\n1\r\nStation A\r\n0 0\r\n"
            << "   WK=KPT\r\n   LN=1\r\n   OP=Me\r\n   Ins=Tess\r\n0\r\n0\r\n"
            << layerLines << "END OF VES FILE\r\n";
        return QString::fromStdString(Path(name).string());
    }
    // Shows the dialog with 3 layers, presses Load with the answer given.
    int RunLoad(TParameterForm& form, const QString& answer) {
        // The answer is queued before the dialog runs, so the open-file dialog raised by Load
        // returns it; an empty answer acts as a cancelled dialog.
        dialogs.fileAnswers.push_back(answer);
        platform::ModalDriver driver;
        driver.ThenAs<TParameterForm>([](TParameterForm& f) {
            // Press reports whether the button could be pressed, so this fails if Load was not
            // shown.
            EXPECT_TRUE(platform::Press(f.Load));
            platform::Fill(f.Edit1, f.Edit1->text());  // leaving the box afterwards changes nothing
            platform::Press(f.BitBtn1);
        });
        // The table is filled before ShowModal, so a refused file must leave exactly these three
        // rows behind.
        FillTable(form, 3);
        form.Load->show();
        return form.ShowModal();
    }

    platform::DialogRecorder dialogs;
    zelt_test::ShellRecorder shell;
};

// Each layer line holds a thickness and then a resistivity, as the columns show. Values are
// written back with one decimal and no leading zero: 33.26 becomes 33.3, 0.5 becomes .5, and 1e5
// becomes 100000.0.
TEST_F(ParameterLoadTest, ResistivityStationFillsTheTable) {
    std::filesystem::create_directory(dir_ / "ves");
    const QString path = WriteStation("ves/res.ves", zelt_test::kResistivityPurpose,
                                      "5\r\n1 100\r\n2.5 0.5\r\n10 2000\r\n0.5 33.26\r\n100 1e5\r\n");
    TParameterForm form(nullptr);
    EXPECT_EQ(RunLoad(form, path), platform::mrOk);
    EXPECT_EQ(form.Edit1->text(), "5");
    EXPECT_EQ(form.LayerCount, 5);
    EXPECT_EQ(form.StringGrid1->RowCount(), 6);
    EXPECT_EQ(ColumnTexts(form.StringGrid1, 0), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(ColumnTexts(form.StringGrid1, 1), (QStringList{"100.0", ".5", "2000.0", "33.3", "100000.0"}));
    EXPECT_EQ(ColumnTexts(form.StringGrid1, 2), (QStringList{"1.0", "2.5", "10.0", ".5", "100.0"}));
    EXPECT_TRUE(dialogs.Shown().isEmpty());
    // Silent means the reader raised no message box of its own.
    EXPECT_TRUE(shell.Silent());
    // The first record is the open-file dialog itself, given the form's VES filter.
    ASSERT_FALSE(dialogs.records.empty());
    EXPECT_EQ(dialogs.records[0].kind, Kind::OpenFile);
    EXPECT_EQ(dialogs.records[0].text, "VES Files(*.ves)|*.ves");
    // The file's folder is the working directory now.
    EXPECT_EQ(std::filesystem::current_path(), dir_ / "ves");
}

// Each case writes a file the table must refuse. The reader rejects a surface NMR file with its
// open-failed box, and three declared layers with a single point with its format-error box. A
// readable list of 150 layers, or of none, reaches the dialog's own range message instead. Accept
// still ends with mrOk, and the three filled rows remain.
TEST_F(ParameterLoadTest, OtherFilesAndRejectedListsLeaveTheTable) {
    // 150 lines of one layer each, more than the 127 the range message names.
    std::string many = "150\r\n";
    for (int i = 0; i < 150; ++i) many += "1 10\r\n";
    struct Case {
        const char* name;
        std::string purpose;
        std::string layers;
        std::vector<std::string> readerBoxes;  // the reader's own messages
        QStringList messages;                  // the dialog's
    };
    const Case cases[] = {
        {"surface NMR file", zelt_test::kNmrPurpose, "1\r\n1 1\r\n", {zelt_test::kOpenFailedText}, {}},
        {"points not matching the count",
         zelt_test::kResistivityPurpose,
         "3\r\n1 1\r\n",
         {zelt_test::kFormatErrorText},
         {}},
        {"more layers than the model takes",
         zelt_test::kResistivityPurpose,
         many,
         {},
         {"The layer count must be from 1 to 127!"}},
        {"no layers", zelt_test::kResistivityPurpose, "0\r\n", {}, {"The layer count must be from 1 to 127!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's recorders live across the cases, so each case clears them first.
        dialogs.records.clear();
        shell.boxes.clear();
        const QString path = WriteStation("s.ves", c.purpose, c.layers);
        TParameterForm form(nullptr);
        EXPECT_EQ(RunLoad(form, path), platform::mrOk);
        std::vector<std::string> boxes;
        for (const auto& box : shell.boxes) boxes.push_back(box.text);
        EXPECT_EQ(boxes, c.readerBoxes);
        EXPECT_EQ(dialogs.Shown(), c.messages);
        EXPECT_EQ(form.Edit1->text(), "3");
        EXPECT_EQ(form.LayerCount, 3);
        EXPECT_EQ(ColumnTexts(form.StringGrid1, 1), (QStringList{"10", "20", "30"}));
    }
}

// An empty answer stands for a cancelled open dialog. A path to a file that does not exist must
// raise no message either, from the reader or from the dialog.
TEST_F(ParameterLoadTest, CancelOrAMissingFileDoesNothing) {
    for (const QString& answer : {QString(), QString::fromStdString(Path("missing.ves").string())}) {
        TParameterForm form(nullptr);
        EXPECT_EQ(RunLoad(form, answer), platform::mrOk);
        EXPECT_TRUE(dialogs.Shown().isEmpty());
        EXPECT_TRUE(shell.Silent());
        EXPECT_EQ(form.Edit1->text(), "3");
    }
}

// A field that is no number reaches the exception box, a Chinese one (GBK in
// the file) as its characters; the table stays.
TEST_F(ParameterLoadTest, ConversionErrorsReachTheExceptionBox) {
    struct Case {
        const char* field;  // GBK
        QString shown;
    };
    const Case cases[] = {{"abc", "'abc' is not a valid floating point value."},
                          {"\xce\xe5", QStringLiteral("'五' is not a valid floating point value.")}};
    for (const Case& c : cases) {
        dialogs.records.clear();
        const QString path =
            WriteStation("s.ves", zelt_test::kResistivityPurpose, std::string("2\r\n1 10\r\n") + c.field + " 20\r\n");
        TParameterForm form(nullptr);
        EXPECT_EQ(RunLoad(form, path), platform::mrOk);
        // The exception text shows the field decoded from GBK, and the table keeps its three rows.
        EXPECT_EQ(dialogs.Texts(Kind::Exception), QStringList{c.shown});
        EXPECT_EQ(ColumnTexts(form.StringGrid1, 1), (QStringList{"10", "20", "30"}));
    }
}

}  // namespace
