/*
 * Builds the pulse dialog. It holds a pulse count with an up-down control, a linear or logarithmic
 * current mode (logarithmic preselected), and minimum and maximum currents defaulting to 3 A and
 * 200 A. Leaving either current box runs CheckCurrent on that box alone. A text that is not a
 * number, or a current PulseFits refuses for a standard-length pulse, shows a message and puts the
 * box's default back.
 */
#include "app/SetPulse.h"

#include "platform/core/Conversions.h"
#include "platform/qt/Dialogs.h"
#include "shell/SoundingLimits.h"

// Starts null; the constructor does not set it.
TPulseSetForm* PulseSetForm = nullptr;

TPulseSetForm::TPulseSetForm(QWidget* owner) : TForm(owner) {
    setObjectName("PulseSetForm");
    setWindowTitle("Pulse Setting...");
    SetBorderStyle(platform::BorderStyle::ToolWindow);
    SetClientSize(244, 313);

    platform::NewBevel(this, "Bevel1", {6, 6, 232, 262});
    auto* nmr = platform::NewLabel(this, "Label4", "Surface NMR", {130, 10, 100, 16});
    nmr->setEnabled(false);
    nmr->setAlignment(Qt::AlignRight);

    Label1 = platform::NewLabel(this, "Label1", "Number of Pusles", {16, 32, 110, 21});
    iQ = platform::NewEdit(this, "iQ", "20", {130, 32, 60, 21});
    // Up to the most pulses the forward model holds.
    IQUD = new platform::TUpDown(this, iQ, 1, zelt::kMaxPulses, 20);
    IQUD->setObjectName("IQUD");

    IMode = new platform::TRadioGroup("Mode of Current Increasing", this);
    IMode->setObjectName("IMode");
    IMode->setGeometry(16, 64, 212, 70);
    IMode->SetItems({"Linearity", "Logarithmic mode"});
    IMode->SetItemIndex(1);

    GroupBox1 = new QGroupBox("Current Range", this);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setGeometry(16, 144, 212, 114);
    Label2 = platform::NewLabel(GroupBox1, "Label2", "Minimum (A)", {12, 26, 90, 21});
    MinI = platform::NewEdit(GroupBox1, "MinI", "3", {108, 26, 90, 21});
    Label3 = platform::NewLabel(GroupBox1, "Label3", "Maximum (A)", {12, 70, 90, 21});
    MaxI = platform::NewEdit(GroupBox1, "MaxI", "200", {108, 70, 90, 21});
    // The currents are typed as plain numbers, never through an input method.
    MinI->setAttribute(Qt::WA_InputMethodEnabled, false);
    MaxI->setAttribute(Qt::WA_InputMethodEnabled, false);

    // The modal results mrOk and mrCancel tell the caller which button closed the dialog.
    Button1 = platform::NewButton(this, "Button1", "OK", {70, 278, 75, 27}, platform::mrOk);
    Button2 = platform::NewButton(this, "Button2", "Cancel", {155, 278, 75, 27}, platform::mrCancel);

    platform::OnExit(MinI, [this] { MinIExit(); });
    platform::OnExit(MaxI, [this] { MaxIExit(); });
    Created();
}

void TPulseSetForm::CheckCurrent(QLineEdit* edit, const QString& fallback) {
    // A current of a standard pulse that the set-up can take.
    bool valid = false;
    try {
        // Both failure kinds end the same way: a conversion error is caught and counts as invalid,
        // just as a false from PulseFits does.
        valid = zelt::PulseFits(platform::TextToFloat(edit->text()), zelt::kStandardPulseLength);
    } catch (const platform::EConvertError&) {
        valid = false;
    }
    if (valid) return;
    platform::ShowMessage("Invalid current Value!");
    // Example: "abc" typed in MinI gives the message, then MinI shows "3" again.
    edit->setText(fallback);
}

// The fallbacks are the same texts the constructor puts in the boxes, so a refused entry returns
// the box to its starting value.
void TPulseSetForm::MinIExit() { CheckCurrent(MinI, "3"); }

void TPulseSetForm::MaxIExit() { CheckCurrent(MaxI, "200"); }
