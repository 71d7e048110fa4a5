#pragma once
// The engine's only door to the window system: processing pending messages
// during long computations and showing a message. The program installs a hook
// that talks to Qt; tests install a recorder; by default both are no-ops.
#include "platform/core/EncodedText.h"

namespace platform {

class HostHook {
public:
    virtual ~HostHook() = default;
    // Let the window system handle what is pending (repaints, input).
    virtual void ProcessMessages() {}
    // A plain message box with an OK button; the engine's texts are UTF-8.
    virtual void ShowMessage(const Utf8Text& text) { (void)text; }
};

// Installs the hook (nullptr restores the no-op default). The caller keeps ownership.
void SetHostHook(HostHook* hook);
HostHook& Host();

}  // namespace platform
