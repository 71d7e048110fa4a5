/*
 * Builds the dialog for the range of the phase chart's left axis: a fixed dialog border centred on
 * the screen, maximum and minimum boxes starting at 350 and 0, and OK and Cancel buttons.
 * RangeRefusal turns each range fault into the message that refuses it.
 */
#include "app/inputrange.h"

TOKBottomDlg::TOKBottomDlg(QWidget* owner) : TForm(owner) {
    setObjectName("OKBottomDlg");
    setWindowTitle("Ranges");
    SetBorderStyle(platform::BorderStyle::Dialog, false, false);
    SetPosition(platform::FormPosition::ScreenCenter);
    SetClientSize(351, 258);

    platform::NewBevel(this, "Bevel1", {8, 8, 335, 200});
    Label1 = platform::NewLabel(this, "Label1", "Left Axis Range", {32, 30, 280, 30});
    platform::SetFontStyle(Label1, 20);
    Label2 = platform::NewLabel(this, "Label2", "Maximun:", {48, 90, 90, 21});
    uEdit = platform::NewEdit(this, "uEdit", "350", {144, 90, 121, 21});
    Label3 = platform::NewLabel(this, "Label3", "Minimun:", {48, 136, 90, 21});
    dEdit = platform::NewEdit(this, "dEdit", "0", {144, 136, 121, 21});
    OKBtn = platform::NewButton(this, "OKBtn", "", {179, 220, 75, 27});
    OKBtn->SetKind(platform::ButtonKind::OK);
    CancelBtn = platform::NewButton(this, "CancelBtn", "", {267, 220, 75, 27});
    CancelBtn->SetKind(platform::ButtonKind::Cancel);
    Created();
}

// Each fault except None has its own text; None breaks out of the switch to the final return.
QString RangeRefusal(platform::RangeFault fault) {
    switch (fault) {
    case platform::RangeFault::None:
        break;
    case platform::RangeFault::NotAscending:
        return "The maximum must be larger than the minimum!";
    case platform::RangeFault::NotFinite:
        return "The maximum minus the minimum is too large a number: the range cannot be drawn!";
    case platform::RangeFault::TooNarrow:
        return "The maximum and the minimum are too close: the axis cannot tell its numbers apart!";
    }
    // Reached for None, and for any value no case lists: an empty QString.
    return QString();
}
