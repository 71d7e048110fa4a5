#pragma once
// The constraint dialog: flattest or smoothest model for the Occam inversion.
#include "platform/qt/Controls.h"
#include "platform/qt/Form.h"

class TOccamModelForm : public platform::TForm {
    Q_OBJECT
public:
    explicit TOccamModelForm(QWidget* owner);

    // Item 0 "Flat" (constraint mode 2), item 1 "Smooth" (mode 3).
    platform::TRadioGroup* Mode;
    platform::TButton* Button1;
    platform::TButton* Button2;
};

// The dialog of the last Model Constrains command (kept by the main window).
extern TOccamModelForm* OccamModelForm;
