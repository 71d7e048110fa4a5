#pragma once
// The inversion dialog: the solver, the regularisation factor and optional noise.
#include "platform/qt/Controls.h"
#include "platform/qt/Form.h"

#include <QCheckBox>

class TInverseParam : public platform::TForm {
    Q_OBJECT
public:
    explicit TInverseParam(QWidget* owner);

    // Method number = item index: 0 non-negative least squares, 1 simplest,
    // 2 minimum length, 3 smoothest, 4 and 5 the two L-curve scans.
    platform::TRadioGroup* INVMethod;
    QLabel* GAMAST;
    QLineEdit* Gama;
    QCheckBox* AddNoise;
    QLabel* StaticText1;
    QLineEdit* SNR;
    platform::TButton* BitBtn1;
    platform::TButton* BitBtn2;
};

// The newest inversion dialog, kept by the main window until it goes.
extern TInverseParam* InverseParam;
