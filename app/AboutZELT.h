#pragma once
// The about box: what the program does, who makes it, the model's units and
// how to use it, on four tabs.
#include "platform/qt/Controls.h"
#include "platform/qt/Form.h"

#include <QTabWidget>

// The project's web address; the link of the about box opens it and nothing else.
extern const char* const ProjectAddress;

class TAboutZELT : public platform::TForm {
    Q_OBJECT
public:
    explicit TAboutZELT(QWidget* owner);

    QTabWidget* PageControl1;
    QWidget* TabSheet1;  // "Application"
    QWidget* TabSheet2;  // "Author"
    QWidget* TabSheet3;  // "Model"
    QWidget* TabSheet4;  // "Usage"
    platform::TLinkLabel* Label3;

    void Label3Click();
};

// The about box made at start-up (never shown).
extern TAboutZELT* AboutZELT;
