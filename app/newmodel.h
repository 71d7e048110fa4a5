#pragma once
// The new-model dialog: resistivity layers, water layers, the earth's field,
// its angle and the loop size of a complete new model.
#include "platform/qt/Controls.h"
#include "platform/qt/Form.h"
#include "platform/qt/StringGrid.h"

class TNewForm : public platform::TForm {
    Q_OBJECT
public:
    explicit TNewForm(QWidget* owner);

    QLabel* StaticText1;
    QLineEdit* Edit1;
    platform::TUpDown* RN;
    platform::TStringGrid* RH;
    QLabel* StaticText2;
    QLineEdit* Edit2;
    platform::TUpDown* WN;
    platform::TStringGrid* WH;
    QLabel* StaticText3;
    QLabel* Label1;
    QLineEdit* MAG;
    QLabel* Label2;
    QLineEdit* DEC;
    QLabel* Label3;
    QLineEdit* LOOPR;
    platform::TButton* Button1;
    platform::TButton* Button2;

    void FormCreate();
    void RNClick();
    void WNClick();
    void Button1Click();

private:
    bool CheckCount(QLineEdit* edit, platform::TUpDown* spinner, const platform::TStringGrid* grid, int limit,
                    const QString& what);
};

// The dialog of the last New model command (kept by the main window).
extern TNewForm* NewForm;
