#pragma once
// The depth-cell dialog: the thicknesses of the forward model's depth cells in
// one grid, which the main window fills and reads back.
#include "platform/qt/Form.h"
#include "platform/qt/StringGrid.h"

class TSetZForm : public platform::TForm {
    Q_OBJECT
public:
    explicit TSetZForm(QWidget* owner);

    platform::TStringGrid* SG;
    platform::TButton* BitBtn1;
    platform::TButton* BitBtn2;
};

// The dialog of the last Reset Z section command (kept by the main window).
extern TSetZForm* SetZForm;
