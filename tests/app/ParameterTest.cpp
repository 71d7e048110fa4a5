#include "app/Parameter.h"

#include "app/StationLayers.h"
#include "platform/core/Conversions.h"
#include "platform/core/Gbk.h"
#include "GridTexts.h"
#include "platform/qt/TestDriver.h"
#include "support/TempDirTest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using Kind = platform::DialogRecorder::Kind;
using zelt_test::ColumnTexts;

// The table as the main window fills it for the resistivity layers.
void FillTable(TParameterForm& form, int layers) {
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
    EXPECT_EQ(form.BitBtn2->ModalResult, platform::mrAbort);
    EXPECT_FALSE(form.Load->isVisibleTo(&form));
    EXPECT_EQ(form.OpenDialog1.Filter, "VES Files(*.ves)|*.ves");
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST(ParameterFormTest, CountChangesFitTheRows) {
    struct Case {
        const char* name;
        int layers;       // rows filled before showing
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
            EXPECT_EQ(f.LayerCount, c.layers);
            f.StringGrid1->SetCurrent(1, c.currentRow);
            platform::Fill(f.Edit1, c.typed);
            platform::Press(f.BitBtn1);
        });
        TParameterForm form(nullptr);
        FillTable(form, c.layers);
        form.StringGrid1->SetCell(0, 2, "x");   // a number the renumbering rewrites
        EXPECT_EQ(form.ShowModal(), platform::mrOk);
        EXPECT_EQ(form.LayerCount, c.typed.toInt());
        EXPECT_EQ(form.StringGrid1->RowCount(), c.typed.toInt() + 1);
        EXPECT_EQ(ColumnTexts(form.StringGrid1, 1), c.res);
        QStringList numbers;
        for (int i = 1; i <= c.typed.toInt(); ++i) numbers << QString::number(i);
        EXPECT_EQ(ColumnTexts(form.StringGrid1, 0), numbers);
    }
}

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
        {"7", MaxWaterLayers, Kind::Message, "The layer count must be from 1 to 6!", "3"},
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

// Station files for Load: the purpose line decides the kind; the layer list
// comes from the station reader.
class ParameterLoadTest : public zelt_test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        SetStationLayerReader([this](std::istream& in) {
            std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            readerInput = rest;
            return layers;
        });
    }
    void TearDown() override {
        SetStationLayerReader(nullptr);
        TempDirTest::TearDown();
    }
    // Writes a station file (GBK text) and returns its path.
    QString WriteStation(const std::string& name, const std::string& purposeUtf8) {
        std::ofstream out(Path(name), std::ios::binary);
        out << platform::Utf8ToGbk("Varro电法数据处理软件文件") << "\r\n"
            << platform::Utf8ToGbk(purposeUtf8) << "\r\n1\r\nStation A\r\n";
        return QString::fromStdString(Path(name).string());
    }
    // Shows the dialog with 3 layers, presses Load with the answer given.
    int RunLoad(TParameterForm& form, const QString& answer) {
        dialogs.fileAnswers.push_back(answer);
        platform::ModalDriver driver;
        driver.ThenAs<TParameterForm>([](TParameterForm& f) {
            EXPECT_TRUE(platform::Press(f.Load));
            platform::Fill(f.Edit1, f.Edit1->text());   // leaving the box afterwards changes nothing
            platform::Press(f.BitBtn1);
        });
        FillTable(form, 3);
        form.Load->show();
        return form.ShowModal();
    }

    platform::DialogRecorder dialogs;
    StationLayerList layers;
    std::string readerInput;
};

