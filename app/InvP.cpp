/*
 * Builds the inversion-parameters dialog. A radio group offers six methods, with item 1
 * preselected. Edits hold the regularisation factor (default 1.E-05) and the signal-to-noise ratio
 * (default 10), with a noise check box between them. OK and Cancel buttons close it.
 */
#include "app/InvP.h"

// The constructor does not set this pointer; it starts null and is filled by whoever creates the
// dialog.
TInverseParam* InverseParam = nullptr;

TInverseParam::TInverseParam(QWidget* owner) : TForm(owner) {
    setObjectName("InverseParam");
    setWindowTitle(QStringLiteral("反演控制参数"));
    SetBorderStyle(platform::BorderStyle::ToolWindow);
    SetClientSize(355, 218);

    INVMethod = new platform::TRadioGroup(QStringLiteral("反演方法"), this);
    INVMethod->setObjectName("INVMethod");
    INVMethod->setGeometry(8, 8, 210, 200);
    INVMethod->SetItems({QStringLiteral("非负最小二乘法(NNLS)"), QStringLiteral("模型最简单解"),
                         QStringLiteral("模型最小长度解"), QStringLiteral("模型最光滑解"),
                         QStringLiteral("L－曲线计算-光滑＋长度"), QStringLiteral("L－曲线:最平度")});
    // Item 1 is the simplest-model solution in the header's numbering.
    INVMethod->SetItemIndex(1);

    GAMAST = platform::NewLabel(this, "GAMAST", QStringLiteral("正则化因子"), {230, 12, 117, 18});
    Gama = platform::NewEdit(this, "Gama", "1.E-05", {230, 32, 117, 22});
    AddNoise = new QCheckBox(QStringLiteral("叠加噪音"), this);
    AddNoise->setObjectName("AddNoise");
    AddNoise->setGeometry(230, 66, 117, 20);
    StaticText1 = platform::NewLabel(this, "StaticText1", QStringLiteral("信噪比为"), {230, 94, 117, 18});
    SNR = platform::NewEdit(this, "SNR", "10", {230, 114, 117, 22});

    BitBtn1 = platform::NewButton(this, "BitBtn1", "", {230, 150, 117, 26});
    BitBtn1->SetKind(platform::ButtonKind::OK, QStringLiteral("确定"));
    BitBtn2 = platform::NewButton(this, "BitBtn2", "", {230, 182, 117, 26});
    BitBtn2->SetKind(platform::ButtonKind::Cancel, QStringLiteral("取消"));
    Created();
}
