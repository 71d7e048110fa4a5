#include "app/newmodel.h"

#include "platform/core/Conversions.h"
#include "platform/qt/Dialogs.h"
#include "platform/qt/Texts.h"
#include "shell/ShellTexts.h"
#include "shell/SoundingLimits.h"

#include <algorithm>

TNewForm* NewForm = nullptr;

namespace {

// The text is a number the set-up can take: `fits` judges it in the box's unit.
bool Takes(const QString& text, bool (*fits)(double)) {
    try {
        return fits(platform::TextToFloat(text));
    } catch (const platform::EConvertError&) {
        return false;
    }
}

// The boxes and cells in their units (nT, degrees, m; ohm·m, fractions and m
// in the grids) as the set-up holds them.
bool FieldTaken(double nanoTesla) { return zelt::FieldFits(nanoTesla * 1e-9); }
bool AngleTaken(double degrees) { return zelt::AngleFits(zelt::FromDegrees(degrees)); }
bool LoopTaken(double metres) { return zelt::Fits(metres, zelt::kLoopRadiusLimit); }
bool LayerValueTaken(double value) { return zelt::Fits(value, zelt::kLayerValueLimit); }

// Refuses the input: the message under the hint caption, the dialog stays open.
void Refuse(const QString& message) {
    platform::MessageBox(nullptr, message, platform::ToQString(zelt::texts::kHintCaption),
                         platform::MsgButtons::OKCancel);
}

platform::TStringGrid* NewLayerGrid(QWidget* parent, const char* name, int cols, int colWidth, const QRect& geometry) {
    auto* grid = new platform::TStringGrid(parent, cols, 2);
    grid->setObjectName(QLatin1String(name));
    grid->setGeometry(geometry);
    grid->SetDefaultColWidth(colWidth);
    grid->SetDefaultRowHeight(18);
    platform::GridOptions options;
    options.editing = true;
    options.tabs = true;
    options.alwaysShowEditor = true;
    grid->SetOptions(options);
    return grid;
}

// Makes count data rows, each numbered and holding the default texts.
void ResetRows(platform::TStringGrid* grid, int count, const QStringList& defaults) {
    grid->SetRowCount(count + 1);
    for (int i = 1; i <= count; ++i) grid->SetRowTexts(i, QStringList{QString::number(i)} + defaults);
}

const QStringList kResistivityRow = {"100", "100"};
const QStringList kWaterRow = {"0.2", "10", "10"};
// The two tables' titles, which their messages name too.
const QString kResistivityModel = QStringLiteral("电阻率模型");
const QString kWaterModel = QStringLiteral("含水层模型");

}  // namespace

TNewForm::TNewForm(QWidget* owner) : TForm(owner) {
    setObjectName("NewForm");
    setWindowTitle(QStringLiteral("新建模型"));
    SetBorderStyle(platform::BorderStyle::Single);
    SetPosition(platform::FormPosition::DesktopCenter);
    SetClientSize(582, 259);

    StaticText1 = platform::NewLabel(this, "StaticText1", kResistivityModel, {8, 8, 180, 20});
    Edit1 = platform::NewEdit(this, "Edit1", "1", {8, 32, 40, 21});
    RN = new platform::TUpDown(this, Edit1, 1, 100, 1);
    RN->setObjectName("RN");
    RH = NewLayerGrid(this, "RH", 3, 44, {8, 60, 160, 190});

    StaticText2 = platform::NewLabel(this, "StaticText2", kWaterModel, {196, 8, 180, 20});
    Edit2 = platform::NewEdit(this, "Edit2", "1", {196, 32, 40, 21});
    WN = new platform::TUpDown(this, Edit2, 1, 100, 1);
    WN->setObjectName("WN");
    WH = NewLayerGrid(this, "WH", 4, 40, {196, 60, 184, 190});

    StaticText3 = platform::NewLabel(this, "StaticText3", QStringLiteral("装置参数"), {410, 8, 160, 20});
    Label1 = platform::NewLabel(this, "Label1", QStringLiteral("磁场强度(nT)"), {410, 36, 160, 18});
    MAG = platform::NewEdit(this, "MAG", "50000", {410, 54, 160, 22});
    Label2 = platform::NewLabel(this, "Label2", QStringLiteral("磁倾角(度)"), {410, 84, 160, 18});
    DEC = platform::NewEdit(this, "DEC", "0", {410, 102, 160, 22});
    Label3 = platform::NewLabel(this, "Label3", QStringLiteral("线圈大小(米)"), {410, 132, 160, 18});
    LOOPR = platform::NewEdit(this, "LOOPR", "50", {410, 150, 160, 22});

    Button1 = platform::NewButton(this, "Button1", QStringLiteral("确定"), {410, 222, 75, 28});
    Button2 = platform::NewButton(this, "Button2", QStringLiteral("取消"), {495, 222, 75, 28}, platform::mrCancel);

    RN->OnClick = [this] { RNClick(); };
    RN->OnTyped = [this] { RNClick(); };
    WN->OnClick = [this] { WNClick(); };
    WN->OnTyped = [this] { WNClick(); };
    Button1->OnClick = [this] { Button1Click(); };
    OnCreate = [this] { FormCreate(); };
    Created();
}

