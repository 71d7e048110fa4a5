/*
 * Edits a layer table whose row count follows the number in Edit1. Row 0 holds headings, and rows
 * 1 and up hold one layer each, numbered in column 0. FormShow takes LayerCount from Edit1, so the
 * caller fills Edit1 and the grid before showing the dialog. Edit1Change then deletes or appends
 * rows whenever the box is entered or left. LoadClick refills the whole table from a station file.
 * Each count change goes through CountFits against the current layer limit.
 */
#include "app/Parameter.h"

#include "shell/Station.h"

#include <QStyle>

#include <algorithm>

TParameterForm::TParameterForm(QWidget* owner) : TForm(owner) {
    setObjectName("ParameterForm");
    setWindowTitle("Model");
    SetBorderStyle(platform::BorderStyle::Dialog, false, false);
    SetStayOnTop(true);
    SetPosition(platform::FormPosition::ScreenCenter);
    SetClientSize(258, 289);

    Caption = platform::NewLabel(this, "Caption", "Model Parameters", {8, 6, 240, 22});
    platform::SetFontStyle(Caption, 16, true, Qt::red);
    ResOrWater = platform::NewLabel(this, "ResOrWater", "ResistLayerNumber:", {8, 36, 130, 21});
    Edit1 = platform::NewEdit(this, "Edit1", "1", {140, 36, 60, 21});
    // Three columns (number and two values) and ten rows at the start; the rows change with the
    // layer count.
    StringGrid1 = new platform::TStringGrid(this, 3, 10);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->setGeometry(8, 64, 242, 180);
    StringGrid1->SetDefaultColWidth(62);
    StringGrid1->SetDefaultRowHeight(20);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    platform::GridOptions options;
    options.editing = true;
    options.tabs = true;
    options.columnMoving = true;
    StringGrid1->SetOptions(options);

    Load = platform::NewButton(this, "Load", "Load", {8, 254, 74, 27});
    Load->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    // Hidden by default, so Load is usable only where the caller shows the button.
    Load->hide();
    BitBtn1 = platform::NewButton(this, "BitBtn1", "", {92, 254, 76, 27});
    BitBtn1->SetKind(platform::ButtonKind::OK, "Accept");
    BitBtn2 = platform::NewButton(this, "BitBtn2", "", {176, 254, 74, 27});
    BitBtn2->SetKind(platform::ButtonKind::Abort);
    OpenDialog1.Filter = "VES Files(*.ves)|*.ves";

    // Run on both enter and exit; when the count is unchanged only the renumbering happens.
    platform::OnEnter(Edit1, [this] { Edit1Change(); });
    platform::OnExit(Edit1, [this] { Edit1Change(); });
    Load->OnClick = [this] { LoadClick(); };
    OnShow = [this] { FormShow(); };
    Created();
}

void TParameterForm::FormShow() { LayerCount = platform::TextToInt(Edit1->text()); }

// With the default limit of 127, counts 0 and 128 are refused and 1 and 127 pass.
bool TParameterForm::CountFits(int count) {
    if (count >= 1 && count <= layerLimit_) return true;
    platform::ShowMessage(QString("The layer count must be from 1 to %1!").arg(layerLimit_));
    return false;
}

void TParameterForm::Renumber() {
    for (int r = 1; r < StringGrid1->RowCount(); ++r) StringGrid1->SetCell(0, r, QString::number(r));
}

void TParameterForm::Edit1Change() {
    const int n = platform::TextToInt(Edit1->text());
    if (!CountFits(n)) {
        // Refused: the box shows the count the grid fits again.
        Edit1->setText(QString::number(LayerCount));
        return;
    }
    if (n < LayerCount) {
        // Example: LayerCount 5, 6 rows, current row 2, new count 3: d = 2 and first = min(2, 4) =
        // 2, so rows 2 and 3 go. With the current row at 5, first = min(5, 4) = 4, so the last two
        // rows go.
        const int d = LayerCount - n;
        // From the current row down; when fewer rows are left there, the last d rows.
        int first = std::min(StringGrid1->Row(), StringGrid1->RowCount() - d);
        // max with 1 keeps the heading row 0 from being deleted when the current row is 0.
        StringGrid1->DeleteRows(std::max(first, 1), d);
    } else if (n > LayerCount) {
        // Rows are appended at the end; for example, LayerCount 3 with 4 rows and a new count of 5
        // gives 6 rows.
        StringGrid1->SetRowCount(StringGrid1->RowCount() + n - LayerCount);
    }
    // Renumbering after any change keeps column 0 running 1, 2, ... with no gaps after a deletion
    // from the middle.
    Renumber();
    LayerCount = n;
}

void TParameterForm::LoadClick() {
    if (!OpenDialog1.Execute(this)) return;
    // The reader tells the user about a file of another kind and about a
    // record that breaks its format; either leaves the table as it was, and so
    // does a file that cannot be opened.
    zelt::TStation station;
    // A file that fails to open or read returns false and leaves the table and count as they were.
    if (!zelt::ReadResistivityStation(platform::FileSystemName(OpenDialog1.FileName), station)) return;
    const zelt::xy& layers = station.LayerList;
    const int n = layers.count;
    // A list longer than the limit gets the message and leaves the table as it was.
    if (!CountFits(n)) return;
    Edit1->setText(QString::number(n));
    // One row per layer plus the heading row.
    StringGrid1->SetRowCount(n + 1);
    for (int i = 0; i < n; ++i) {
        // Column 1 takes the layer's y value and column 2 its x value, both formatted with the
        // "##.0" pattern.
        StringGrid1->SetRowTexts(i + 1, {QString::number(i + 1), platform::FormatFloatText("##.0", layers.y[i]),
                                         platform::FormatFloatText("##.0", layers.x[i])});
    }
    // Keeping LayerCount equal to the new Edit1 text means the next enter or exit of Edit1 changes
    // no rows.
    LayerCount = n;
}
