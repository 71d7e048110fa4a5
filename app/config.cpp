/*
 * Builds the configuration dialog: a bevel, a disabled right-aligned caption, then four rows of a
 * label, an edit box holding its initial value and a unit label, and OK and Cancel buttons. The
 * rows come from a table in one loop, and the edit pointers are stored in the public fields for
 * the caller to fill and read.
 */
#include "app/config.h"

TConfigForm::TConfigForm(QWidget* owner) : TForm(owner) {
    setObjectName("ConfigForm");
    setWindowTitle("Configuration");
    SetClientSize(310, 203);

    platform::NewBevel(this, "Bevel1", {8, 8, 294, 150});
    auto* nmr = platform::NewLabel(this, "Label9", "Surface NMR", {196, 14, 100, 16});
    nmr->setEnabled(false);
    nmr->setAlignment(Qt::AlignRight);

    // One row's object names and texts: the label, the edit box with its initial text, and the
    // unit label.
    struct Row {
        const char* label;
        const char* labelText;
        const char* edit;
        const char* design;
        const char* unitLabel;
        const char* unit;
    };
    const Row rows[] = {
        {"Label1", "Semi-diameter of Loop:", "EditD", "50", "Label5", "m"},
        {"Label2", "Magnetic Field of Earth", "EditM", "50000", "Label6", "nT"},
        {"Label3", "Declaration Angle of Field:", "EditA", "0", "Label7", "degree"},
        {"Label4", "Current Duration", "EditTau", "40", "Label8", "ms"},
    };
    QLineEdit* edits[4];
    for (int i = 0; i < 4; ++i) {
        // Rows are 30 apart from y = 36, so the fourth row (i = 3) sits at y = 126 and its 21-high
        // boxes end at 147, inside the bevel that ends at 158.
        const int y = 36 + i * 30;
        platform::NewLabel(this, rows[i].label, rows[i].labelText, {16, y, 164, 21});
        edits[i] = platform::NewEdit(this, rows[i].edit, rows[i].design, {180, y, 64, 21});
        platform::NewLabel(this, rows[i].unitLabel, rows[i].unit, {250, y, 48, 21});
    }
    // The row order fixes which field gets which box: index 0 is EditD and index 3 is EditTau.
    EditD = edits[0];
    EditM = edits[1];
    EditA = edits[2];
    EditTau = edits[3];

    BitBtn1 = platform::NewButton(this, "BitBtn1", "", {140, 168, 76, 27});
    BitBtn1->SetKind(platform::ButtonKind::OK);
    BitBtn2 = platform::NewButton(this, "BitBtn2", "", {226, 168, 76, 27});
    BitBtn2->SetKind(platform::ButtonKind::Cancel);
    // Comes last, after every control and button exists.
    Created();
}