void TNewForm::FormCreate() {
    RH->SetRowTexts(0, {"LN", "R", "H"});
    ResetRows(RH, 1, kResistivityRow);
    WH->SetRowTexts(0, {"LN", "N", "H", "D"});
    ResetRows(WH, 1, kWaterRow);
}

// A count typed into the box and left behaves like the spinner: the grid is
// made anew for it, typed values are lost.
void TNewForm::RNClick() { ResetRows(RH, RN->Position(), kResistivityRow); }

void TNewForm::WNClick() { ResetRows(WH, WN->Position(), kWaterRow); }

void TNewForm::Button1Click() {
    // Each value must be a number within the set-up's limits.
    struct Box {
        QLineEdit* edit;
        QString message;
        bool (*fits)(double);
    };
    for (const Box& box :
         {Box{MAG, QStringLiteral("磁场值错误."), FieldTaken}, Box{DEC, QStringLiteral("磁倾角错误."), AngleTaken},
          Box{LOOPR, QStringLiteral("线圈大小错误."), LoopTaken}}) {
        if (!Takes(box.edit->text(), box.fits)) return Refuse(box.message);
    }
    struct Column {
        platform::TStringGrid* grid;
        int col;
        QString what;
    };
    const Column columns[] = {
        {RH, 1, QStringLiteral("行电阻率错误")},         {RH, 2, QStringLiteral("行电阻率模型厚度错误")},
        {WH, 2, QStringLiteral("行含水层模型厚度错误")}, {WH, 1, QStringLiteral("行含水量错误")},
        {WH, 3, QStringLiteral("行含水层埋深错误")},
    };
    for (const Column& c : columns) {
        for (int r = 1; r < c.grid->RowCount(); ++r) {
            if (!Takes(c.grid->Cell(c.col, r), LayerValueTaken)) {
                return Refuse(QStringLiteral("第 -") + QString::number(r) + QStringLiteral("- ") + c.what);
            }
        }
    }
    // The counts must fit the set-up and the grids, or the model read back
    // would run past the rows or the engine's tables.
    if (!CheckCount(Edit1, RN, RH, std::min(RN->Max(), MaxResistivityLayers), kResistivityModel)) return;
    if (!CheckCount(Edit2, WN, WH, std::min(WN->Max(), MaxWaterLayers), kWaterModel)) return;
    SetModalResult(platform::mrOk);
}

bool TNewForm::CheckCount(QLineEdit* edit, platform::TUpDown* spinner, const platform::TStringGrid* grid, int limit,
                          const QString& what) {
    int count = platform::TextToIntDef(edit->text(), 0);
    if (count < 1 || count > limit) {
        Refuse(what + QStringLiteral("层数应为 1 到 ") + QString::number(limit) + QStringLiteral(" 之间的整数."));
        return false;
    }
    if (count != grid->RowCount() - 1) {
        Refuse(what + QStringLiteral("层数与表中行数不一致."));
        return false;
    }
    spinner->SetPosition(count);
    return true;
}
