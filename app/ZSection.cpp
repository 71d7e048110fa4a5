/*
 * Builds a resizable dialog with an editable two-column grid above an OK and a Cancel button. A
 * vertical layout lets the grid take all the width and every extra pixel of height when the window
 * is resized, while the buttons keep their row at the bottom.
 */
#include "app/ZSection.h"

#include "platform/qt/Controls.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

TSetZForm* SetZForm = nullptr;

TSetZForm::TSetZForm(QWidget* owner) : TForm(owner) {
    setObjectName("SetZForm");
    setWindowTitle(QStringLiteral("设置层厚度"));
    SetBorderStyle(platform::BorderStyle::Sizeable);
    SetClientSize(177, 430);

    // Two columns and five rows at the start; the size set here is only the initial one.
    SG = new platform::TStringGrid(this, 2, 5);
    SG->setObjectName("SG");
    SG->SetDefaultRowHeight(18);
    platform::GridOptions options;
    options.editing = true;
    SG->SetOptions(options);
    // An empty rectangle is enough because the layout below places and sizes the buttons.
    BitBtn1 = platform::NewButton(this, "BitBtn1", "", {});
    BitBtn1->SetKind(platform::ButtonKind::OK);
    BitBtn2 = platform::NewButton(this, "BitBtn2", "", {});
    BitBtn2->SetKind(platform::ButtonKind::Cancel);

    // The grid fills the width and takes the height the buttons leave.
    auto* layout = new QVBoxLayout(this);
    // No margin except 6 px under the buttons, so the grid reaches the window's top and side
    // edges.
    layout->setContentsMargins(0, 0, 0, 6);
    // Stretch 1 gives the grid all the height the button row does not need.
    layout->addWidget(SG, 1);
    auto* buttons = new QHBoxLayout;
    // The button row alone is inset 6 px from each side.
    buttons->setContentsMargins(6, 0, 6, 0);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    Created();
}
