#pragma once
// The pulse dialog: the pulse count and the series of currents.
#include "platform/qt/Controls.h"
#include "platform/qt/Form.h"

class TPulseSetForm : public platform::TForm {
    Q_OBJECT
public:
    explicit TPulseSetForm(QWidget* owner);

    QLabel* Label1;
    QLineEdit* iQ;
    platform::TUpDown* IQUD;
    platform::TRadioGroup* IMode;  // 0 linear, 1 logarithmic
    QGroupBox* GroupBox1;
    QLabel* Label2;
    QLineEdit* MinI;  // smallest current, A
    QLabel* Label3;
    QLineEdit* MaxI;  // largest current, A
    platform::TButton* Button1;
    platform::TButton* Button2;

    void MinIExit();
    void MaxIExit();

private:
    // A box that holds no number, or a current the set-up cannot take for a
    // standard pulse, gets the message and its default back.
    static void CheckCurrent(QLineEdit* edit, const QString& fallback);
};

// The dialog of the last Reset Pulse Parameter command (kept by the main window).
extern TPulseSetForm* PulseSetForm;
