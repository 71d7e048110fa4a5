#pragma once
// A host hook for tests: counts message processing and records messages (their
// UTF-8 bytes).
#include "platform/core/HostHook.h"

#include <string>
#include <vector>

namespace zelt_test {

class HostRecorder : public platform::HostHook {
public:
    HostRecorder() { platform::SetHostHook(this); }
    ~HostRecorder() override { platform::SetHostHook(nullptr); }
    HostRecorder(const HostRecorder&) = delete;
    HostRecorder& operator=(const HostRecorder&) = delete;

    void ProcessMessages() override { ++processed; }
    void ShowMessage(const platform::Utf8Text& text) override { messages.push_back(text.Bytes()); }

    int processed = 0;
    std::vector<std::string> messages;
};

}  // namespace zelt_test
