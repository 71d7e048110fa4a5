#pragma once
// The range dialog: the range of the phase chart's left axis.
#include "platform/qt/Chart.h"
#include "platform/qt/Controls.h"
#include "platform/qt/Form.h"

class TOKBottomDlg : public platform::TForm {
    Q_OBJECT
public:
    explicit TOKBottomDlg(QWidget* owner);

    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* uEdit;  // maximum
    QLabel* Label3;
    QLineEdit* dEdit;  // minimum
    platform::TButton* OKBtn;
    platform::TButton* CancelBtn;
};

// The message that refuses a range the axis cannot draw.
QString RangeRefusal(platform::RangeFault fault);
