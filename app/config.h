#pragma once
// The configuration dialog: loop radius, field, field angle and pulse length.
#include "platform/qt/Controls.h"
#include "platform/qt/Form.h"

class TConfigForm : public platform::TForm {
    Q_OBJECT
public:
    explicit TConfigForm(QWidget* owner);

    QLineEdit* EditD;    // loop radius, m
    QLineEdit* EditM;    // field, nT
    QLineEdit* EditA;    // field angle, degrees
    QLineEdit* EditTau;  // pulse length, ms
    platform::TButton* BitBtn1;
    platform::TButton* BitBtn2;
};
