#pragma once
// A shell host for tests and fuzz harnesses: records every message box and
// plain message, their texts as GBK bytes, and shows none of them.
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

    void MessageBox(const platform::GbkText& text, const platform::GbkText& caption, zelt::MessageIcon icon) override {
        boxes.push_back({text.Bytes(), caption.Bytes(), icon});
    }
    void ShowMessage(const platform::GbkText& text) override { messages.push_back(text.Bytes()); }

    bool Silent() const { return boxes.empty() && messages.empty(); }

    std::vector<Box> boxes;
    std::vector<std::string> messages;
};

}  // namespace zelt_test
