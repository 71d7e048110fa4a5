#pragma once
// The engine's host hook on Qt: pending events are processed by the
// application, messages shown in the platform's message box.
#include "platform/core/HostHook.h"

namespace platform {

class QtHostHook : public HostHook {
public:
    void ProcessMessages() override;
    void ShowMessage(const Utf8Text& text) override;
};

}  // namespace platform
