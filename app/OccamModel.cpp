/*
 * Builds the Occam constraint dialog. A greyed, right-aligned "Surface NMR" caption sits in a
 * bevel above a two-column Flat/Smooth radio group, with Smooth preselected. The OK and Cancel
 * buttons close the dialog with mrOk and mrCancel.
 */
#include "app/OccamModel.h"

// Starts null; the constructor does not set it.
TOccamModelForm* OccamModelForm = nullptr;

TOccamModelForm::TOccamModelForm(QWidget* owner) : TForm(owner) {
    setObjectName("OccamModelForm");
    setWindowTitle("Occam's Model");
    SetBorderStyle(platform::BorderStyle::ToolWindow);
    SetClientSize(304, 139);

    platform::NewBevel(this, "Bevel1", {6, 6, 292, 90});
    auto* nmr = platform::NewLabel(this, "Label1", "Surface NMR", {190, 10, 100, 16});
    nmr->setEnabled(false);
    nmr->setAlignment(Qt::AlignRight);

    Mode = new platform::TRadioGroup("Constrain Modes", this);
    Mode->setObjectName("Mode");
    Mode->setGeometry(16, 28, 272, 56);
    Mode->SetItems({"Flat", "Smooth"});
    // Two columns put Flat and Smooth side by side on one row.
    Mode->SetColumns(2);
    Mode->SetItemIndex(1);

    Button1 = platform::NewButton(this, "Button1", "OK", {130, 104, 75, 27}, platform::mrOk);
    Button2 = platform::NewButton(this, "Button2", "Cancel", {215, 104, 75, 27}, platform::mrCancel);
    Created();
}
