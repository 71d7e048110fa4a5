#pragma once
// The shell host of the program: the readers' and writers' messages (GBK text)
// in the window platform's message boxes.
#include "shell/ShellHost.h"

class QtShellHost : public zelt::ShellHost {
public:
    void MessageBox(const platform::GbkText& text, const platform::GbkText& caption, zelt::MessageIcon icon) override;
    void ShowMessage(const platform::GbkText& text) override;
};
