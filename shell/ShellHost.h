#pragma once
// How the shell's readers and writers speak to the user without knowing the
// window system: a message box with a caption and an icon, and the platform's
// plain message. The main window installs an implementation; tests install a
// recorder; by default nothing is shown.
//
// Texts are GBK, as the program's files and messages are; the window converts
// them for display.
#include "platform/core/EncodedText.h"

namespace zelt {

enum class MessageIcon { Information, Warning, Error };

class ShellHost {
public:
    virtual ~ShellHost() = default;
    virtual void MessageBox(const platform::GbkText& text, const platform::GbkText& caption, MessageIcon icon) {
        (void)text;
        (void)caption;
        (void)icon;
    }
    // The plain message box with an OK button and the program's title.
    virtual void ShowMessage(const platform::GbkText& text) { (void)text; }
};

// Installs the host (nullptr restores the silent default). The caller keeps ownership.
void SetShellHost(ShellHost* host);
ShellHost& Shell();

}  // namespace zelt