TEST_F(ParameterLoadTest, ResistivityStationFillsTheTable) {
    layers = {5, {1.f, 2.5f, 10.f, 0.5f, 100.f}, {100.f, 0.5f, 2000.f, 33.26f, 1e5f}};
    std::filesystem::create_directory(dir_ / "ves");
    const QString path = WriteStation("ves/res.ves", "电测深数据");
    TParameterForm form(nullptr);
    EXPECT_EQ(RunLoad(form, path), platform::mrOk);
    EXPECT_EQ(readerInput, "Station A\r\n");
    EXPECT_EQ(form.Edit1->text(), "5");
    EXPECT_EQ(form.LayerCount, 5);
    EXPECT_EQ(form.StringGrid1->RowCount(), 6);
    EXPECT_EQ(ColumnTexts(form.StringGrid1, 0), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(ColumnTexts(form.StringGrid1, 1), (QStringList{"100.0", ".5", "2000.0", "33.3", "100000.0"}));
    EXPECT_EQ(ColumnTexts(form.StringGrid1, 2), (QStringList{"1.0", "2.5", "10.0", ".5", "100.0"}));
    EXPECT_TRUE(dialogs.Shown().isEmpty());
    ASSERT_FALSE(dialogs.records.empty());
    EXPECT_EQ(dialogs.records[0].kind, Kind::OpenFile);
    EXPECT_EQ(dialogs.records[0].text, "VES Files(*.ves)|*.ves");
    // The file's folder is the working directory now.
    EXPECT_EQ(std::filesystem::current_path(), dir_ / "ves");
}

TEST_F(ParameterLoadTest, OtherFilesAndRejectedListsLeaveTheTable) {
    struct Case {
        const char* name;
        std::string purpose;
        StationLayerList layers;
        QStringList messages;
    };
    const Case cases[] = {
        {"surface NMR file", "地面核磁共振数据", {1, {1.f}, {1.f}}, {"打开数据文件失败!\n文件数据格式不一致."}},
        {"list the reader rejected", "电测深", {65536, {1.f, 100.f}, {1.f, 100.f}}, {}},
        {"count not matching the points", "电测深", {3, {1.f}, {1.f}}, {}},
        {"more layers than the model takes", "电测深",
         {150, std::vector<float>(150, 1.f), std::vector<float>(150, 1.f)},
         {"The layer count must be from 1 to 127!"}},
        {"no layers", "电测深", {0, {}, {}}, {"The layer count must be from 1 to 127!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.records.clear();
        layers = c.layers;
        const QString path = WriteStation("s.ves", c.purpose);
        TParameterForm form(nullptr);
        EXPECT_EQ(RunLoad(form, path), platform::mrOk);
        EXPECT_EQ(dialogs.Shown(), c.messages);
        EXPECT_EQ(form.Edit1->text(), "3");
        EXPECT_EQ(ColumnTexts(form.StringGrid1, 1), (QStringList{"10", "20", "30"}));
        if (!c.messages.isEmpty() && c.purpose != "电测深") {
            EXPECT_EQ(dialogs.records.back().caption, "Tessaro提示...");
            EXPECT_EQ(dialogs.records.back().icon, platform::MsgIcon::Error);
        }
    }
}

TEST_F(ParameterLoadTest, CancelOrAMissingFileDoesNothing) {
    for (const QString& answer : {QString(), QString::fromStdString(Path("missing.ves").string())}) {
        TParameterForm form(nullptr);
        EXPECT_EQ(RunLoad(form, answer), platform::mrOk);
        EXPECT_TRUE(dialogs.Shown().isEmpty());
        EXPECT_EQ(form.Edit1->text(), "3");
        EXPECT_TRUE(readerInput.empty());
    }
}

// A conversion error inside the record reaches the exception box; the table stays.
TEST_F(ParameterLoadTest, ReaderErrorsReachTheExceptionBox) {
    SetStationLayerReader([](std::istream&) -> StationLayerList {
        throw platform::EConvertError("'1,5x' is not a valid floating point value");
    });
    const QString path = WriteStation("s.ves", "电测深");
    TParameterForm form(nullptr);
    EXPECT_EQ(RunLoad(form, path), platform::mrOk);
    EXPECT_EQ(dialogs.Texts(Kind::Exception), QStringList{"'1,5x' is not a valid floating point value."});
    EXPECT_EQ(ColumnTexts(form.StringGrid1, 1), (QStringList{"10", "20", "30"}));
}

// The program's own station reader on a whole resistivity station file.
TEST_F(ParameterLoadTest, ReadsAResistivityStationFileWithTheStationReader) {
    SetStationLayerReader(nullptr);
    std::istringstream probe;
    try {
        ReadStationLayersWithStationReader(probe);
    } catch (const StationReaderMissing&) {
        GTEST_SKIP() << "the station reader is not part of this build";
    } catch (...) {
    }
    {
        std::ofstream out(Path("r.ves"), std::ios::binary);
        out << platform::Utf8ToGbk("Varro电法数据处理软件文件\r\n电测深\r\n1\r\nP1\r\n0 0\r\n")
            << "   WK=KPT\r\n   LN=1\r\n   OP=Me\r\n   Ins=Tess\r\n"
            << "0\r\n0\r\n2\r\n5 100\r\n15 0.5\r\nEND OF VES FILE\r\n";
    }
    TParameterForm form(nullptr);
    EXPECT_EQ(RunLoad(form, QString::fromStdString(Path("r.ves").string())), platform::mrOk);
    EXPECT_EQ(form.Edit1->text(), "2");
    EXPECT_EQ(ColumnTexts(form.StringGrid1, 1), (QStringList{"100.0", ".5"}));
    EXPECT_EQ(ColumnTexts(form.StringGrid1, 2), (QStringList{"5.0", "15.0"}));
}

}  // namespace
