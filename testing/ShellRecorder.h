#pragma once
// A shell host for tests and fuzz harnesses: records every message box and
// plain message, and shows none of them.
#include "shell/ShellHost.h"

#include <string>
#include <vector>

namespace zelt_test {

class ShellRecorder : public zelt::ShellHost {
public:
    struct Box {
        std::string text;
        std::string caption;
        zelt::MessageIcon icon;
    };

    ShellRecorder() { zelt::SetShellHost(this); }
    ~ShellRecorder() override { zelt::SetShellHost(nullptr); }
    ShellRecorder(const ShellRecorder&) = delete;
    ShellRecorder& operator=(const ShellRecorder&) = delete;

    void MessageBox(const std::string& text, const std::string& caption, zelt::MessageIcon icon) override {
        boxes.push_back({text, caption, icon});
    }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }

    bool Silent() const { return boxes.empty() && messages.empty(); }

    std::vector<Box> boxes;
    std::vector<std::string> messages;
};

}  // namespace zelt_test
