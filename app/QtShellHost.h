#pragma once
// The shell host of the program: the readers' and writers' messages (GBK text)
// in the window platform's message boxes.
#include "shell/ShellHost.h"

class QtShellHost : public zelt::ShellHost {
public:
    void MessageBox(const std::string& text, const std::string& caption, zelt::MessageIcon icon) override;
    void ShowMessage(const std::string& text) override;
};
